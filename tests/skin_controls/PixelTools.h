/*
 * Turns a widget into an image whose pixels a test can compare, and delivers synthetic input
 * straight to a widget. A check grabs once, reads pixels out of that image and hands them to the
 * tolerant comparison. Input goes through QApplication::sendEvent, so the widget has already
 * handled it when the helper returns.
 */
#pragma once

// Helpers of the control tests: reading pixels of a grabbed widget, comparing colours with a
// small tolerance (smooth stretching), and sending mouse and key events.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace pixels {

inline QImage grabImage(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// The tolerance is inclusive and applies to each channel on its own; alpha is ignored. With the
// default of 2, a red of 178 matches 180 and 177 does not.
inline ::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 2)
{
    const bool close = qAbs(qRed(actual) - qRed(expected)) <= tolerance &&
                       qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
                       qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << qRed(actual) << ", " << qGreen(actual) << ", "
                                         << qBlue(actual) << ") is not near (" << qRed(expected) << ", "
                                         << qGreen(expected) << ", " << qBlue(expected) << ")";
}

inline void mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A release reports no button as held, because the button is already up when that event
    // arrives.
    const Qt::MouseButtons held = (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) ? button : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button,
                      type == QEvent::MouseMove && button == Qt::NoButton ? Qt::NoButton : held, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void click(QWidget *target, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(target, QEvent::MouseButtonPress, pos, button);
    mouse(target, QEvent::MouseButtonRelease, pos, button);
}

inline void key(QWidget *target, int code, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The text travels apart from the key code: a typed letter needs it, while a shortcut passes
    // an empty string.
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Whether any pixel of the area is darker than `limit` in all three channels.
inline bool hasDarkPixel(const QImage &image, const QRect &area, int limit)
{
    // QRect's bottom() and right() are the last row and column inside the area, so both loops
    // include them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) < limit && qGreen(c) < limit && qBlue(c) < limit)
                return true;
        }
    return false;
}

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param> &info) const
    {
        // gtest accepts only letters, digits and underscores here, and the names must be unique
        // within a suite.
        return info.param.name;
    }
};

} // namespace pixels
