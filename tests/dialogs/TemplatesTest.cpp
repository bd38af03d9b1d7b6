// The four dialogs as built from their templates: titles, sizes, control ids, that every control
// lies inside the client area and shows its whole text, the help dialog's lines, the About dialog,
// radio groups, and how they look (pixels; with GLEANSHOT_SHOT_DIR set the pictures are saved).
#include "DialogTestSupport.h"
#include "ModalScript.h"

#include "gleanshot/app/AboutDlg.h"
#include "gleanshot/app/AdvanceSetDescDlg.h"
#include "gleanshot/app/AdvanceSetDlg.h"
#include "gleanshot/app/DialogTemplate.h"
#include "gleanshot/app/SetBasicDlg.h"

#include "veneerkit/skin/MfcFrame.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace {

using gleanshot::dialog_template::mapDialogRect;

// One row of the table that both parameterised suites run over. `make` returns a new dialog that
// the caller owns; both tests put it straight into a unique_ptr. `dialogUnits` is the client size
// in dialog units, not pixels, and `ids` are control ids that the test looks up as decimal object
// names.
struct DialogCase {
    const char *name;
    std::function<CGrayDialogEx *()> make;
    const char *title;
    QSize dialogUnits;
    QList<int> ids;
};
// GoogleTest finds this through the argument's namespace and prints the case name in its messages;
// without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const DialogCase &c, std::ostream *os) { *os << c.name; }

// Built on first use and kept until the process ends, so it outlives each dialog made on it. The
// factories below capture nothing and reach it through this call. All cases share the one store,
// so a case must not count on finding it untouched.
SettingsStore &sharedStore()
{
    static SettingsStore store;
    return store;
}

// The factories run only when a test calls `make`. Building the dialogs here directly would create
// widgets during static initialisation, before a QApplication exists, which Qt does not allow.
const DialogCase kDialogs[] = {
    {"Basic", [] { return new CSetBasicDlg(sharedStore()); }, "基本设置", {282, 161},
     {1020, 1008, 1021, 1048, 1025, 1024, 1, 2}},
    {"Advanced", [] { return new CAdvanceSetDlg; }, "高级设置", {258, 193},
     {1049, 1051, 1008, 1009, 1011, 1050, 1052, 1053, 1054, 1056, 1010, 1055, 1057, 1, 2}},
    {"Help", [] { return new CAdvanceSetDescDlg; }, "前后缀说明", {316, 206}, {1}},
    {"About", [] { return new CAboutDlg; }, "关于Pelliquin", {230, 108}, {1}},
};

class DialogTemplates : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogTemplates, TitleSizeAndEveryControlInPlace)
{
    const DialogCase &c = GetParam();
    std::unique_ptr<CGrayDialogEx> dialog(c.make());
    // Builds the controls without showing the dialog; the lookups below would find nothing before
    // this call.
    dialog->InitDialog();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
    QWidget *client = dialog->ClientArea();
    // The expected size is converted with the dialog's own font, so the check holds whatever pixel
    // size that font has on the machine running the test.
    EXPECT_EQ(client->size(), mapDialogRect(dialog->font(), QRect(QPoint(0, 0), c.dialogUnits)).size());
    // A control carries its id as object name, so id 1020 is found as "1020".
    for (int id : c.ids)
        EXPECT_NE(client->findChild<QWidget *>(QString::number(id)), nullptr) << id;

    // Only direct children are visited, because geometry() is relative to the parent: a widget
    // nested deeper would be compared with the wrong rectangle.
    for (QWidget *child : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QString what = child->objectName() + QLatin1Char(' ') + QLatin1String(child->metaObject()->className());
        EXPECT_TRUE(client->rect().contains(child->geometry())) << qPrintable(what);
        // Texts must not be cut: a label, radio button or push button asks for no more width than
        // its rectangle has.
        if (qobject_cast<QLabel *>(child) || qobject_cast<QRadioButton *>(child)) {
            EXPECT_LE(child->sizeHint().width(), child->width()) << qPrintable(what);
        } else if (auto *button = qobject_cast<CNormButton *>(child)) {
            // The button is measured by its text instead of its size hint: a text 40 pixels wide
            // needs a button of at least 44.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 4, button->width()) << qPrintable(what);
        } else if (auto *group = qobject_cast<QGroupBox *>(child)) {
            EXPECT_LT(group->fontMetrics().horizontalAdvance(group->title()), group->width()) << qPrintable(what);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DialogTemplates, ::testing::ValuesIn(kDialogs),
                         [](const auto &info) { return std::string(info.param.name); });

// The members hold zero-based choices. Of 1051, 1008, 1009 and 1011 the value 3 picks the last.
// Clicking 1010 moves the album choice from 0 to 1 and must leave 1011 checked; if the buttons
// formed one exclusive group, that click would clear it.
TEST(DialogTemplate, RadioGroupsOfOneDialogAreIndependent)
{
    CAdvanceSetDlg dialog;
    dialog.fileNameBase = 3;
    dialog.albumNameBase = 0;
    dialog.InitDialog();
    EXPECT_TRUE(control<QRadioButton>(&dialog, 1011)->isChecked());
    control<QRadioButton>(&dialog, 1010)->click();
    EXPECT_TRUE(control<QRadioButton>(&dialog, 1011)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(&dialog, 1056)->isChecked());
    // Copies the controls back into the members. Until then a click changes only the button, and
    // albumNameBase would still be 0.
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.fileNameBase, 3);
    EXPECT_EQ(dialog.albumNameBase, 1);
}

TEST(DialogTemplate, AValueOutsideTheChoicesChecksNoneAndReadsBackAsMinusOne)
{
    CAdvanceSetDlg dialog;
    // The group has four choices, 0 to 3, so 7 matches no button. The value is not kept either:
    // reading back an unchecked group gives -1.
    dialog.fileNameBase = 7;
    dialog.InitDialog();
    for (int id : {1051, 1008, 1009, 1011})
        EXPECT_FALSE(control<QRadioButton>(&dialog, id)->isChecked()) << id;
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.fileNameBase, -1);
}

TEST(DialogTemplate, DialogUnitsFollowTheLettersNotTheWideGlyphs)
{
    // Four horizontal units are one average Latin letter; eight vertical units one line.
    const QFont font = CColorDialogEx::DialogFont();
    const QFontMetrics metrics(font);
    // All 52 Latin letters in both cases, whose summed width is 52 times the average letter.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // 4 * 52 = 208 horizontal units should therefore come out as wide as the 52 letters. The
    // tolerance of 52 pixels allows one pixel of rounding per letter.
    const QRect mapped = mapDialogRect(font, QRect(0, 0, 4 * 52, 8));
    EXPECT_NEAR(mapped.width(), letters, 52);
    EXPECT_EQ(mapped.height(), metrics.height());
    // Guards against an average taken from full-width characters: 52 of them must be wider than
    // the mapped rectangle.
    EXPECT_LT(mapped.width(), metrics.horizontalAdvance(QString(52, QChar(0x56FE))));
}

// A caption-less page built from a table: the whole window is the client area; custom controls,
// flags, placed members and links behave as the table says.
TEST(DialogTemplate, APageFromATable)
{
    using namespace gleanshot::dialog_template;
    // One row for each behaviour under test: a label without an id, a custom control made by its
    // own factory and disabled, a hidden button, and a text with two links.
    static const Control controls[] = {
        {kNoId, Kind::Static, u"标签", {4, 4, 40, 8}},
        {2001, Kind::Custom, nullptr, {4, 20, 100, 50}, kDisabled,
         [](QWidget *parent) -> QWidget * { return new QGroupBox(parent); }},
        {2002, Kind::PushButton, u"隐藏", {4, 80, 50, 14}, kHidden},
        {2003, Kind::Link, u"<a>一</a> 和 <a>二</a>", {60, 80, 80, 14}},
    };
    CGrayDialogEx page(131u);
    page.SetWindowStyle(vk::kChildPageStyle);
    const Controls made = build(&page, Template{131, u"页", {200, 100}, controls});
    const QFont font = page.font();
    EXPECT_EQ(page.size(), mapDialogRect(font, QRect(0, 0, 200, 100)).size());
    EXPECT_EQ(made.all().size(), 4);
    // A control without an id is still listed by all() at its place in the table, but it gets no
    // object name, and a lookup by kNoId answers null instead of the first such control.
    EXPECT_TRUE(made.all()[0]->objectName().isEmpty());
    EXPECT_EQ(made.widget(kNoId), nullptr);
    ASSERT_NE(made.get<QGroupBox>(2001), nullptr);
    EXPECT_FALSE(made.widget(2001)->isEnabled());
    EXPECT_EQ(made.widget(2001)->geometry(), mapDialogRect(font, QRect(4, 20, 100, 50)));
    EXPECT_TRUE(made.widget(2002)->isHidden());
    // The links are numbered from 0 in the order of the text, so the href of an activated link
    // tells which one it was.
    EXPECT_EQ(made.get<QLabel>(2003)->text(), QStringLiteral("<a href=\"0\">一</a> 和 <a href=\"1\">二</a>"));

    // Declared after the page and so destroyed before it. In the reverse order, a page that had
    // become its parent would try to delete a widget living on the stack.
    QWidget member;
    place(&page, &member, 2010, QRect(8, 8, 20, 16));
    EXPECT_EQ(member.objectName(), QStringLiteral("2010"));
    EXPECT_EQ(member.geometry(), mapDialogRect(font, QRect(8, 8, 20, 16)));
}

// ---- The help dialog ----

TEST(HelpDialog, FifteenLinesInOrderBesideThePicture)
{
    const QStringList expected = {
        QStringLiteral("设置前后缀，可以在图片本来的文件名前后加上指定的字符"),
        QStringLiteral("如：图片本来的文件名为：lumbrix.jpg,如果前缀为空，后缀为_com"),
        QStringLiteral("则最后图片名将变为lumbrix_com.jpg"),
        QStringLiteral("如果前缀为www_，后缀为_com"),
        QStringLiteral("则最后的图片名将变为www_lumbrix_com.jpg"),
        QStringLiteral("相册名那里的前后缀一样"),
        QStringLiteral("同时，支持转义字符，当前后缀中含义有转义字符时，程序会将转义字符"),
        QStringLiteral("转换为转义字符所表示的字符串"),
        QStringLiteral("转义字符如下(问号为英文中的问号，相册名的转义字符只支持?1,?3,?9):"),
        QStringLiteral("?1:相册名称"),
        QStringLiteral("?2:图片在相册中的序号"),
        QStringLiteral("?3:相册在列表中的序号(格式为:1,2,3...)"),
        QStringLiteral("?6:选中的相册数"),
        QStringLiteral("?7:总共的相册数（选中的+未选中的)"),
        QStringLiteral("?9:相册在列表中的序号(格式为:0001,0002,0003...)"),
    };
    CAdvanceSetDescDlg help;
    help.InitDialog();
    QStringList lines;
    QLabel *picture = nullptr;
    // Qt lists direct children in the order they were added, so the labels also prove the order in
    // which the lines were built.
    for (QLabel *label : help.ClientArea()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // The picture is a QLabel too and is told from the lines by its pixmap. Skipping it here
        // keeps it out of the line count that the next position is worked out from.
        if (!label->pixmap().isNull()) {
            picture = label;
            continue;
        }
        // Lines start at y 14 and follow every 10 units. With two lines already collected, the
        // third is expected at 14 + 20 = 34. Only the top left corner is compared, so the width of
        // 1 has no bearing.
        const QRect at = mapDialogRect(help.font(), QRect(46, 14 + 10 * int(lines.size()), 1, 8));
        EXPECT_EQ(label->pos(), at.topLeft()) << lines.size();
        lines.append(label->text());
    }
    EXPECT_EQ(lines, expected);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
    // The picture keeps its own pixel size; unlike the lines and the button it is not scaled with
    // the font.
    EXPECT_EQ(picture->size(), picture->pixmap().size());
    EXPECT_EQ(control<CNormButton>(&help, 1)->geometry(), mapDialogRect(help.font(), QRect(259, 185, 50, 14)));
}

// ---- The About dialog ----

TEST(AboutDialog, GreyWithASeparatorLineAndOkCloses)
{
    CAboutDlg about;
    about.InitDialog();
    EXPECT_EQ(about.BackgroundColor(), qRgb(240, 240, 240));
    ASSERT_NE(about.frame, nullptr);
    // A frame with nothing but its top edge is what draws the single separator line.
    EXPECT_FALSE(about.frame->LeftEdge());
    EXPECT_TRUE(about.frame->TopEdge());
    EXPECT_FALSE(about.frame->RightEdge());
    EXPECT_FALSE(about.frame->BottomEdge());
    // show() returns at once, where exec() would block. click() then runs the button's handlers
    // before it returns, so the result can be read on the next line.
    about.show();
    about.okButton->click();
    EXPECT_EQ(about.result(), 1);
    EXPECT_FALSE(about.isVisible());
}

// ---- How they look ----

void fillWithContent(CGrayDialogEx *dialog)
{
    // Call this before the dialog is shown, since no UpdateData follows to carry the values into
    // existing controls. The help and About dialogs match neither cast and stay as they are.
    if (auto *basic = qobject_cast<CSetBasicDlg *>(dialog)) {
        basic->threadCount = 5;
        basic->timeoutSeconds = 30;
        basic->downloadPath = QStringLiteral("/home/user/Documents/gleanshot");
    } else if (auto *advanced = qobject_cast<CAdvanceSetDlg *>(dialog)) {
        advanced->fileNamePrefix = QStringLiteral("?2");
        advanced->fileNameSuffix = QStringLiteral("_?3");
        advanced->fileNameBase = 3;
        advanced->replaceFrom = QStringLiteral(".jpg_");
        advanced->replaceTo = QStringLiteral("_");
        advanced->albumNamePrefix = QStringLiteral("?9_");
        advanced->albumNameSuffix = QStringLiteral("_精选");
    }
}

void saveShot(const QImage &shot, const QString &name)
{
    // Without the variable nothing is written and the tests only check pixels. The folder has to
    // exist already, because QImage::save creates none.
    const QString folder = qEnvironmentVariable("GLEANSHOT_SHOT_DIR");
    if (!folder.isEmpty())
        shot.save(QDir(folder).filePath(name));
}

class DialogLook : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogLook, GreyClientBlueBorderAndCaption)
{
    const DialogCase &c = GetParam();
    std::unique_ptr<CGrayDialogEx> dialog(c.make());
    fillWithContent(dialog.get());
    dialog->show();
    // The picture covers the whole window with caption and border, so the client rectangle below
    // is used in window coordinates.
    const QImage shot = dialog->grab().toImage();
    const QRect client = dialog->GetClientRect();
    // A point of the client area left of every control, the left border, the caption band.
    EXPECT_EQ(shot.pixel(client.left() + 2, client.bottom() - 2) & 0xFFFFFF, qRgb(240, 240, 240) & 0xFFFFFF);
    // The mask drops the alpha byte, so only red, green and blue are compared: 0xFFF0F0F0 and
    // 0x00F0F0F0 count as the same grey.
    EXPECT_EQ(shot.pixel(1, shot.height() / 2) & 0xFFFFFF, qRgb(62, 176, 231) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(shot.width() / 2, 2) & 0xFFFFFF, qRgb(38, 179, 232) & 0xFFFFFF);
    saveShot(shot, QStringLiteral("dialog-%1.png").arg(QString::fromUtf8(c.name).toLower()));
    dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(Table, DialogLook, ::testing::ValuesIn(kDialogs),
                         [](const auto &info) { return std::string(info.param.name); });


// A refused worker count: the skinned box with the stop icon (left of the text, at 10, 10) over
// the dialog.
TEST(DialogLook, TheRangeMessageIsTheSkinnedBoxWithTheStopIcon)
{
    StoreInHome s;
    // Swaps in a picker that answers an empty path at once, so no folder dialog can hold up the
    // script. The previous one is put back after the run, or later tests in this process would get
    // the stub.
    gleanshot::FolderPicker previous = gleanshot::setFolderPicker([](const QString &, QWidget *) { return QString(); });
    QImage box;
    int textLeft = 0;
    ModalScript script;
    // Three steps for two windows: the refused value leaves the settings dialog open, so once the
    // message is gone a further step has to cancel it. Without that step the watchdog would end
    // the dialog and fail the test.
    script
        .on<CSetBasicDlg>([](CSetBasicDlg *dialog) {
            type(dialog, 1021, QStringLiteral("11"));
            click(dialog, 1);
        })
        .on<CGrayMessageBox>([&](CGrayMessageBox *message) {
            // Grabbed before the click, because OK closes the box and the pointer must not be used
            // after that.
            box = message->grab().toImage();
            textLeft = message->findChild<QLabel *>(QStringLiteral("1000"))->x();
            click(message, 1);
        })
        .on<CSetBasicDlg>([](CSetBasicDlg *dialog) { click(dialog, 2); });
    script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); });
    gleanshot::setFolderPicker(previous);
    ASSERT_FALSE(box.isNull());
    // The client area inside the skinned frame: 3 pixels of border left, right and below, and 26
    // above for the caption, hence 6 off the width and 29 off the height.
    const QRect client(3, 26, box.width() - 6, box.height() - 29);
    int iconPixels = 0;
    // Counts the pixels that differ from the grey background in the 32 by 32 square at (10, 10).
    // More than 200 of the 1024 must differ, which an empty square cannot reach.
    for (int y = client.top() + 10; y < client.top() + 42; ++y)
        for (int x = client.left() + 10; x < client.left() + 42; ++x)
            iconPixels += (box.pixel(x, y) & 0xFFFFFF) != (qRgb(240, 240, 240) & 0xFFFFFF);
    EXPECT_GT(iconPixels, 200);
    // The icon ends at 10 + 32 = 42, which leaves a gap of 20 before the text.
    EXPECT_EQ(textLeft, 62);
    saveShot(box, QStringLiteral("dialog-basic-range.png"));
}

} // namespace
