#pragma once

// CListCtrl: the list view of the platform on which the skinned lists build: icon view and report
// view (style LVS_TYPEMASK), a column header in report view, stored rows or virtual rows
// (LVS_OWNERDATA: every cell is asked for through the display-information notification), check
// boxes as state images, owner-drawn rows (LVS_OWNERDRAWFIXED) and custom drawing.
// Notifications the platform reflects to the control are the protected virtuals OnReflect*; the
// ones it sends to the parent are Qt signals.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ControlPaint.h"

#include <QAbstractScrollArea>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <span>

class CHeaderCtrl;
class CImageList;
class QFontMetrics;

namespace vk {

// window styles
constexpr quint32 LVS_ICON = 0x0000;
constexpr quint32 LVS_REPORT = 0x0001;
constexpr quint32 LVS_SMALLICON = 0x0002;
constexpr quint32 LVS_LIST = 0x0003;
constexpr quint32 LVS_TYPEMASK = 0x0003;
constexpr quint32 LVS_SINGLESEL = 0x0004;
constexpr quint32 LVS_SHOWSELALWAYS = 0x0008;
constexpr quint32 LVS_OWNERDRAWFIXED = 0x0400;
constexpr quint32 LVS_OWNERDATA = 0x1000;
constexpr quint32 LVS_NOCOLUMNHEADER = 0x4000;
// extended styles
constexpr quint32 LVS_EX_GRIDLINES = 0x0001;
constexpr quint32 LVS_EX_CHECKBOXES = 0x0004;
constexpr quint32 LVS_EX_FULLROWSELECT = 0x0020;
constexpr quint32 LVS_EX_DOUBLEBUFFER = 0x10000;
// item parts and states
constexpr quint32 LVIF_TEXT = 0x0001;
constexpr quint32 LVIF_IMAGE = 0x0002;
constexpr quint32 LVIF_PARAM = 0x0004;
constexpr quint32 LVIF_STATE = 0x0008;
constexpr quint32 LVIS_FOCUSED = 0x0001;
constexpr quint32 LVIS_SELECTED = 0x0002;
constexpr quint32 LVIS_DROPHILITED = 0x0008;
constexpr quint32 LVIS_STATEIMAGEMASK = 0xF000;
constexpr quint32 INDEXTOSTATEIMAGEMASK(quint32 index) { return index << 12; }
// column formats and parts
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;
constexpr int LVCFMT_IMAGE = 0x0800;
constexpr quint32 LVCF_FMT = 0x0001;
constexpr quint32 LVCF_WIDTH = 0x0002;
constexpr quint32 LVCF_TEXT = 0x0004;
constexpr quint32 LVCF_SUBITEM = 0x0008;
// image lists
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;
// SetItemCountEx flags
constexpr quint32 LVSICF_NOINVALIDATEALL = 0x0001;
constexpr quint32 LVSICF_NOSCROLL = 0x0002;
// GetNextItem flags
constexpr quint32 LVNI_ALL = 0x0000;
constexpr quint32 LVNI_FOCUSED = 0x0001;
constexpr quint32 LVNI_SELECTED = 0x0002;
// notification codes
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int NM_CUSTOMDRAW = -12;
constexpr int LVN_GETDISPINFOW = -177;
// custom-draw stages and answers
constexpr quint32 CDDS_PREPAINT = 0x00001;
constexpr quint32 CDDS_ITEM = 0x10000;
constexpr quint32 CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr qintptr CDRF_DODEFAULT = 0x00;
constexpr qintptr CDRF_SKIPDEFAULT = 0x04;
constexpr qintptr CDRF_NOTIFYITEMDRAW = 0x20;

struct LVITEM {
    quint32 mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    quint32 state = 0;
    quint32 stateMask = 0;
    QString pszText;    // a copy, so the answer stays valid whatever the source does later
    int iImage = -1;
    quintptr lParam = 0;
};

struct LVCOLUMN {
    quint32 mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    QString pszText;
    int iSubItem = 0;
};

struct NMHDR {
    QWidget *hwndFrom = nullptr;
    int code = 0;
};

struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    QPoint ptAction;
};

struct NMCUSTOMDRAW {
    NMHDR hdr;
    quint32 dwDrawStage = 0;
    QPainter *hdc = nullptr;
    QRect rc;
    quintptr dwItemSpec = 0;
    quint32 uItemState = 0;
    quintptr lItemlParam = 0;
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    QRgb clrText = 0;
    QRgb clrTextBk = 0;
    int iSubItem = 0;
};

// One column of a table written as a constant: heading, format (LVCFMT_*) and width in pixels.
struct ListColumn
{
    const char16_t *heading;
    int format;
    int width;
};

} // namespace vk

class VENEERKIT_API CListCtrl : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CListCtrl(QWidget *parent = nullptr, quint32 style = vk::LVS_REPORT);
    ~CListCtrl() override;

    // styles
    quint32 GetStyle() const { return m_style; }
    virtual bool ModifyStyle(quint32 remove, quint32 add, quint32 flags = 0);
    quint32 GetExtendedStyle() const { return m_exStyle; }
    virtual quint32 SetExtendedStyle(quint32 newStyle);

    // columns
    virtual int InsertColumn(int column, const vk::LVCOLUMN &info);
    virtual int InsertColumn(int column, const QString &heading, int format = vk::LVCFMT_LEFT, int width = -1,
                             int subItem = -1);
    // Appends the columns in order, each through InsertColumn.
    void InsertColumns(std::span<const vk::ListColumn> columns);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return int(m_columns.size()); }
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    int GetColumnFormat(int column) const;
    CHeaderCtrl *GetHeaderCtrl() const { return m_header; }

    // rows
    int GetItemCount() const;
    void SetItemCount(int count);
    bool SetItemCountEx(int count, quint32 flags = 0);
    int InsertItem(int index, const QString &text, int image = -1);
    int InsertItem(const vk::LVITEM &item);
    bool DeleteItem(int row);
    bool DeleteAllItems();
    bool SetItemText(int row, int subItem, const QString &text);
    QString GetItemText(int row, int subItem) const;
    bool SetItemData(int row, quintptr data);
    quintptr GetItemData(int row) const;
    bool SetItemState(int row, quint32 state, quint32 mask);
    quint32 GetItemState(int row, quint32 mask) const;
    bool SetCheck(int row, bool check = true);
    bool GetCheck(int row) const;
    int GetNextItem(int start, quint32 flags) const;
    int GetSelectedCount() const { return int(m_selectedRows.size()); }

    // images
    CImageList *SetImageList(CImageList *images, int which);
    CImageList *GetImageList(int which) const;

    // view
    bool EnsureVisible(int row, bool partialOk);
    // Marks the whole list (rows and header) for repainting.
    void Invalidate();
    // True while the rows are being painted (custom-draw and owner-draw calls run then).
    bool IsPainting() const { return m_painting; }
    bool RedrawItems(int first, int last);
    bool Update(int row);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    bool IsItemVisible(int row) const;
    // Row rectangle in viewport coordinates.
    bool GetItemRect(int row, QRect *rect) const;
    // Row (and column, in report view) under a viewport point, or -1.
    int HitTest(const QPoint &point, int *subItem = nullptr) const;
    bool IsReportView() const { return (m_style & vk::LVS_TYPEMASK) == vk::LVS_REPORT; }
    int RowHeight() const;

    // "text" cut from the end until it fits `maxWidth` with "..." appended; unchanged when it fits.
    static QString FitText(const QFontMetrics &metrics, const QString &text, int maxWidth);

signals:
    void clicked(int row, int subItem);
    void rightClicked(int row, const QPoint &globalPos);
    void doubleClicked(int row);
    void itemCheckChanged(int row, bool checked);
    void columnClicked(int column);

protected:
    // Reflected notifications: the request for display information (virtual rows), the click,
    // and custom drawing (`result` as the platform's CDRF_* answer).
    virtual void OnReflectGetDispInfo(vk::NMLVDISPINFO &info);
    virtual void OnReflectClick(vk::NMITEMACTIVATE &click);
    virtual void OnReflectCustomDraw(vk::NMLVCUSTOMDRAW &draw, qintptr &result);
    // Owner-drawn rows (report view with LVS_OWNERDRAWFIXED); the base paints the default row.
    virtual void DrawItem(const vk::DRAWITEMSTRUCT &dis);
    // Called by a derived control's constructor once it is set up, as the platform does when a
    // control is attached to its class.
    virtual void PreSubclassWindow();

    // Puts `replacement` (owned by the caller) in place of the current header, items included.
    bool AttachHeader(CHeaderCtrl *replacement);
    // Sets the owner-draw format bit of one header item.
    void MarkHeaderItemOwnerDrawn(int column);
    // One cell, from the stored rows or, in virtual mode, from the display-information request.
    vk::LVITEM QueryItem(int row, int subItem, quint32 mask) const;
    // Whether a row shows as selected (selected with focus or LVS_SHOWSELALWAYS, or drop target).
    bool ShowsSelected(int row) const;
    // Paints a row the default way in the given colours.
    void PaintDefaultRow(QPainter &dc, int row, const QRect &rect, QRgb text, QRgb back);
    // The check-box state images and the state-image index held in an item state.
    static constexpr quint32 StateImageUnchecked = 1;
    static constexpr quint32 StateImageChecked = 2;
    static quint32 StateImageIndex(quint32 state);
    // Draws a check box state image (index 1 clear, 2 ticked) in a 16 x 16 square.
    static void DrawStateImage(QPainter &dc, const QRect &square, bool checked);
    // Where a row's check box sits (and takes clicks), in viewport coordinates.
    QRect CheckBoxRect(int row) const;
    // Left edge of a column in row coordinates, and its width.
    int ColumnLeft(int column) const;
    int ColumnsWidth() const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Column {
        QString text;
        int fmt = vk::LVCFMT_LEFT;
        int width = 0;
        int subItem = 0;
    };
    struct Row {
        QStringList texts;
        int image = -1;
        quint32 stateImage = 0;
        quintptr data = 0;
    };

    bool isVirtual() const { return m_style & vk::LVS_OWNERDATA; }
    bool validRow(int row) const { return row >= 0 && row < GetItemCount(); }
    // Size of the normal images, a default square while there are none.
    QSize normalImageSize() const;
    QSize iconCell() const;
    int iconsPerLine() const;
    int headerHeight() const;
    void layoutView();
    void updateScrollBars();
    void connectHeader(CHeaderCtrl *target);
    void paintReport(QPainter &dc, const QRect &dirty);
    void paintIcons(QPainter &dc, const QRect &dirty);
    void paintRow(QPainter &dc, int row, const QRect &rect, bool customItems);
    void paintIconCell(QPainter &dc, int row, const QRect &rect, QRgb text, QRgb back);
    void paintGridLines(QPainter &dc);
    quint32 drawState(int row) const;
    bool customDrawWantsItems(QPainter &dc);
    void toggleCheck(int row);
    void selectOnly(int row);
    void rowsChanged();

    quint32 m_style;
    quint32 m_exStyle = 0;
    QVector<Column> m_columns;
    QVector<Row> m_rows;
    int m_virtualCount = 0;
    QSet<int> m_selectedRows;
    QSet<int> m_dropTargets;   // rows with LVIS_DROPHILITED
    int m_focusRow = -1;
    int m_pressedRow = -1;
    bool m_painting = false;
    CHeaderCtrl *m_header = nullptr;
    CHeaderCtrl *m_ownHeader = nullptr;   // the plain header made at construction, until replaced
    CImageList *m_images[3] = {nullptr, nullptr, nullptr};
};
