/*
 * Implements a scrolling list with a report view of rows and columns and an icon view of wrapped
 * cells. Rows live in m_rows, or in virtual mode only as a count whose cells are fetched through
 * OnReflectGetDispInfo; QueryItem hides the difference from painting and the getters. Selection,
 * drop targets and focus are kept by row number outside the rows, so inserting or deleting a row
 * has to renumber them. Input and scrolling change this state and request a repaint, and
 * paintEvent draws the view from it. m_columns and the header's items are kept in step, index by
 * index.
 */
#include "veneerkit/skin/ListCtrl.h"

#include "veneerkit/skin/HeaderCtrl.h"
#include "veneerkit/skin/ImageList.h"
#include "veneerkit/skin/SkinThemeControls.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace vk::controls;

namespace {
constexpr int kIconTopGap = 4;
constexpr int kDefaultIcon = 32;

// Row numbers of a set after a row was inserted at `row` (they move down) or deleted (it leaves,
// the ones after it move up).
QSet<int> rowsAfterChange(const QSet<int> &rows, int row, bool inserted)
{
    // Built as a new set, because shifting numbers in place could make one row collide with the
    // next. With {1, 3}, inserting at 1 gives {2, 4} and deleting 1 gives {2}.
    QSet<int> moved;
    for (int r : rows) {
        if (inserted)
            moved.insert(r >= row ? r + 1 : r);
        else if (r != row)
            moved.insert(r > row ? r - 1 : r);
    }
    return moved;
}
} // namespace

CListCtrl::CListCtrl(QWidget *parent, quint32 initialStyle) : QAbstractScrollArea(parent), m_style(initialStyle)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_header = m_ownHeader = new CHeaderCtrl(this);
    connectHeader(m_header);
    layoutView();
}

CListCtrl::~CListCtrl() = default;

quint32 CListCtrl::StateImageIndex(quint32 state)
{
    // The index sits in bits 12 and up: a state of 0x2000 gives 2, and 0 means that the row has no
    // state image.
    return (state & vk::LVIS_STATEIMAGEMASK) >> 12;
}

void CListCtrl::PreSubclassWindow() {}

void CListCtrl::connectHeader(CHeaderCtrl *target)
{
    connect(target, &CHeaderCtrl::itemWidthChanged, this, [this](int column, int width) {
        if (column >= 0 && column < m_columns.size()) {
            m_columns[column].width = width;
            updateScrollBars();
            viewport()->update();
        }
    });
    connect(target, &CHeaderCtrl::itemClicked, this, &CListCtrl::columnClicked);
}

// Swaps in another header, which takes over the existing items, the font and the parent. From then
// on the list is its Qt parent and deletes it along with itself.
bool CListCtrl::AttachHeader(CHeaderCtrl *replacement)
{
    if (!replacement || replacement == m_header)
        return false;
    for (int i = 0; i < m_header->GetItemCount(); ++i) {
        vk::HDITEM item;
        m_header->GetItem(i, &item);
        replacement->InsertItem(i, item);
    }
    CHeaderCtrl *previous = m_header;
    // setParent hides a widget, so the new header stays invisible until layoutView shows it.
    replacement->setParent(this);
    replacement->setFont(previous->font());
    m_header = replacement;
    connectHeader(m_header);
    previous->hide();
    // Only the header made by the constructor is destroyed; one attached earlier is just hidden.
    // deleteLater keeps the old object alive until control is back in the event loop.
    if (previous == m_ownHeader) {
        m_ownHeader = nullptr;
        previous->deleteLater();
    }
    layoutView();
    return true;
}

void CListCtrl::MarkHeaderItemOwnerDrawn(int column)
{
    vk::HDITEM item;
    if (m_header->GetItem(column, &item)) {
        item.fmt |= vk::HDF_OWNERDRAW;
        m_header->SetItem(column, item);
    }
}

// ---- styles and layout ----

bool CListCtrl::ModifyStyle(quint32 remove, quint32 add, quint32)
{
    // A bit in both masks ends up set, since add is applied last.
    const quint32 changed = (m_style & ~remove) | add;
    if (changed == m_style)
        return false;
    m_style = changed;
    layoutView();
    viewport()->update();
    return true;
}

quint32 CListCtrl::SetExtendedStyle(quint32 newStyle)
{
    const quint32 previous = m_exStyle;
    m_exStyle = newStyle;
    // Rows that already have a state image keep it. Turning the style off leaves stateImage in the
    // rows too, so earlier ticks come back when it is turned on again.
    if (m_exStyle & vk::LVS_EX_CHECKBOXES) {
        for (auto &row : m_rows)
            if (StateImageIndex(row.stateImage) == 0)
                row.stateImage = vk::INDEXTOSTATEIMAGEMASK(StateImageUnchecked);
    }
    viewport()->update();
    return previous;
}

int CListCtrl::headerHeight() const
{
    return m_header->sizeHint().height();
}

void CListCtrl::layoutView()
{
    const bool showHeader = IsReportView() && !(m_style & vk::LVS_NOCOLUMNHEADER);
    const int height = showHeader ? headerHeight() : 0;
    // The margin has to be set before viewport()->geometry() is read: it moves the viewport down
    // and opens the strip that holds the header. With a height of 24 the viewport starts 24 pixels
    // lower and the header fills those 24.
    setViewportMargins(0, height, 0, 0);
    if (showHeader) {
        const QRect area = viewport()->geometry();
        m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
        m_header->SetScrollOffset(horizontalScrollBar()->value());
        m_header->show();
    } else {
        m_header->hide();
    }
    updateScrollBars();
}

void CListCtrl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutView();
}

int CListCtrl::RowHeight() const
{
    return qMax(fontMetrics().height() + kListRowExtra, kListIconSmall + 2);
}

QSize CListCtrl::normalImageSize() const
{
    const CImageList *normal = m_images[vk::LVSIL_NORMAL];
    return (normal && normal->IsCreated()) ? normal->GetImageSize() : QSize(kDefaultIcon, kDefaultIcon);
}

QSize CListCtrl::iconCell() const
{
    const QSize image = normalImageSize();
    // With 32-pixel images the height is 4 + 32 + 4 + 6 = 46 plus the label lines. CheckBoxRect
    // and paintIconCell place their parts with the same kIconTopGap, so the three have to change
    // together.
    return QSize(image.width() + 2 * kListIconSpacingX,
                 kIconTopGap + image.height() + kIconTopGap + kListIconTextLines * fontMetrics().height() + 6);
}

int CListCtrl::iconsPerLine() const
{
    // At least 1, since other methods divide by this, and a viewport narrower than a cell still
    // shows one column.
    return qMax(1, viewport()->width() / iconCell().width());
}

void CListCtrl::updateScrollBars()
{
    const int count = GetItemCount();
    const QSize area = viewport()->size();
    int contentHeight = 0;
    if (IsReportView()) {
        contentHeight = count * RowHeight();
        verticalScrollBar()->setSingleStep(RowHeight());
        horizontalScrollBar()->setRange(0, qMax(0, ColumnsWidth() - area.width()));
        horizontalScrollBar()->setPageStep(area.width());
    } else {
        // Rounds up to whole lines: 10 items at 4 per line give (10 + 3) / 4 = 3 lines.
        const int lines = (count + iconsPerLine() - 1) / iconsPerLine();
        contentHeight = lines * iconCell().height();
        verticalScrollBar()->setSingleStep(iconCell().height());
        horizontalScrollBar()->setRange(0, 0);
    }
    // setRange also pulls the current value into the new range, so a shrinking list does not stay
    // scrolled past its end.
    verticalScrollBar()->setRange(0, qMax(0, contentHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void CListCtrl::scrollContentsBy(int, int)
{
    // No pixels are shifted: coordinates are computed from the scroll bar values, so the whole
    // viewport is repainted.
    m_header->SetScrollOffset(horizontalScrollBar()->value());
    viewport()->update();
}

// ---- columns ----

int CListCtrl::InsertColumn(int column, const vk::LVCOLUMN &info)
{
    column = qBound(0, column, int(m_columns.size()));
    Column entry;
    entry.text = (info.mask & vk::LVCF_TEXT) ? info.pszText : QString();
    entry.fmt = (info.mask & vk::LVCF_FMT) ? info.fmt : vk::LVCFMT_LEFT;
    entry.width = (info.mask & vk::LVCF_WIDTH) ? info.cx : fontMetrics().horizontalAdvance(entry.text) + 20;
    // subItem is the index of the cell text that this column shows and is independent of its
    // position. Inserting or removing a column does not renumber the others, so they keep showing
    // the same texts.
    entry.subItem = (info.mask & vk::LVCF_SUBITEM) ? info.iSubItem : column;
    m_columns.insert(column, entry);
    vk::HDITEM item;
    item.text = entry.text;
    item.cxy = entry.width;
    // Only the justification bits go on, so no other list format bit can be taken for a header
    // flag such as HDF_OWNERDRAW.
    item.fmt = entry.fmt & vk::HDF_JUSTIFYMASK;
    m_header->InsertItem(column, item);
    updateScrollBars();
    viewport()->update();
    return column;
}

void CListCtrl::InsertColumns(std::span<const vk::ListColumn> columns)
{
    for (const vk::ListColumn &column : columns)
        InsertColumn(GetColumnCount(), QString::fromUtf16(column.heading), column.format, column.width);
}

int CListCtrl::InsertColumn(int column, const QString &heading, int format, int width, int subItem)
{
    vk::LVCOLUMN info;
    info.mask = vk::LVCF_TEXT | vk::LVCF_FMT;
    info.pszText = heading;
    info.fmt = format;
    // -1 stands for "not given": the mask bit stays clear and the other overload fills in the
    // default, which is the heading's width plus 20, or the column's position for subItem.
    if (width != -1) {
        info.mask |= vk::LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= vk::LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return InsertColumn(column, info);
}

bool CListCtrl::DeleteColumn(int column)
{
    if (column < 0 || column >= m_columns.size())
        return false;
    m_columns.remove(column);
    m_header->DeleteItem(column);
    updateScrollBars();
    viewport()->update();
    return true;
}

int CListCtrl::GetColumnWidth(int column) const
{
    return (column >= 0 && column < m_columns.size()) ? m_columns[column].width : 0;
}

int CListCtrl::GetColumnFormat(int column) const
{
    return (column >= 0 && column < m_columns.size()) ? m_columns[column].fmt : 0;
}

bool CListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns.size())
        return false;
    m_columns[column].width = width;
    vk::HDITEM item;
    m_header->GetItem(column, &item);
    item.cxy = width;
    m_header->SetItem(column, item);
    updateScrollBars();
    viewport()->update();
    return true;
}

int CListCtrl::ColumnLeft(int column) const
{
    int left = 0;
    // Sums the columns before this one: with widths 100, 50 and 80, ColumnLeft(2) is 150, and
    // ColumnLeft(3) is the total of 230 that ColumnsWidth returns.
    for (int i = 0; i < column && i < m_columns.size(); ++i)
        left += m_columns[i].width;
    return left;
}

int CListCtrl::ColumnsWidth() const
{
    return ColumnLeft(int(m_columns.size()));
}

// ---- rows ----

int CListCtrl::GetItemCount() const
{
    return isVirtual() ? m_virtualCount : int(m_rows.size());
}

void CListCtrl::SetItemCount(int count)
{
    if (isVirtual())
        SetItemCountEx(count, 0);
    else
        m_rows.reserve(count);
}

bool CListCtrl::SetItemCountEx(int count, quint32 flags)
{
    if (!isVirtual() || count < 0)
        return false;
    m_virtualCount = count;
    // State of rows beyond the new end is dropped; otherwise rows that appear when the count grows
    // again would come up selected.
    m_selectedRows.removeIf([count](int row) { return row >= count; });
    m_dropTargets.removeIf([count](int row) { return row >= count; });
    if (m_focusRow >= count)
        m_focusRow = -1;
    updateScrollBars();
    if (!(flags & vk::LVSICF_NOINVALIDATEALL))
        viewport()->update();
    return true;
}

void CListCtrl::rowsChanged()
{
    updateScrollBars();
    viewport()->update();
}

int CListCtrl::InsertItem(int index, const QString &text, int image)
{
    vk::LVITEM item;
    item.mask = vk::LVIF_TEXT | vk::LVIF_IMAGE;
    item.iItem = index;
    item.pszText = text;
    item.iImage = image;
    return InsertItem(item);
}

int CListCtrl::InsertItem(const vk::LVITEM &item)
{
    if (isVirtual())
        return -1;
    const int index = qBound(0, item.iItem, int(m_rows.size()));
    Row row;
    row.texts = QStringList{(item.mask & vk::LVIF_TEXT) ? item.pszText : QString()};
    row.image = (item.mask & vk::LVIF_IMAGE) ? item.iImage : -1;
    row.data = (item.mask & vk::LVIF_PARAM) ? item.lParam : 0;
    if (m_exStyle & vk::LVS_EX_CHECKBOXES)
        row.stateImage = vk::INDEXTOSTATEIMAGEMASK(StateImageUnchecked);
    // An explicit state image replaces the unticked default set just above. The other state bits
    // are not read here; selection and focus go through SetItemState.
    if ((item.mask & vk::LVIF_STATE) && (item.stateMask & vk::LVIS_STATEIMAGEMASK))
        row.stateImage = item.state & vk::LVIS_STATEIMAGEMASK;
    m_rows.insert(index, row);
    m_selectedRows = rowsAfterChange(m_selectedRows, index, true);
    m_dropTargets = rowsAfterChange(m_dropTargets, index, true);
    if (m_focusRow >= index)
        ++m_focusRow;
    rowsChanged();
    return index;
}

bool CListCtrl::DeleteItem(int row)
{
    if (isVirtual() || !validRow(row))
        return false;
    m_rows.remove(row);
    m_selectedRows = rowsAfterChange(m_selectedRows, row, false);
    m_dropTargets = rowsAfterChange(m_dropTargets, row, false);
    if (m_focusRow == row)
        m_focusRow = -1;
    else if (m_focusRow > row)
        --m_focusRow;
    rowsChanged();
    return true;
}

bool CListCtrl::DeleteAllItems()
{
    m_rows.clear();
    m_virtualCount = 0;
    m_selectedRows.clear();
    m_dropTargets.clear();
    m_focusRow = -1;
    verticalScrollBar()->setValue(0);
    rowsChanged();
    return true;
}

bool CListCtrl::SetItemText(int row, int subItem, const QString &text)
{
    if (isVirtual() || !validRow(row) || subItem < 0)
        return false;
    QStringList &texts = m_rows[row].texts;
    // Texts grow on demand: setting subItem 3 on a row with one text first appends three empty
    // entries.
    while (texts.size() <= subItem)
        texts.append(QString());
    texts[subItem] = text;
    Update(row);
    return true;
}

QString CListCtrl::GetItemText(int row, int subItem) const
{
    return QueryItem(row, subItem, vk::LVIF_TEXT).pszText;
}

bool CListCtrl::SetItemData(int row, quintptr data)
{
    if (isVirtual() || !validRow(row))
        return false;
    m_rows[row].data = data;
    return true;
}

quintptr CListCtrl::GetItemData(int row) const
{
    return QueryItem(row, 0, vk::LVIF_PARAM).lParam;
}

// Gives a row's content to painting, the getters and the check box logic. In virtual mode each
// call asks the handler anew, so callers request just the parts they need; for stored rows all
// parts are filled whatever the mask says. An invalid row gives an item without content.
vk::LVITEM CListCtrl::QueryItem(int row, int subItem, quint32 mask) const
{
    vk::LVITEM item;
    item.mask = mask;
    item.iItem = row;
    item.iSubItem = subItem;
    if (!validRow(row))
        return item;
    if (isVirtual()) {
        vk::NMLVDISPINFO info;
        info.hdr.hwndFrom = const_cast<CListCtrl *>(this);
        info.hdr.code = vk::LVN_GETDISPINFOW;
        info.item = item;
        if (mask & vk::LVIF_STATE)
            info.item.stateMask = vk::LVIS_STATEIMAGEMASK;
        const_cast<CListCtrl *>(this)->OnReflectGetDispInfo(info);
        item = info.item;
        // Only the state image is taken from the source; selection, drop highlight and focus
        // belong to the list and are added below from its own members.
        item.state &= vk::LVIS_STATEIMAGEMASK;
    } else {
        const Row &stored = m_rows[row];
        item.pszText = stored.texts.value(subItem);
        item.iImage = stored.image;
        item.lParam = stored.data;
        item.state = stored.stateImage;
    }
    if (m_selectedRows.contains(row))
        item.state |= vk::LVIS_SELECTED;
    if (m_dropTargets.contains(row))
        item.state |= vk::LVIS_DROPHILITED;
    if (m_focusRow == row)
        item.state |= vk::LVIS_FOCUSED;
    return item;
}

// Changes just the state bits named in mask. Selection, drop highlight and focus work in virtual
// mode too; a state image does not, since only stored rows have a place for it. Clearing the focus
// bit has an effect only on the row that holds the focus.
bool CListCtrl::SetItemState(int row, quint32 state, quint32 mask)
{
    if (!validRow(row))
        return false;
    if (mask & vk::LVIS_SELECTED) {
        if (state & vk::LVIS_SELECTED)
            m_selectedRows.insert(row);
        else
            m_selectedRows.remove(row);
    }
    if (mask & vk::LVIS_DROPHILITED) {
        if (state & vk::LVIS_DROPHILITED)
            m_dropTargets.insert(row);
        else
            m_dropTargets.remove(row);
    }
    if (mask & vk::LVIS_FOCUSED)
        m_focusRow = (state & vk::LVIS_FOCUSED) ? row : (m_focusRow == row ? -1 : m_focusRow);
    if ((mask & vk::LVIS_STATEIMAGEMASK) && !isVirtual())
        m_rows[row].stateImage = state & vk::LVIS_STATEIMAGEMASK;
    Update(row);
    return true;
}

quint32 CListCtrl::GetItemState(int row, quint32 mask) const
{
    return QueryItem(row, 0, vk::LVIF_STATE).state & mask;
}

bool CListCtrl::SetCheck(int row, bool check)
{
    if (isVirtual() || !validRow(row))
        return false;
    const quint32 wanted = vk::INDEXTOSTATEIMAGEMASK(check ? StateImageChecked : StateImageUnchecked);
    // The signal goes out only on a real change and after the new state is stored, so a slot that
    // calls SetCheck with the same value ends there.
    if (m_rows[row].stateImage != wanted) {
        m_rows[row].stateImage = wanted;
        Update(row);
        emit itemCheckChanged(row, check);
    }
    return true;
}

bool CListCtrl::GetCheck(int row) const
{
    return StateImageIndex(QueryItem(row, 0, vk::LVIF_STATE).state) == StateImageChecked;
}

// Searches after start, so -1 begins with row 0 and passing the last result finds the next one.
// With both flags given, a row must meet both.
int CListCtrl::GetNextItem(int start, quint32 flags) const
{
    for (int row = start + 1; row < GetItemCount(); ++row) {
        if ((flags & vk::LVNI_SELECTED) && !m_selectedRows.contains(row))
            continue;
        if ((flags & vk::LVNI_FOCUSED) && row != m_focusRow)
            continue;
        return row;
    }
    return -1;
}

CImageList *CListCtrl::SetImageList(CImageList *list, int which)
{
    if (which < 0 || which > vk::LVSIL_STATE)
        return nullptr;
    CImageList *previous = m_images[which];
    // Only the pointer is kept, so the image list must stay alive while it is set. Its image size
    // decides the icon cell, hence the scroll bar update.
    m_images[which] = list;
    updateScrollBars();
    viewport()->update();
    return previous;
}

CImageList *CListCtrl::GetImageList(int which) const
{
    return (which >= 0 && which <= vk::LVSIL_STATE) ? m_images[which] : nullptr;
}

// ---- geometry ----

bool CListCtrl::GetItemRect(int row, QRect *rect) const
{
    if (!validRow(row) || !rect)
        return false;
    const int scrollX = horizontalScrollBar()->value(), scrollY = verticalScrollBar()->value();
    if (IsReportView()) {
        // The row covers the visible width even where the columns are narrower: columns of 300 in
        // a viewport of 500 give 500. Columns of 800 scrolled by 100 give a left edge of -100 and
        // a width of 800.
        const int h = RowHeight();
        *rect = QRect(-scrollX, row * h - scrollY, qMax(ColumnsWidth(), viewport()->width() + scrollX), h);
    } else {
        const QSize cell = iconCell();
        const int perLine = iconsPerLine();
        *rect = QRect((row % perLine) * cell.width(), (row / perLine) * cell.height() - scrollY, cell.width(),
                      cell.height());
    }
    return true;
}

// In report view rows reach across the full width, so a point right of the last column still hits
// its row, with *subItem set to -1. Otherwise *subItem is the column's position, not its subItem
// number.
int CListCtrl::HitTest(const QPoint &point, int *subItem) const
{
    const int scrollX = horizontalScrollBar()->value(), scrollY = verticalScrollBar()->value();
    int row = -1;
    if (IsReportView()) {
        row = (point.y() + scrollY) / RowHeight();
        if (subItem) {
            *subItem = -1;
            const int x = point.x() + scrollX;
            for (int c = 0; c < m_columns.size(); ++c)
                if (x >= ColumnLeft(c) && x < ColumnLeft(c + 1))
                    *subItem = c;
        }
    } else {
        const QSize cell = iconCell();
        const int column = point.x() / cell.width();
        if (column < iconsPerLine())
            row = ((point.y() + scrollY) / cell.height()) * iconsPerLine() + column;
        if (subItem)
            *subItem = 0;
    }
    // Integer division rounds towards zero, so a point slightly above or left of the view would
    // land in row or column 0; the sign test turns it away.
    return (point.y() >= 0 && point.x() >= 0 && validRow(row)) ? row : -1;
}

int CListCtrl::GetTopIndex() const
{
    if (IsReportView())
        return verticalScrollBar()->value() / RowHeight();
    return (verticalScrollBar()->value() / iconCell().height()) * iconsPerLine();
}

int CListCtrl::GetCountPerPage() const
{
    if (IsReportView())
        return viewport()->height() / RowHeight();
    return (viewport()->height() / iconCell().height()) * iconsPerLine();
}

bool CListCtrl::IsItemVisible(int row) const
{
    QRect rect;
    return GetItemRect(row, &rect) && rect.intersects(viewport()->rect());
}

bool CListCtrl::EnsureVisible(int row, bool partialOk)
{
    QRect rect;
    if (!GetItemRect(row, &rect))
        return false;
    const QRect area = viewport()->rect();
    if (partialOk && rect.intersects(area))
        return true;
    QScrollBar *bar = verticalScrollBar();
    // Scrolls the least distance that brings the row in. A view 200 high has its bottom at 199, so
    // a row ending at 219 moves the bar by 20. A fully visible row leaves the bar alone.
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() > area.bottom())
        bar->setValue(bar->value() + rect.bottom() - area.bottom());
    return true;
}

void CListCtrl::Invalidate()
{
    viewport()->update();
    m_header->update();
}

bool CListCtrl::RedrawItems(int first, int last)
{
    if (m_painting)
        return true;   // the rows are being painted right now; asking again would repaint forever
    QRect dirty;
    for (int row = qMax(0, first); row <= last && row < GetItemCount(); ++row) {
        QRect rect;
        if (GetItemRect(row, &rect) && rect.intersects(viewport()->rect()))
            dirty |= rect;
    }
    if (!dirty.isEmpty())
        viewport()->update(dirty);
    return true;
}

bool CListCtrl::Update(int row)
{
    return RedrawItems(row, row);
}

QRect CListCtrl::CheckBoxRect(int row) const
{
    QRect rect;
    if (!GetItemRect(row, &rect))
        return QRect();
    if (IsReportView())
        return QRect(rect.left() + 2, rect.top() + (rect.height() - kListStateImage) / 2, kListStateImage,
                     kListStateImage);
    // In icon view the box sits at the left of the cell, its lower edge level with the image's.
    const int top = rect.top() + kIconTopGap + normalImageSize().height() - kListStateImage;
    return QRect(rect.left() + 4, top, kListStateImage, kListStateImage);
}

// ---- painting ----

QString CListCtrl::FitText(const QFontMetrics &metrics, const QString &text, int maxWidth)
{
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    // Drops one character at a time from the end and measures again. If not even one fits, only
    // the dots remain, though they may be wider than maxWidth.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > maxWidth)
        cut.chop(1);
    return cut + dots;
}

void CListCtrl::DrawStateImage(QPainter &dc, const QRect &square, bool checked)
{
    const QRect box(square.left() + 1, square.top() + 1, 13, 13);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.fillRect(box, Qt::white);
    dc.setPen(QColor(kListCheckFrame));
    dc.drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        dc.setPen(QPen(QColor(kListCheckTick), 2));
        dc.drawLine(box.left() + 3, box.top() + 6, box.left() + 5, box.top() + 9);
        dc.drawLine(box.left() + 5, box.top() + 9, box.left() + 10, box.top() + 3);
    }
    dc.restore();
}

bool CListCtrl::ShowsSelected(int row) const
{
    // A drop target looks selected with or without focus. A selected row looks so only while the
    // list has the focus, unless LVS_SHOWSELALWAYS is set; this is why the focus handlers repaint.
    if (m_dropTargets.contains(row))
        return true;
    return m_selectedRows.contains(row) && (hasFocus() || (m_style & vk::LVS_SHOWSELALWAYS));
}

quint32 CListCtrl::drawState(int row) const
{
    quint32 state = 0;
    if (m_selectedRows.contains(row))
        state |= vk::ODS_SELECTED;
    if (hasFocus() && row == m_focusRow)
        state |= vk::ODS_FOCUS;
    return state;
}

void CListCtrl::paintEvent(QPaintEvent *event)
{
    QPainter dc(viewport());
    dc.fillRect(event->rect(), QColor(kListBackground));
    dc.setFont(font());
    // While this is set, RedrawItems ignores requests, which the data and custom-draw handlers
    // called below may make by changing a row.
    m_painting = true;
    if (IsReportView())
        paintReport(dc, event->rect());
    else
        paintIcons(dc, event->rect());
    m_painting = false;
}

// Custom draw has two stages. This first call covers the whole view, and only if the handler
// answers with CDRF_NOTIFYITEMDRAW does paintRow call it again for the single rows.
bool CListCtrl::customDrawWantsItems(QPainter &dc)
{
    vk::NMLVCUSTOMDRAW draw;
    draw.nmcd.hdr.hwndFrom = this;
    draw.nmcd.hdr.code = vk::NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = vk::CDDS_PREPAINT;
    draw.nmcd.hdc = &dc;
    draw.nmcd.rc = viewport()->rect();
    qintptr result = vk::CDRF_DODEFAULT;
    OnReflectCustomDraw(draw, result);
    return result & vk::CDRF_NOTIFYITEMDRAW;
}

void CListCtrl::paintReport(QPainter &dc, const QRect &dirty)
{
    const int count = GetItemCount();
    const int h = RowHeight();
    const int scrollY = verticalScrollBar()->value();
    // Only rows touched by the dirty area are painted. With rows of 20, a scroll of 30 and a dirty
    // area from 0 to 99, these are 30 / 20 = 1 to 129 / 20 = 6. An empty list gives last = -1 and
    // the loop does not run.
    const int first = qMax(0, (dirty.top() + scrollY) / h);
    const int last = qMin(count - 1, (dirty.bottom() + scrollY) / h);
    const bool ownerDraw = m_style & vk::LVS_OWNERDRAWFIXED;
    // Owner draw takes precedence: DrawItem then paints the rows and the custom-draw handler is
    // not asked.
    const bool customItems = !ownerDraw && customDrawWantsItems(dc);
    for (int row = first; row <= last; ++row) {
        QRect rect;
        GetItemRect(row, &rect);
        // Saved for each row, so a pen or font set by a handler does not carry over to the next.
        dc.save();
        if (ownerDraw) {
            vk::DRAWITEMSTRUCT dis;
            dis.dc = &dc;
            dis.rcItem = rect;
            dis.itemID = row;
            dis.itemState = drawState(row);
            DrawItem(dis);
        } else {
            paintRow(dc, row, rect, customItems);
        }
        dc.restore();
    }
    if (m_exStyle & vk::LVS_EX_GRIDLINES)
        paintGridLines(dc);
}

void CListCtrl::paintIcons(QPainter &dc, const QRect &dirty)
{
    const QSize cell = iconCell();
    const int perLine = iconsPerLine();
    const int scrollY = verticalScrollBar()->value();
    const int first = qMax(0, (dirty.top() + scrollY) / cell.height()) * perLine;
    const int last = qMin(GetItemCount() - 1, ((dirty.bottom() + scrollY) / cell.height() + 1) * perLine - 1);
    const bool customItems = customDrawWantsItems(dc);
    for (int row = first; row <= last; ++row) {
        QRect rect;
        GetItemRect(row, &rect);
        dc.save();
        paintRow(dc, row, rect, customItems);
        dc.restore();
    }
}

void CListCtrl::paintRow(QPainter &dc, int row, const QRect &rect, bool customItems)
{
    QRgb text = kListText, back = kListBackground;
    if (customItems) {
        vk::NMLVCUSTOMDRAW draw;
        draw.nmcd.hdr.hwndFrom = this;
        draw.nmcd.hdr.code = vk::NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = vk::CDDS_ITEMPREPAINT;
        draw.nmcd.hdc = &dc;
        draw.nmcd.rc = rect;
        draw.nmcd.dwItemSpec = quintptr(row);
        draw.nmcd.uItemState = drawState(row);
        // The handler gets the default colours and may replace them; they are read back after the
        // call. CDRF_SKIPDEFAULT suppresses the default painting of this row.
        draw.clrText = text;
        draw.clrTextBk = back;
        qintptr result = vk::CDRF_DODEFAULT;
        OnReflectCustomDraw(draw, result);
        if (result & vk::CDRF_SKIPDEFAULT)
            return;
        text = draw.clrText;
        back = draw.clrTextBk;
    }
    if (IsReportView())
        PaintDefaultRow(dc, row, rect, text, back);
    else
        paintIconCell(dc, row, rect, text, back);
}

void CListCtrl::PaintDefaultRow(QPainter &dc, int row, const QRect &rect, QRgb text, QRgb back)
{
    QColor textColour(text), backColour(back);
    // For a row shown as selected the highlight colours replace those passed in, including ones
    // from custom draw.
    if (ShowsSelected(row)) {
        backColour = palette().color(QPalette::Active, QPalette::Highlight);
        textColour = palette().color(QPalette::Active, QPalette::HighlightedText);
    }
    dc.fillRect(rect, backColour);
    const QFontMetrics metrics = dc.fontMetrics();
    for (int c = 0; c < m_columns.size(); ++c) {
        QRect cell(rect.left() + ColumnLeft(c), rect.top(), m_columns[c].width, rect.height());
        int x = cell.left();
        // the first cell also brings the row's check box and small icon
        const quint32 parts = c == 0 ? vk::LVIF_TEXT | vk::LVIF_IMAGE | vk::LVIF_STATE : vk::LVIF_TEXT;
        const vk::LVITEM item = QueryItem(row, m_columns[c].subItem, parts);
        if (c == 0) {
            if ((m_exStyle & vk::LVS_EX_CHECKBOXES) && StateImageIndex(item.state) > 0) {
                DrawStateImage(dc, CheckBoxRect(row), StateImageIndex(item.state) == StateImageChecked);
                x += kListStateImage + 2;
            }
            if (m_images[vk::LVSIL_SMALL] && item.iImage >= 0) {
                m_images[vk::LVSIL_SMALL]->Draw(dc, item.iImage, QPoint(x, cell.top() + (cell.height() - kListIconSmall) / 2));
                x += kListIconSmall + 2;
            }
        }
        // QRect's right() is left + width - 1, hence the + 1. In a cell 100 wide with nothing
        // before the text, the width is 100 less one margin on each side.
        const QRect area(x + kListCellMargin, cell.top(), cell.right() - x - 2 * kListCellMargin + 1, cell.height());
        const int align = m_columns[c].fmt & vk::LVCFMT_JUSTIFYMASK;
        // The first column is left-aligned whatever its format says.
        const Qt::Alignment horizontal = (c == 0 || align == vk::LVCFMT_LEFT) ? Qt::AlignLeft
                                         : align == vk::LVCFMT_RIGHT         ? Qt::AlignRight
                                                                             : Qt::AlignHCenter;
        dc.setPen(textColour);
        dc.drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, FitText(metrics, item.pszText, area.width()));
    }
}

void CListCtrl::paintIconCell(QPainter &dc, int row, const QRect &rect, QRgb text, QRgb back)
{
    const vk::LVITEM item = QueryItem(row, 0, vk::LVIF_TEXT | vk::LVIF_IMAGE | vk::LVIF_STATE);
    const CImageList *normal = m_images[vk::LVSIL_NORMAL];
    const QSize imageSize = normalImageSize();
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    dc.fillRect(inner, QColor(back));
    const QPoint imageAt(rect.left() + (rect.width() - imageSize.width()) / 2, rect.top() + kIconTopGap);
    if (normal)
        normal->Draw(dc, item.iImage, imageAt);
    if ((m_exStyle & vk::LVS_EX_CHECKBOXES) && StateImageIndex(item.state) > 0)
        DrawStateImage(dc, CheckBoxRect(row), StateImageIndex(item.state) == StateImageChecked);
    const int lineHeight = dc.fontMetrics().height();
    QRect label(inner.left() + 2, imageAt.y() + imageSize.height() + kIconTopGap, inner.width() - 4,
                kListIconTextLines * lineHeight);
    QColor textColour(text);
    if (ShowsSelected(row)) {
        dc.fillRect(label, palette().color(QPalette::Active, QPalette::Highlight));
        textColour = palette().color(QPalette::Active, QPalette::HighlightedText);
    }
    QString shown = item.pszText;
    // A label that needs more lines than the cell has is shortened to the width of all lines
    // together, less about two characters for the space lost where lines wrap.
    if (dc.fontMetrics().boundingRect(label, Qt::TextWrapAnywhere, shown).height() > label.height())
        shown = FitText(dc.fontMetrics(), shown, label.width() * kListIconTextLines - dc.fontMetrics().averageCharWidth() * 2);
    dc.setPen(textColour);
    dc.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, shown);
}

void CListCtrl::paintGridLines(QPainter &dc)
{
    dc.save();
    dc.setPen(QColor(kListGridLine));
    const int h = RowHeight();
    const int scrollX = horizontalScrollBar()->value(), scrollY = verticalScrollBar()->value();
    const QRect area = viewport()->rect();
    // Lines fall on the last pixel of each row and go on below the last one. With rows of 20 and a
    // scroll of 30 the first is at 20 - 10 - 1 = 9, the bottom of row 1.
    for (int y = h - (scrollY % h) - 1; y <= area.bottom(); y += h)
        dc.drawLine(area.left(), y, area.right(), y);
    for (int c = 1; c <= m_columns.size(); ++c) {
        const int x = ColumnLeft(c) - scrollX - 1;
        dc.drawLine(x, area.top(), x, area.bottom());
    }
    dc.restore();
}

void CListCtrl::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    PaintDefaultRow(*dis.dc, dis.itemID, dis.rcItem, kListText, kListBackground);
}

// ---- notifications ----

void CListCtrl::OnReflectGetDispInfo(vk::NMLVDISPINFO &) {}

void CListCtrl::OnReflectClick(vk::NMITEMACTIVATE &) {}

void CListCtrl::OnReflectCustomDraw(vk::NMLVCUSTOMDRAW &, qintptr &result)
{
    result = vk::CDRF_DODEFAULT;
}

// ---- mouse and keyboard ----

void CListCtrl::selectOnly(int row)
{
    // Row -1, as from a press on empty space, clears both the selection and the focus row.
    m_selectedRows.clear();
    if (row >= 0)
        m_selectedRows.insert(row);
    m_focusRow = row;
    viewport()->update();
}

void CListCtrl::toggleCheck(int row)
{
    // The list holds no check state in virtual mode, so it only announces the wanted value. The
    // receiver has to change its own data, from which GetCheck reads, and request the repaint.
    if (isVirtual())
        emit itemCheckChanged(row, !GetCheck(row));
    else
        SetCheck(row, !GetCheck(row));
}

void CListCtrl::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    int subItem = 0;
    const int row = HitTest(at, &subItem);
    m_pressedRow = row;
    if (event->button() == Qt::LeftButton) {
        // A press on the box toggles it and then goes on to change the selection like a press
        // elsewhere in the row.
        if (row >= 0 && (m_exStyle & vk::LVS_EX_CHECKBOXES) && CheckBoxRect(row).contains(at))
            toggleCheck(row);
        if (row >= 0 && (event->modifiers() & Qt::ControlModifier) && !(m_style & vk::LVS_SINGLESEL)) {
            if (!m_selectedRows.remove(row))
                m_selectedRows.insert(row);
            m_focusRow = row;
            viewport()->update();
        } else {
            selectOnly(row);
        }
    } else if (event->button() == Qt::RightButton) {
        // A right press on a row that is already selected keeps the selection, so a menu can act
        // on several rows; on empty space nothing changes either.
        if (row >= 0 && !m_selectedRows.contains(row))
            selectOnly(row);
        emit rightClicked(row, event->globalPosition().toPoint());
    }
}

void CListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    vk::NMITEMACTIVATE click;
    click.hdr.hwndFrom = this;
    click.hdr.code = vk::NM_CLICK;
    click.iItem = HitTest(at, &click.iSubItem);
    click.ptAction = at;
    OnReflectClick(click);
    emit clicked(click.iItem, click.iSubItem);
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(HitTest(event->position().toPoint()));
}

void CListCtrl::keyPressEvent(QKeyEvent *event)
{
    const int count = GetItemCount();
    int target = m_focusRow;
    switch (event->key()) {
    // Without a focus row (-1), Up in report view gives max(0, -2) = 0 and Down gives min(count -
    // 1, 0) = 0, so either one starts at the first row.
    case Qt::Key_Up: target = qMax(0, m_focusRow - (IsReportView() ? 1 : iconsPerLine())); break;
    case Qt::Key_Down: target = qMin(count - 1, m_focusRow + (IsReportView() ? 1 : iconsPerLine())); break;
    case Qt::Key_Left: if (!IsReportView()) target = qMax(0, m_focusRow - 1); break;
    case Qt::Key_Right: if (!IsReportView()) target = qMin(count - 1, m_focusRow + 1); break;
    case Qt::Key_Home: target = count > 0 ? 0 : -1; break;
    case Qt::Key_End: target = count - 1; break;
    case Qt::Key_Space:
        if (validRow(m_focusRow) && (m_exStyle & vk::LVS_EX_CHECKBOXES))
            toggleCheck(m_focusRow);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (validRow(target)) {
        selectOnly(target);
        EnsureVisible(target, false);
    }
}

void CListCtrl::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CListCtrl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
