/*
 * Keeps a text and background colour pair per row number in a hash and feeds it to the list's
 * custom drawing. The setters write the hash and request repaints; while a row is painted, the
 * item stage looks its number up and copies the pair into the draw record. The skinned header is
 * attached at most once, either during construction or when a later style change first yields a
 * header control.
 */
#include "veneerkit/skin/ColorListCtrl.h"

namespace {
constexpr int kColourBuckets = 17;
}

CColorListCtrl::CColorListCtrl(QWidget *parent, quint32 style) : CListCtrl(parent, style)
{
    m_rowColours.reserve(kColourBuckets);
    // Inside a constructor a virtual call resolves to this class's version, so an override in a
    // derived list is not reached from here.
    PreSubclassWindow();
}

CColorListCtrl::~CColorListCtrl() = default;

void CColorListCtrl::PreSubclassWindow()
{
    if (GetHeaderCtrl())
        attachHeader();
    CListCtrl::PreSubclassWindow();
}

void CColorListCtrl::attachHeader()
{
    if (!m_headerAttached && AttachHeader(&m_header))
        m_headerAttached = true;
}

int CColorListCtrl::InsertColumn(int column, const vk::LVCOLUMN &info)
{
    const int index = CListCtrl::InsertColumn(column, info);
    MarkHeaderItemOwnerDrawn(index);
    return index;
}

int CColorListCtrl::InsertColumn(int column, const QString &heading, int format, int width, int subItem)
{
    return CListCtrl::InsertColumn(column, heading, format, width, subItem);
}

bool CColorListCtrl::ModifyStyle(quint32 remove, quint32 add, quint32 flags)
{
    const bool changed = CListCtrl::ModifyStyle(remove, add, flags);
    // Tested after the base has applied the new style, because the header control may exist only
    // from then on. Columns already present at that moment are marked here, in one pass.
    if (!m_headerAttached && GetHeaderCtrl()) {
        attachHeader();
        for (int c = 0; c < GetHeaderCtrl()->GetItemCount(); ++c)
            MarkHeaderItemOwnerDrawn(c);
    }
    return changed;
}

void CColorListCtrl::SetItemColor(quint32 row, QRgb text, QRgb background)
{
    m_rowColours.insert(row, qMakePair(text, background));
    // Called from custom drawing (a derived list colours each row as it is painted), the pair
    // is all that is needed: the row being painted picks it up, and redrawing from inside the
    // painting would start it over and over.
    if (IsPainting())
        return;
    RedrawItems(int(row), int(row));
    setFocus();
    viewport()->repaint();
}

void CColorListCtrl::SetAllItemColor(quint32 count, QRgb text, QRgb background)
{
    for (quint32 row = 0; row < count; ++row) {
        m_rowColours.insert(row, qMakePair(text, background));
        RedrawItems(int(row), int(row));
    }
}

void CColorListCtrl::ClearColor()
{
    m_rowColours.clear();
}

bool CColorListCtrl::GetItemColor(quint32 row, QRgb *text, QRgb *background) const
{
    const auto found = m_rowColours.constFind(row);
    // A row without a pair leaves both outputs untouched.
    if (found == m_rowColours.constEnd())
        return false;
    if (text)
        *text = found->first;
    if (background)
        *background = found->second;
    return true;
}

void CColorListCtrl::OnReflectCustomDraw(vk::NMLVCUSTOMDRAW &draw, qintptr &result)
{
    OnNMCustomdraw(&draw, &result);
}

void CColorListCtrl::OnNMCustomdraw(vk::NMLVCUSTOMDRAW *draw, qintptr *result)
{
    *result = vk::CDRF_DODEFAULT;
    // Asking for item notifications at this first stage is what makes the per-row stage below
    // arrive.
    if (draw->nmcd.dwDrawStage == vk::CDDS_PREPAINT) {
        *result = vk::CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != vk::CDDS_ITEMPREPAINT)
        return;
    const int row = int(draw->nmcd.dwItemSpec);
    if (!IsItemVisible(row)) {
        *result = vk::CDRF_SKIPDEFAULT;
        return;
    }
    QRgb text = 0, background = 0;
    // Rows without a stored pair keep the colours already in the record.
    if (GetItemColor(quint32(row), &text, &background)) {
        draw->clrText = text;
        draw->clrTextBk = background;
    }
}
