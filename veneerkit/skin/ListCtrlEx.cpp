/*
 * Connects a list control to an outside data source and paints its owner-drawn rows. Requests for
 * cell contents, clicks and header check changes are passed to the source in m_data, and are
 * dropped while it is null. The member header replaces the plain one during construction, so
 * columns inserted later land in it and are marked owner-drawn. Painting reads cells back through
 * the base class queries, so in virtual mode each row drawn leads to calls into the source.
 */
#include "veneerkit/skin/ListCtrlEx.h"

#include "veneerkit/skin/ImageList.h"
#include "veneerkit/skin/SkinThemeControls.h"

#include <QPainter>

using namespace vk::controls;

namespace {
// The width a cell's text may take: the cell less 5 (first column) or less 10 (other columns).
int textRoom(int cellWidth, bool firstColumn)
{
    return cellWidth - (firstColumn ? kListFirstColumnSlack : kListOtherColumnSlack);
}
} // namespace

CListCtrlEx::CListCtrlEx(QWidget *parent, quint32 style) : CListCtrl(parent, style)
{
    // The header knows nothing of the list: the list listens to its check box.
    connect(&m_header, &CHeaderCtrlEx::checkBoxToggled, this, [this](bool checked) { HeaderCheck(checked ? 1 : 0); });
    // Virtual calls made while the base constructor runs can't reach this class, so the call is
    // made here, once m_header exists.
    PreSubclassWindow();
}

CListCtrlEx::~CListCtrlEx() = default;

void CListCtrlEx::PreSubclassWindow()
{
    if (GetHeaderCtrl())
        AttachHeader(&m_header);
    CListCtrl::PreSubclassWindow();
}

quint32 CListCtrlEx::SetExtendedStyle(quint32 newStyle)
{
    m_header.SetCheckBoxMode(newStyle & vk::LVS_EX_CHECKBOXES);
    return CListCtrl::SetExtendedStyle(newStyle);
}

int CListCtrlEx::InsertColumn(int column, const vk::LVCOLUMN &info)
{
    const int index = CListCtrl::InsertColumn(column, info);
    // Marks the index the base returned, which need not be the one requested.
    MarkHeaderItemOwnerDrawn(index);
    return index;
}

int CListCtrlEx::InsertColumn(int column, const QString &heading, int format, int width, int subItem)
{
    // the base form builds the column record and comes back through the virtual form above
    return CListCtrl::InsertColumn(column, heading, format, width, subItem);
}

void CListCtrlEx::SetColumnTextColors(const QRgb *colours, int count)
{
    // Only the pointer is kept, so the array must outlive its use here. A null pointer forces the
    // count to 0, which keeps DrawItem from reading it.
    m_columnTextColors = colours;
    m_columnTextColorCount = colours ? count : 0;
    viewport()->update();
}

void CListCtrlEx::HeaderCheck(int state)
{
    if (m_data)
        m_data->onHeaderCheck(this, state);
}

void CListCtrlEx::OnReflectGetDispInfo(vk::NMLVDISPINFO &info)
{
    if (m_data)
        m_data->getDispInfo(this, &info);
}

void CListCtrlEx::OnReflectClick(vk::NMITEMACTIVATE &click)
{
    if (m_data)
        m_data->onClick(this, &click);
}

CListCtrlEx::CellText CListCtrlEx::FitCellText(const QFontMetrics &metrics, const QString &text, int cellWidth,
                                               bool firstColumn)
{
    CellText shown;
    shown.text = FitText(metrics, text, textRoom(cellWidth, firstColumn));
    // FitText returns a fitting text unchanged, so any difference means it was shortened.
    shown.cut = shown.text != text;
    return shown;
}

// Draws the check box or state image, then the small image, and returns the x where the first
// column's label starts.
int CListCtrlEx::drawRowImages(QPainter &dc, int row, const QRect &rect)
{
    const vk::LVITEM item = QueryItem(row, 0, vk::LVIF_IMAGE | vk::LVIF_STATE);
    int x = rect.left() + ColumnLeft(0);
    const int stateIndex = int(StateImageIndex(item.state));
    if ((GetExtendedStyle() & vk::LVS_EX_CHECKBOXES) && stateIndex > 0) {
        DrawStateImage(dc, CheckBoxRect(row), stateIndex == int(StateImageChecked));
        x += kListStateImage + 2;
    } else if (CImageList *state = GetImageList(vk::LVSIL_STATE); state && stateIndex > 0) {
        // State indexes start at 1 and 0 means none, so index 1 draws image 0 of the list.
        state->Draw(dc, stateIndex - 1, QPoint(x, rect.top() + (rect.height() - state->GetImageSize().height()) / 2));
        x += state->GetImageSize().width();
    }
    if (CImageList *small = GetImageList(vk::LVSIL_SMALL); small && item.iImage >= 0) {
        small->Draw(dc, item.iImage, QPoint(x, rect.top() + (rect.height() - small->GetImageSize().height()) / 2));
        x += small->GetImageSize().width();
    }
    return x;
}

void CListCtrlEx::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    QPainter &dc = *dis.dc;
    const int row = dis.itemID;
    const QRect &rect = dis.rcItem;
    const bool selected = ShowsSelected(row);
    QColor text = palette().color(QPalette::Active, QPalette::WindowText);
    if (selected) {
        dc.fillRect(rect, palette().color(QPalette::Active, QPalette::Highlight));
        text = palette().color(QPalette::Active, QPalette::HighlightedText);
    } else {
        dc.fillRect(rect, QColor(kListBackground));
    }
    const int labelLeft = drawRowImages(dc, row, rect);
    const QFontMetrics metrics = dc.fontMetrics();
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int left = c == 0 ? labelLeft : rect.left() + ColumnLeft(c);
        // For the last column this asks for ColumnLeft(GetColumnCount()), which must give the
        // right edge of that column.
        const int right = rect.left() + ColumnLeft(c + 1);
        // The first cell is measured from after its images: with labelLeft 40 and right 140, the
        // width is 100 and the text gets 95.
        const CellText shown = FitCellText(metrics, GetItemText(row, c), right - left, c == 0);
        Qt::Alignment align = Qt::AlignLeft;
        const int format = GetColumnFormat(c) & vk::LVCFMT_JUSTIFYMASK;
        // Cut texts and the first column stay left-aligned whatever the column format.
        if (c > 0 && !shown.cut && format == vk::LVCFMT_RIGHT)
            align = Qt::AlignRight;
        else if (c > 0 && !shown.cut && format == vk::LVCFMT_CENTER)
            align = Qt::AlignHCenter;
        QColor colour = text;
        // Entry 0 is never used: a count of 3 colours columns 1 and 2, and later columns keep the
        // default colour.
        if (!selected && c >= 1 && c < m_columnTextColorCount)
            colour = QColor(m_columnTextColors[c]);
        dc.setPen(colour);
        // as wide as the cut allows: the first column's text may reach into the right margin,
        // so that its "..." is never clipped away
        const QRect cell(left + kListCellMargin, rect.top(), textRoom(right - left, c == 0), rect.height());
        dc.drawText(cell, align | Qt::AlignVCenter | Qt::TextSingleLine, shown.text);
    }
}
