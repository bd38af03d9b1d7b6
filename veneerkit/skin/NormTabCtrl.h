#pragma once

// CNormTabCtrl: the skinned tab control of the main window. It keeps a copy of every inserted text
// (GetItemText answers from these, by insertion order) and paints tabs and page frame itself: the
// selected tab on the page colour with three accent lines above it, the others as raised faces.
// Pages are child widgets placed in the page rectangle by the owner.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ControlPaint.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

namespace vk {
constexpr quint32 TCIF_TEXT = 0x0001;
constexpr quint32 TCIF_IMAGE = 0x0002;
constexpr quint32 TCIF_PARAM = 0x0008;
constexpr quint32 TCIF_STATE = 0x0010;
constexpr quint32 TCIS_BUTTONPRESSED = 0x0001;
constexpr quint32 TCIS_HIGHLIGHTED = 0x0002;

struct TCITEM {
    quint32 mask = 0;
    quint32 dwState = 0;
    quint32 dwStateMask = 0;
    QString pszText;
    int iImage = -1;
    quintptr lParam = 0;
};
} // namespace vk

class VENEERKIT_API CNormTabCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit CNormTabCtrl(QWidget *parent = nullptr);
    ~CNormTabCtrl() override;

    int InsertItem(int index, const QString &text);
    int InsertItem(int index, const QString &text, int image);
    int InsertItem(quint32 mask, int index, const QString &text, int image, quintptr lParam);
    int InsertItem(quint32 mask, int index, const QString &text, int image, quintptr lParam, quint32 state,
                   quint32 stateMask);
    int InsertItem(int index, const vk::TCITEM *item);

    // The i-th of the inserted texts, in insertion order (empty when out of range).
    QString GetItemText(int index) const;
    void SetBackgroundColor(QRgb colour);
    QRgb GetBackgroundColor() const { return m_backgroundColor; }
    void MoveWindow(const QRect *rect, bool repaint = true);

    int GetItemCount() const { return int(m_tabs.size()); }
    int GetCurSel() const { return m_current; }
    int SetCurSel(int index);
    bool GetItemRect(int index, QRect *rect) const;
    quint32 GetItemState(int index, quint32 mask) const;
    int HitTest(const QPoint &point) const;

    virtual void PreSubclassWindow();
    // Owner-draw request of one tab: only a plain rectangle (the control paints itself).
    virtual void DrawItem(const vk::DRAWITEMSTRUCT &dis);

signals:
    // A tab was chosen with the mouse (the platform's selection-change notification).
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    void EraseBackground(QPainter &dc);
    void PaintPage(QPainter &dc);
    void PaintSelectedTab(QPainter &dc, int index, const QRect &item);
    void PaintTab(QPainter &dc, int index, const QRect &item, bool afterSelected);

private:
    struct Tab {
        QString text;
        int image = -1;
        quintptr lParam = 0;
    };
    // The parts of a tab that `mask` names; the others keep their defaults.
    static Tab tabFrom(quint32 mask, const QString &text, int image, quintptr lParam);
    int insertTab(int index, const Tab &tab);

    QStringList m_itemTexts;
    QRgb m_backgroundColor;
    QVector<Tab> m_tabs;
    int m_current = -1;
};
