/*
 * Creates the controls of a skinned message box, places them around its text and paints its icon.
 * The constructor makes a label and four hidden buttons at template positions; Initialise later
 * replaces the positions with those from MessageBoxLayout::Compute, sets the captions and shows
 * the buttons of the chosen set. Compute touches no widget: it turns a text extent, a type and a
 * screen size into rectangles. A click on a button ends the dialog with that button's id, which is
 * how the user's choice gets back to the caller.
 */
#include "veneerkit/skin/MessageBox.h"

#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>

using namespace vk;
using namespace vk::theme;

namespace {

// Template 1007, in dialog units.
const QRect kTemplateSize(0, 0, 319, 51);
const QRect kTemplateText(7, 7, 305, 15);
struct TemplateButton {
    int id;
    const char16_t *caption;
    QRect rect;
    bool isDefault;
};
const TemplateButton kTemplateButtons[] = {
    {IDYES, u"是", QRect(102, 30, 50, 14), true},
    {IDNO, u"否", QRect(155, 30, 50, 14), false},
    {IDOK, u"确定", QRect(209, 30, 50, 14), true},
    {IDCANCEL, u"取消", QRect(262, 30, 50, 14), false},
};

// A button's edges around the centre c, each cut towards zero.
QRect buttonAround(int c, double left, double right, int top)
{
    // Half offsets lose their fraction here: with c = 200, -120.5 and -45.5 give the edges 79 and
    // 154, so the button is 75 wide. The width comes from the cut edges and not from the offsets.
    const int l = int(c + left), r = int(c + right);
    return QRect(l, top, r - l, kMessageButtonHeight);
}

// The offsets are pixels from the client's centre, listed from left to right. An empty list leaves
// all buttons hidden, because placeButtons shows only what is listed.
QList<MessageBoxLayout::Button> buttonsOfSet(quint32 set, int c, int top)
{
    switch (set) {
    case 0: return {{IDOK, buttonAround(c, -37, 37, top)}};
    case 1: return {{IDOK, buttonAround(c, -80, -5, top)}, {IDCANCEL, buttonAround(c, 5, 80, top)}};
    case 3: return {{IDYES, buttonAround(c, -120.5, -45.5, top)}, {IDNO, buttonAround(c, -37, 37, top)},
                    {IDCANCEL, buttonAround(c, 45.5, 120.5, top)}};
    case 4: return {{IDYES, buttonAround(c, -80, -5, top)}, {IDNO, buttonAround(c, 5, 80, top)}};
    default: return {};   // abort/retry/ignore, retry/cancel and the rest show no button
    }
}

QStyle::StandardPixmap iconOfType(quint32 type)
{
    switch (type & kMessageIconBits) {
    case 0x10: return QStyle::SP_MessageBoxCritical;
    case 0x20: return QStyle::SP_MessageBoxQuestion;
    case 0x30: return QStyle::SP_MessageBoxWarning;
    case 0x40: return QStyle::SP_MessageBoxInformation;
    // SP_CustomBase stands for "no icon"; PaintIcon tests for it and paints nothing.
    default: return QStyle::SP_CustomBase;
    }
}

QSize fullScreenClientSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size is 0 by 0, and Compute then centres the box on the point
    // (0, 0).
    return screen ? screen->availableGeometry().size() : QSize(0, 0);
}

} // namespace

MessageBoxLayout MessageBoxLayout::Compute(const QSize &textExtent, quint32 type, const QSize &fullScreen)
{
    const bool hasIcon = type & kMessageIconBits;
    const quint32 set = type & kMessageButtonBits;
    const int cx = textExtent.width(), cy = textExtent.height();
    const int minimum = set == 3 ? kMessageMinWidthYesNoCancel : kMessageMinWidth;
    const int width = qMax(cx + (hasIcon ? kMessageWidthWithIcon : kMessageWidthPlain), minimum);
    const int height = cy + kMessageExtraHeight;
    const int w = width / 2, h = height / 2;

    MessageBoxLayout layout;
    // Halving before doubling makes the width even: 301 gives w = 150 and a window 300 wide, whose
    // left edge on a screen 1920 wide is 960 - 150 = 810. The pad is added after centring, so it
    // affects only the bottom edge.
    layout.window = QRect(fullScreen.width() / 2 - w, fullScreen.height() / 2 - h, 2 * w, 2 * h + kMessageHeightPad);
    layout.text = QRect(hasIcon ? kMessageTextLeftWithIcon : kMessageTextLeftPlain, kMessageTextTop, cx, cy);
    // The buttons follow the text: their top is counted from the text's height, so a taller text
    // moves them down together with the window's bottom.
    layout.buttons = buttonsOfSet(set, layout.window.width() / 2, cy + kMessageButtonTopGap);
    return layout;
}

QStringList MessageBoxCaptions(DLG_LANGUAGE language)
{
    switch (language) {
    case LANGUAGE_ENGLISH:
        return {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("NO")};
    case LANGUAGE_CHINESE:
        return {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("是"), QStringLiteral("否")};
    default:
        return {};
    }
}

// The owner's dialog part must already be constructed, since buildTemplate calls into it at once;
// SkinnedMessageBox ensures this by holding the body as a member, built after its base. The title
// is kept as a pointer and must stay valid until Initialise has read it.
MessageBoxBody::MessageBoxBody(CColorDialogEx *owner, const QString &message, const QString *title, quint32 boxType,
                               DLG_LANGUAGE buttonLanguage)
    : m_box(owner), m_text(message), m_caption(title), m_type(boxType), m_language(buttonLanguage)
{
    buildTemplate();
}

void MessageBoxBody::buildTemplate()
{
    m_box->setWindowTitle(QStringLiteral("对话框"));
    m_box->resize(m_box->MapDialogRect(kTemplateSize).size());
    QWidget *client = m_box->ClientArea();
    // The text is a placeholder until ExchangeData(false) fills in the message. The client area is
    // the parent of the label and so deletes it; m_label owns nothing.
    m_label = new QLabel(QStringLiteral("Static"), client);
    m_label->setObjectName(QString::number(kMessageTextId));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setGeometry(m_box->MapDialogRect(kTemplateText));
    for (const TemplateButton &entry : kTemplateButtons) {
        auto *button = new CNormButton(QString::fromUtf16(entry.caption), client);
        button->setObjectName(QString::number(entry.id));
        button->setGeometry(m_box->MapDialogRect(entry.rect));
        button->setDefault(entry.isDefault);
        // With auto-default off, a button does not become the default one just by getting the
        // focus.
        button->setAutoDefault(false);
        button->hide();
        const int result = entry.id;
        // m_box is the context of the connection, so Qt drops the handler when the box is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, m_box, [this, result] { m_box->EndDialog(result); });
        m_buttons.insert(entry.id, button);
    }
}

// Gives null for an id outside the template. applyCaptions and placeButtons use the result
// unchecked, because the ids they pass all occur in kTemplateButtons; a new id in buttonsOfSet
// needs an entry there too.
CNormButton *MessageBoxBody::Button(int id) const
{
    return m_buttons.value(id, nullptr);
}

void MessageBoxBody::ExchangeData(bool saveAndValidate)
{
    if (saveAndValidate) {
        // What comes back is the displayed text, so carriage returns dropped by an earlier load
        // are then gone from m_text as well.
        m_text = m_label->text();
        return;
    }
    // The text keeps its line ends as given; only the carriage returns are left out on screen.
    QString shown = m_text;
    shown.remove(QLatin1Char('\r'));
    m_label->setText(shown);
}

void MessageBoxBody::Initialise()
{
    // Only a null caption falls back to the application's name; an empty string is used as it is.
    m_box->SetWindowTextW(m_caption ? *m_caption : QCoreApplication::applicationName());
    const MessageBoxLayout layout =
        MessageBoxLayout::Compute(m_box->GetTextExtent(m_text), m_type, fullScreenClientSize());
    m_box->setGeometry(layout.window);
    m_label->setGeometry(layout.text);
    applyCaptions();
    placeButtons(layout);
}

void MessageBoxBody::applyCaptions()
{
    const QStringList captions = MessageBoxCaptions(m_language);
    // The order must match the lists of MessageBoxCaptions, as caption i goes to the button
    // ids[i].
    const int ids[] = {IDOK, IDCANCEL, IDYES, IDNO};
    // A language without captions gives an empty list, and the buttons keep the captions of the
    // template.
    if (captions.size() != qsizetype(std::size(ids)))
        return;
    for (qsizetype i = 0; i < captions.size(); ++i)
        Button(ids[i])->setText(captions[i]);
}

void MessageBoxBody::placeButtons(const MessageBoxLayout &layout)
{
    for (const MessageBoxLayout::Button &placed : layout.buttons) {
        CNormButton *button = Button(placed.id);
        button->setGeometry(placed.rect);
        button->show();
    }
}

void MessageBoxBody::PaintIcon(QPainter *dc) const
{
    const QStyle::StandardPixmap kind = iconOfType(m_type);
    if (kind == QStyle::SP_CustomBase)
        return;
    const QIcon icon = m_box->style()->standardIcon(kind, nullptr, m_box);
    // The icon's place is fixed and not part of the layout; Compute only moves the text to the
    // right for it.
    icon.paint(dc, QRect(kMessageIconPos, kMessageIconPos, kMessageIconSize, kMessageIconSize));
}

// ---- The two boxes: the same body on the two dialog variants ----

CGrayMessageBox::CGrayMessageBox(const QString &text, const QString *caption, quint32 type, QWidget *parent,
                                 DLG_LANGUAGE language)
    : SkinnedMessageBox(text, caption, type, parent, language)
{
}

CGrayMessageBox::~CGrayMessageBox() = default;

CMessageBox::CMessageBox(const QString &text, const QString *caption, quint32 type, QWidget *parent,
                         DLG_LANGUAGE language)
    : SkinnedMessageBox(text, caption, type, parent, language)
{
}

CMessageBox::~CMessageBox() = default;
