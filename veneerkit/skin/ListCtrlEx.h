#pragma once

// CListCtrlEx: the skinned list whose rows come from an IListCtrlData: in virtual mode every cell
// is asked for through getDispInfo, clicks go to onClick, and the skinned header's check box (on
// with LVS_EX_CHECKBOXES) goes to onHeaderCheck. Owner-drawn rows cut long texts with "...".
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/HeaderCtrlEx.h"
#include "veneerkit/skin/IListCtrlData.h"
#include "veneerkit/skin/ListCtrl.h"

class VENEERKIT_API CListCtrlEx : public CListCtrl
{
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget *parent = nullptr, quint32 style = vk::LVS_REPORT | vk::LVS_OWNERDATA);
    ~CListCtrlEx() override;

    void SetData(IListCtrlData *source) { m_data = source; }
    IListCtrlData *GetData() const { return m_data; }

    // Check-box mode of the header follows LVS_EX_CHECKBOXES; the list gets exactly `newStyle`.
    quint32 SetExtendedStyle(quint32 newStyle) override;
    // Inserts the column and makes its header item owner-drawn.
    int InsertColumn(int column, const vk::LVCOLUMN &info) override;
    int InsertColumn(int column, const QString &heading, int format = vk::LVCFMT_LEFT, int width = -1,
                     int subItem = -1) override;
    // Text colours of the columns 1 .. count - 1 in unselected owner-drawn rows (not owned).
    void SetColumnTextColors(const QRgb *colours, int count);
    // Hands a header check change to the data source (the header's checkBoxToggled comes here).
    void HeaderCheck(int state);

    CHeaderCtrlEx &Header() { return m_header; }

    struct CellText {
        QString text;
        bool cut = false;
    };
    // The text as an owner-drawn row shows it in a cell of `cellWidth`: cut from the end with
    // "..." once it is wider than the cell less 5 (first column) or less 10 (other columns).
    static CellText FitCellText(const QFontMetrics &metrics, const QString &text, int cellWidth, bool firstColumn);

protected:
    void PreSubclassWindow() override;
    void DrawItem(const vk::DRAWITEMSTRUCT &dis) override;
    void OnReflectGetDispInfo(vk::NMLVDISPINFO &info) override;
    void OnReflectClick(vk::NMITEMACTIVATE &click) override;

private:
    int drawRowImages(QPainter &dc, int row, const QRect &rect);

    IListCtrlData *m_data = nullptr;
    const QRgb *m_columnTextColors = nullptr;
    int m_columnTextColorCount = 0;
    CHeaderCtrlEx m_header;
};
