#pragma once

// CColorListCtrl: a list whose rows can each have their own text and background colour, set
// through custom drawing; rows that are not visible are not painted. It switches between icon
// and report view through ModifyStyle and keeps the skinned header in report view.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/HeaderCtrlEx.h"
#include "veneerkit/skin/ListCtrl.h"

#include <QHash>
#include <QPair>

class VENEERKIT_API CColorListCtrl : public CListCtrl
{
    Q_OBJECT
public:
    explicit CColorListCtrl(QWidget *parent = nullptr, quint32 style = vk::LVS_REPORT);
    ~CColorListCtrl() override;

    int InsertColumn(int column, const vk::LVCOLUMN &info) override;
    int InsertColumn(int column, const QString &heading, int format = vk::LVCFMT_LEFT, int width = -1,
                     int subItem = -1) override;
    // Changes the style; a header not yet skinned is attached and all its items owner-drawn.
    bool ModifyStyle(quint32 remove, quint32 add, quint32 flags = 0) override;

    void SetItemColor(quint32 row, QRgb text, QRgb background);
    void SetAllItemColor(quint32 count, QRgb text, QRgb background);
    void ClearColor();
    // The stored pair of a row; false when it has none.
    bool GetItemColor(quint32 row, QRgb *text, QRgb *background) const;

    CHeaderCtrlEx &Header() { return m_header; }

protected:
    void PreSubclassWindow() override;
    void OnReflectCustomDraw(vk::NMLVCUSTOMDRAW &draw, qintptr &result) override;
    // The custom-draw handler; a derived list extends it.
    virtual void OnNMCustomdraw(vk::NMLVCUSTOMDRAW *draw, qintptr *result);

private:
    void attachHeader();

    QHash<quint32, QPair<QRgb, QRgb>> m_rowColours;
    CHeaderCtrlEx m_header;
    bool m_headerAttached = false;
};
