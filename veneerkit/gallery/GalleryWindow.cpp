/*
 * Assembles the gallery window from a menu bar, a column of buttons that open the message-box
 * variants, and the controls page. The variants live in one static table, and an index into it is
 * all that a button or an outside caller passes to ShowMessage(). The constructor builds menu and
 * client area, while the background colour waits for OnInitDialog(). Menu choices arrive in
 * OnMenuCommand(), which records each id before acting on it.
 */
#include "GalleryWindow.h"

#include "veneerkit/gallery/ControlsPage.h"
#include "veneerkit/skin/MessageBox.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Ids count up from 32771, so kExit is 32773 and kAbout 32777. LastCommand() reports these numbers
// as text, so inserting an entry in the middle shifts what it returns for the later ones.
enum GalleryCommand : quint32 {
    kOpen = 32771,
    kSave,
    kExit,
    kCopy,
    kPaste,
    kWrap,
    kAbout,
};

// The position in this table is the variant number used by the buttons and by callers of
// ShowMessage(), so new entries belong at the end.
const GalleryMessage kMessages[] = {
    {"OK, information", 0x40, LANGUAGE_DEFAULT, u"下载目录已保存。"},
    {"OK, stop", 0x10, LANGUAGE_DEFAULT, u"请输入正确的店铺地址！"},
    {"OK/Cancel, question, English", 0x21, LANGUAGE_ENGLISH, u"Start downloading the ticked items?"},
    {"Yes/No/Cancel, Chinese", 0x03, LANGUAGE_CHINESE, u"是否保存当前设置？"},
    {"Yes/No, exclamation, English, two lines", 0x34, LANGUAGE_ENGLISH,
     u"The folder already exists.\r\nWrite the pictures into it anyway?\r\n"},
    {"Abort/Retry/Ignore (no buttons)", 0x02, LANGUAGE_DEFAULT, u"没有按钮的消息框"},
};

} // namespace

// Returns static storage that the caller must not free. `count` is written unconditionally and
// must not be null.
const GalleryMessage *GalleryMessages(int *count)
{
    *count = int(std::size(kMessages));
    return kMessages;
}

GalleryWindow::GalleryWindow(bool colourVariant) : CGrayDialogEx(QStringLiteral("GALLERY")), m_colour(colourVariant)
{
    SetWindowStyle(vk::kMainWindowStyle);
    setWindowTitle(QStringLiteral("veneerkit 控件一览"));
    resize(1180, 720);
    buildMenu();
    buildClient();
}

void GalleryWindow::buildMenu()
{
    CNormMenu *bar = GetMenu();
    QMenu *file = bar->AppendPopup(QStringLiteral("文件(&F)"));
    bar->AppendMenu(kOpen, QStringLiteral("打开(&O)..."), file);
    bar->AppendMenu(kSave, QStringLiteral("保存(&S)"), file);
    bar->AppendSeparator(file);
    bar->AppendMenu(kExit, QStringLiteral("退出(&X)"), file);
    QMenu *edit = bar->AppendPopup(QStringLiteral("编辑(&E)"));
    bar->AppendMenu(kCopy, QStringLiteral("复制(&C)"), edit);
    // Left disabled so that the drop-down also shows a greyed item.
    bar->AppendMenu(kPaste, QStringLiteral("粘贴(&P)"), edit)->setEnabled(false);
    bar->AppendSeparator(edit);
    QAction *wrap = bar->AppendMenu(kWrap, QStringLiteral("自动换行(&W)"), edit);
    wrap->setCheckable(true);
    wrap->setChecked(true);
    QMenu *help = bar->AppendPopup(QStringLiteral("帮助(&H)"));
    bar->AppendMenu(kAbout, QStringLiteral("关于(&A)..."), help);
}

void GalleryWindow::buildClient()
{
    auto *layout = new QGridLayout(ClientArea());
    auto *boxes = new QGroupBox(QStringLiteral("消息框"), ClientArea());
    auto *boxLayout = new QVBoxLayout(boxes);
    int count = 0;
    const GalleryMessage *messages = GalleryMessages(&count);
    for (int i = 0; i < count; ++i) {
        auto *button = new CNormButton(QString::fromLatin1(messages[i].label), boxes);
        button->setMinimumHeight(25);
        // The index is captured by value because the loop variable is gone by the time of the
        // click; m_colour is read through `this` at that moment.
        connect(button, &QPushButton::clicked, this, [this, i] { ShowMessage(i, m_colour); });
        boxLayout->addWidget(button);
    }
    boxLayout->addStretch();
    layout->addWidget(boxes, 0, 0);
    layout->addWidget(makeControlsPage(ClientArea()), 0, 1);
    // Gives spare width to the controls page, while the button column keeps its natural size.
    layout->setColumnStretch(1, 1);
}

// The base class runs first, so the colour variant's background is applied on top of its setup.
bool GalleryWindow::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    if (m_colour)
        SetBackgroundColor(vk::theme::kBackgroundColor);
    return true;
}

int GalleryWindow::ShowMessage(int index, bool colourVariant)
{
    int count = 0;
    const GalleryMessage *messages = GalleryMessages(&count);
    // The index may come straight from the command line, so it is checked here. The 0 returned
    // counts as failure in main(), which expects a code above 0 when it saves a message box.
    if (index < 0 || index >= count)
        return 0;   // no such variant: nothing shown
    const GalleryMessage &message = messages[index];
    const QString text = QString::fromUtf16(message.text);
    const QString caption = QStringLiteral("Glimmerdrop");
    // The qualified name selects the colour box explicitly; the plain call further down uses the
    // version this window's class provides.
    if (colourVariant)
        return CColorDialogEx::MessageBoxW(text, caption, message.type, message.language);
    return MessageBoxW(text, caption, message.type, message.language);
}

void GalleryWindow::OnMenuCommand(quint32 id)
{
    // Stored before anything else, so LastCommand() is already right while the about box is open.
    m_lastCommand = QString::number(id);
    if (id == kExit)
        EndDialog(vk::IDOK);
    else if (id == kAbout)
        MessageBoxW(QStringLiteral("veneerkit 控件一览"), QStringLiteral("关于"), 0x40, LANGUAGE_CHINESE);
    // Reached for every id, including the two handled above.
    CGrayDialogEx::OnMenuCommand(id);
}
