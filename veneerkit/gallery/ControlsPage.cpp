/*
 * Builds one page that shows the skinned controls with their states already set, so they can be
 * looked at or captured without user input. makeControlsPage() lays out two columns: the left one
 * is filled by one helper per group of controls, the right one holds the same item list in report
 * and icon view. Hover and press states are produced by sending synthetic mouse events straight to
 * the widgets. The long queue list stores no row text and asks SampleQueue for it, while the two
 * item lists are filled row by row and share one image list.
 */
#include "ControlsPage.h"

#include "veneerkit/skin/ColorListCtrl.h"
#include "veneerkit/skin/EditEx.h"
#include "veneerkit/skin/ImageList.h"
#include "veneerkit/skin/ListCtrlEx.h"
#include "veneerkit/skin/MfcFrame.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/NormStatic.h"
#include "veneerkit/skin/NormTabCtrl.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Serves both as the item count given to the list and as the upper bound in getDispInfo(), so the
// two cannot drift apart.
constexpr int kRows = 300;

// A few hundred rows of a download queue, made up from the row number.
class SampleQueue : public QObject, public IListCtrlData
{
public:
    using QObject::QObject;

    // Supplies text on demand. A request without the text flag, or for a row past the end, leaves
    // the item untouched. The iSubItem values match the column order in addQueueList(), so a
    // column moved there must be moved here too.
    void getDispInfo(CListCtrlEx *, vk::NMLVDISPINFO *info) override
    {
        vk::LVITEM &item = info->item;
        if (!(item.mask & vk::LVIF_TEXT) || item.iItem >= kRows)
            return;
        const int row = item.iItem;
        switch (item.iSubItem) {
        case 0: item.pszText = QString::number(row + 1); break;
        case 1: item.pszText = QStringLiteral("夏季新款连衣裙 第%1款 韩版修身显瘦雪纺长裙女装").arg(row + 1); break;
        case 2: item.pszText = QString::number(row % 13); break;
        case 3: item.pszText = QStringLiteral("12"); break;
        // Progress cycles through 0 to 12 against a fixed total of 12. Row index 12 shows 12 of 12
        // and counts as finished; row index 13 starts again at 0.
        case 4: item.pszText = row % 13 == 12 ? QStringLiteral("下载完毕") : QStringLiteral("正在下载图片"); break;
        default: break;
        }
    }
    void onClick(CListCtrlEx *, vk::NMITEMACTIVATE *) override {}
    void onHeaderCheck(CListCtrlEx *list, int) override { list->viewport()->update(); }
};

// The label is created without a parent; it gets one from the layout, which must therefore already
// belong to the page or be attached to it later.
QLabel *caption(const QString &text, QLayout *layout)
{
    auto *label = new QLabel(text);
    layout->addWidget(label);
    return label;
}

CNormButton *button(const QString &text, QBoxLayout *row)
{
    auto *b = new CNormButton(text);
    b->setFixedSize(90, 25);
    row->addWidget(b);
    return b;
}

void addButtons(QVBoxLayout *column)
{
    caption(QStringLiteral("CNormButton"), column);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    button(QStringLiteral("正常"), row);
    CNormButton *hover = button(QStringLiteral("悬停"), row);
    // Sends an enter event directly, so the button takes its hover look without the pointer being
    // there. sendEvent() delivers at once, which is why a stack object is enough.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hover, &enter);
    // setDown() gives the pressed look without emitting a click.
    button(QStringLiteral("按下"), row)->setDown(true);
    button(QStringLiteral("禁用"), row)->setEnabled(false);
    CNormButton *checked = button(QStringLiteral("选中"), row);
    // Has to come before setChecked(), which Qt ignores on a button that is not checkable.
    checked->setCheckable(true);
    checked->setChecked(true);
    row->addStretch();
}

void addTabs(QVBoxLayout *column)
{
    caption(QStringLiteral("CNormTabCtrl"), column);
    auto *tabs = new CNormTabCtrl;
    tabs->InsertItem(0, QStringLiteral("淘宝网(有时需要登录)"), 0);
    tabs->InsertItem(1, QStringLiteral("查看下载相册"), 0);
    tabs->InsertItem(2, QStringLiteral("下载队列"), 0);
    tabs->InsertItem(3, QStringLiteral("第四页"), 0);
    tabs->SetBackgroundColor(qRgb(240, 240, 240));
    tabs->SetCurSel(1);
    tabs->setFixedHeight(90);
    // the page rectangle of the main window: client rectangle + (2, 23, -3, -3), inside the band
    auto *pageArea = new QVBoxLayout(tabs);
    // Gives margins of 8 left, 29 top, 9 right and 9 bottom. With the fixed height of 90, that
    // leaves 90 - 29 - 9 = 52 pixels for the label.
    pageArea->setContentsMargins(2 + 6, 23 + 6, 3 + 6, 3 + 6);
    auto *inside = new QLabel(QStringLiteral("页面"));
    inside->setAlignment(Qt::AlignCenter);
    pageArea->addWidget(inside);
    column->addWidget(tabs);
}

void addTextControls(QVBoxLayout *column)
{
    caption(QStringLiteral("CEditEx / CNormStatic / CMfcFrame"), column);
    auto *edit = new CEditEx;
    edit->setText(QStringLiteral("http://shop.example.taobao.com/search.htm?search=y&v=1"));
    column->addWidget(edit);
    auto *status = new CNormStatic(QStringLiteral("信息读取完毕"));
    status->setFixedHeight(22);
    column->addWidget(status);
    auto *separator = new CMfcFrame(false, true, false, false);
    separator->SetWindowText(QStringLiteral("关于"));
    separator->setFixedHeight(20);
    column->addWidget(separator);
    auto *frames = new QHBoxLayout;
    column->addLayout(frames);
    auto *group = new CMfcFrame;
    group->SetWindowText(QStringLiteral("分组"));
    group->setFixedHeight(50);
    frames->addWidget(group);
    auto *ownerDrawn = new CMfcFrame;
    ownerDrawn->SetOwnerDraw(true);
    ownerDrawn->SetWindowText(QStringLiteral("自绘"));
    ownerDrawn->setFixedHeight(50);
    frames->addWidget(ownerDrawn);
}

// Shows the header states side by side. The three columns are 110 wide, so they span x 0 to 110,
// 110 to 220 and 220 to 330; the event positions below depend on these widths.
void addHeaderStates(QVBoxLayout *column)
{
    caption(QStringLiteral("CHeaderCtrlEx: 勾选框(选中) / 悬停 / 按下 / 空白部分"), column);
    auto *list = new CListCtrlEx;
    list->setFixedHeight(40);
    list->InsertColumn(0, QStringLiteral("全选"), vk::LVCFMT_LEFT, 110);
    list->InsertColumn(1, QStringLiteral("悬停"), vk::LVCFMT_LEFT, 110);
    list->InsertColumn(2, QStringLiteral("按下"), vk::LVCFMT_LEFT, 110);
    list->SetExtendedStyle(vk::LVS_EX_CHECKBOXES);
    list->Header().SetCheckState(true);
    // hot and pressed items by index; the header needs a size for the hit tests
    QWidget *header = &list->Header();
    // 500 is wider than the 330 taken by the columns, which leaves 170 pixels of blank header to
    // show.
    header->resize(500, header->sizeHint().height());
    // x = 160 falls in the second column, the one labelled as hovered.
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 8), QPointF(160, 8), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    // x = 270 falls in the third column. No release follows, so the item stays pressed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(270, 8), QPointF(270, 8), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    column->addWidget(list);
}

void addQueueList(QVBoxLayout *column)
{
    caption(QStringLiteral("CListCtrlEx: 虚拟行 (%1)").arg(kRows), column);
    auto *list = new CListCtrlEx;
    list->setMinimumHeight(150);
    const struct {
        const char *heading;
        int format;
        int width;
    } columns[] = {{"序号", 2048, 50}, {"名称", 2048, 200}, {"下载图片数", 0, 70}, {"总图片数", 0, 70}, {"描述", 0, 150}};
    // The bound must equal the number of entries in the table above, and c becomes the iSubItem
    // that SampleQueue answers for.
    for (int c = 0; c < 5; ++c)
        list->InsertColumn(c, QString::fromUtf8(columns[c].heading), columns[c].format, columns[c].width);
    // ORs the new bits into the current style so that whatever the list already had is kept.
    list->SetExtendedStyle(list->GetExtendedStyle() | 0x10021 | vk::LVS_EX_CHECKBOXES);
    // The list is the parent of its data source, so the source is freed together with it.
    list->SetData(new SampleQueue(list));
    // Announces the rows without inserting any; their text is fetched through the source set just
    // before.
    list->SetItemCountEx(kRows);
    list->ModifyStyle(0, vk::LVS_SHOWSELALWAYS);
    list->SetItemState(2, vk::LVIS_SELECTED, vk::LVIS_SELECTED);
    column->addWidget(list, 1);
}

QPixmap thumbnail(int row)
{
    QPixmap image(100, 100);
    // Steps the hue by 47 degrees and wraps at 360: row 7 gives 329, row 8 gives 376 - 360 = 16.
    // The 12 rows in use all get different hues.
    image.fill(QColor::fromHsv((row * 47) % 360, 90, 230));
    QPainter dc(&image);
    dc.setPen(QColor(60, 60, 60));
    // A one-pixel outline reaches one pixel beyond the given size, so 99 covers the full 100 by
    // 100 image.
    dc.drawRect(0, 0, 99, 99);
    QFont font = dc.font();
    font.setPixelSize(36);
    dc.setFont(font);
    dc.drawText(image.rect(), Qt::AlignCenter, QString::number(row + 1));
    return image;
}

// Fills a list of 12 items and then switches it to the given view. The image list is only
// borrowed: both lists use the same one, and makeControlsPage() arranges its deletion.
CColorListCtrl *addItemList(CImageList *images, quint32 view)
{
    auto *list = new CColorListCtrl;
    list->setMinimumSize(250, 120);
    list->SetExtendedStyle(0x10004);
    list->InsertColumn(0, QStringLiteral("名称"), vk::LVCFMT_LEFT, 150);
    list->InsertColumn(1, QStringLiteral("主图地址"), vk::LVCFMT_LEFT, 200);
    list->InsertColumn(2, QStringLiteral("宝贝详细信息地址"), vk::LVCFMT_LEFT, 200);
    list->SetImageList(images, vk::LVSIL_NORMAL);
    for (int row = 0; row < 12; ++row) {
        // The last argument is the image index. It equals the row because makeControlsPage() adds
        // the thumbnails in row order.
        list->InsertItem(row, QStringLiteral("%1.雪纺连衣裙%2号").arg(row + 1).arg(row + 1), row);
        list->SetItemText(row, 1, QStringLiteral("http://img.example.com/bao/%1.jpg").arg(row + 1));
        list->SetItemText(row, 2, QStringLiteral("http://item.example.com/item.htm?id=%1").arg(1000 + row));
        // Leaves rows 1, 4, 7 and 10 unticked and ticks the other eight.
        list->SetCheck(row, row % 3 != 1);
    }
    // The initial ticks were set before the signal is connected below, so their background colours
    // have to be applied here by hand.
    for (int row = 0; row < 12; ++row)
        list->SetItemColor(row, qRgb(0, 0, 0), list->GetCheck(row) ? qRgb(231, 231, 231) : qRgb(255, 255, 255));
    // Keeps the background in step with later ticks. With the list as context object, the
    // connection ends when the list does.
    QObject::connect(list, &CListCtrl::itemCheckChanged, list, [list](int row, bool ticked) {
        list->SetItemColor(quint32(row), qRgb(0, 0, 0), ticked ? qRgb(231, 231, 231) : qRgb(255, 255, 255));
    });
    // The first argument is cleared, then the second is set. Clearing the whole type mask removes
    // the old view, so that two view types are never combined.
    list->ModifyStyle(vk::LVS_TYPEMASK | vk::LVS_SHOWSELALWAYS, view | vk::LVS_SHOWSELALWAYS);
    // Row 4 is one of the unticked rows, so the selection is shown on an item with a white
    // background.
    list->SetItemState(4, vk::LVIS_SELECTED, vk::LVIS_SELECTED);
    return list;
}

} // namespace

QWidget *makeControlsPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("controlsPage"));
    // Without this, a child widget would not paint the window colour set in the palette below.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    page->setPalette(palette);

    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    // Attached to the page before it is filled, so that widgets added by the helpers become
    // children of the page at once.
    columns->addLayout(left, 1);
    addButtons(left);
    addTabs(left);
    addTextControls(left);
    addHeaderStates(left);
    addQueueList(left);

    auto *right = new QVBoxLayout;
    columns->addLayout(right, 1);
    auto *images = new CImageList;
    images->Create(100, 100, vk::ILC_COLORDDB | vk::ILC_MASK, 20, 10);
    for (int row = 0; row < 12; ++row)
        images->Add(thumbnail(row), qRgb(0, 128, 128));
    caption(QStringLiteral("CColorListCtrl: 列表显示 / 缩略图显示 (ModifyStyle)"), right);
    right->addWidget(addItemList(images, vk::LVS_REPORT), 1);
    CColorListCtrl *icons = addItemList(images, vk::LVS_ICON);
    right->addWidget(icons, 2);
    // The shared image list has no parent to free it, so it goes with the icon view. Child widgets
    // are destroyed in the order they were added, so the report list is already gone by then; keep
    // the icon view second.
    QObject::connect(icons, &QObject::destroyed, [images] { delete images; });
    page->resize(1160, 720);
    return page;
}
