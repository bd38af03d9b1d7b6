#pragma once
// Test helpers: dialogs that open their protected frame operations and caches, mouse events, and
// pixel reading.
#include "veneerkit/skin/ColorDialogEx.h"
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

template <class Base>
class FrameProbe : public Base
{
public:
    explicit FrameProbe(quint32 style = vk::kMainWindowStyle, QWidget *parent = nullptr) : Base(1u, parent)
    {
        this->SetWindowStyle(style);
        this->setWindowTitle(QString());
        this->resize(400, 300);
    }
    using Base::HitTest;
    using Base::SystemHitTest;
    QPixmap CaptionCache() const { return this->m_captionBitmap; }
    // Shown, initialised, at a known place, and painted into an image.
    QImage Shot()
    {
        this->InitDialog();
        return this->grab().toImage();
    }
};

using ColorProbe = FrameProbe<CColorDialogEx>;
using GrayProbe = FrameProbe<CGrayDialogEx>;

// The frame's colours, written out as the skin defines them, so that a wrong product constant fails.
namespace look {
constexpr QRgb kOutline = qRgb(121, 121, 121);           // borderFrameColor
constexpr QRgb kBorder = qRgb(222, 243, 254);            // borderColor
constexpr QRgb kBackground = qRgb(222, 243, 254);        // backgroundColor
constexpr QRgb kCaptionActive = qRgb(38, 179, 232);      // titleSelColor
constexpr QRgb kCaptionInactive = qRgb(132, 211, 242);   // titleColor
constexpr QRgb kEditBackground = qRgb(255, 250, 240);    // editCtrlColor
constexpr QRgb kCaptionText = qRgb(255, 255, 255);       // the system window colour
constexpr QRgb kGrayBackground = qRgb(240, 240, 240);
constexpr QRgb kGrayBorderActive = qRgb(62, 176, 231);
constexpr QRgb kGrayBorderInactive = qRgb(132, 211, 242);
constexpr QRgb kMenuLine = qRgb(191, 191, 191);
constexpr QRgb kMenuBarBottomLine = qRgb(255, 255, 255);   // the memory context's default brush
} // namespace look

// Colours compared without their alpha.
inline QRgb rgbAt(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
inline QRgb rgbOf(QRgb color) { return color & 0xFFFFFFu; }

inline void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void clickAt(QWidget *target, const QPoint &press, const QPoint &release)
{
    sendMouse(target, QEvent::MouseButtonPress, press);
    sendMouse(target, QEvent::MouseMove, release);
    sendMouse(target, QEvent::MouseButtonRelease, release);
}

// Where the caption buttons of a window of width w are drawn, and a point inside each.
inline QPoint closePoint(int w) { return QPoint(w - 30, 9); }
inline QPoint maxPoint(int w) { return QPoint(w - 64, 9); }
inline QPoint minPoint(int w) { return QPoint(w - 90, 9); }
