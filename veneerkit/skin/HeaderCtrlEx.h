#pragma once

// CHeaderCtrlEx: the skinned column header. Items are painted from images 1043 (normal), 1042 (under
// the mouse) and 1041 (pressed) by nine-slice; the space right of the last item gets the normal
// image. In check-box mode the first item carries a check box; a change by the user is announced
// with checkBoxToggled (the list that owns the header listens to it).
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/HeaderCtrl.h"

class VENEERKIT_API CHeaderCtrlEx : public CHeaderCtrl
{
    Q_OBJECT
public:
    explicit CHeaderCtrlEx(QWidget *parent = nullptr);
    ~CHeaderCtrlEx() override;

    void DrawItem(const vk::DRAWITEMSTRUCT &dis) override;
    virtual void SetCheckBoxMode(bool on);
    virtual bool GetCheckBoxMode() const { return m_checkBoxMode; }

    bool GetCheckState() const { return m_checked; }
    void SetCheckState(bool on);
    int HotItem() const { return m_hotItem; }

signals:
    // The header check box was toggled by the user.
    void checkBoxToggled(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void drawCheckBox(QPainter &dc, const QRect &item) const;
    bool hitsCheckBox(const QPoint &point) const;

    bool m_tracking = false;
    int m_hotItem = -1;
    bool m_checkBoxMode = false;
    bool m_checked = false;
};
