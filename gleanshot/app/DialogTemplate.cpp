/*
 * Turns a table of control descriptions into Qt widgets inside a dialog. build() sizes the dialog,
 * then takes the entries in order: makeControl() picks the widget class, controlRect() computes
 * the pixel geometry, radio buttons join their group, and applyFlags() sets the visible state. The
 * resulting Controls object finds widgets through the id stored as objectName. It holds plain
 * pointers, while the widgets and groups belong to their Qt parents, so it must not be used after
 * the dialog is gone.
 */
#include "gleanshot/app/DialogTemplate.h"

#include "veneerkit/skin/ColorDialogEx.h"
#include "veneerkit/skin/NormButton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

// The resources of a static library are registered by name, outside any namespace.
static void registerDialogImages()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace gleanshot::dialog_template {

namespace {

// A combo box shows its edit field at the height of an edit control; the rest of its template
// height is the open list.
constexpr int kComboFieldHeight = 14;

QString textOf(const Control &entry)
{
    return entry.text ? QString::fromUtf16(entry.text) : QString();
}

Qt::Alignment staticAlignment(unsigned flags)
{
    // Centre wins when both alignment flags are set; with neither, the text is left aligned.
    const Qt::Alignment horizontal = (flags & kAlignCenter) ? Qt::AlignHCenter
                                   : (flags & kAlignRight)  ? Qt::AlignRight
                                                            : Qt::AlignLeft;
    return horizontal | Qt::AlignTop;
}

// "<a>one</a> and <a>two</a>" -> links whose targets are their indexes "0", "1".
QString numberLinks(const QString &markup)
{
    // Copies the text between opening tags and replaces each bare tag with a numbered one. In the
    // sample above, tags are found at 0 and 15, the search resumes at 3 and 18, and the third
    // search finds none and appends the rest. Closing tags pass through unchanged, and text
    // without links comes back as it was.
    QString numbered;
    int index = 0;
    for (qsizetype from = 0;;) {
        const qsizetype at = markup.indexOf(QLatin1String("<a>"), from);
        if (at < 0) {
            numbered += markup.mid(from);
            return numbered;
        }
        numbered += markup.mid(from, at - from);
        numbered += QStringLiteral("<a href=\"%1\">").arg(index++);
        from = at + 3;
    }
}

QWidget *makeLabel(const Control &entry, QWidget *parent)
{
    auto *label = new QLabel(textOf(entry), parent);
    label->setAlignment(staticAlignment(entry.flags));
    label->setWordWrap(entry.flags & kWordWrap);
    // Without this, QLabel guesses the format and could treat a text with angle brackets as
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget *makeLink(const Control &entry, QWidget *parent)
{
    auto *link = new QLabel(numberLinks(textOf(entry)), parent);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Keeps a click inside the program: the label emits linkActivated with the link's number
    // instead of opening a target.
    link->setOpenExternalLinks(false);
    link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return link;
}

QWidget *makePicture(const Control &entry, QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setPixmap(QPixmap(textOf(entry)));
    return picture;
}

QWidget *makeCombo(const Control &entry, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    // Both combo kinds share this function; only DropDownCombo gets a field to type in.
    combo->setEditable(entry.kind == Kind::DropDownCombo);
    combo->setInsertPolicy(QComboBox::NoInsert);   // Enter in the field does not add to the list
    return combo;
}

QWidget *makeButton(const Control &entry, QWidget *parent)
{
    auto *button = new CNormButton(textOf(entry), parent);
    button->setDefault(entry.kind == Kind::DefPushButton);
    return button;
}

QWidget *makeControl(const Control &entry, QWidget *parent)
{
    switch (entry.kind) {
    case Kind::GroupBox: return new QGroupBox(textOf(entry), parent);
    case Kind::Static: return makeLabel(entry, parent);
    case Kind::Picture: return makePicture(entry, parent);
    case Kind::Edit: {
        auto *edit = new QLineEdit(parent);
        edit->setReadOnly(entry.flags & kReadOnly);
        return edit;
    }
    case Kind::AutoRadio: return new QRadioButton(textOf(entry), parent);
    case Kind::CheckBox: return new QCheckBox(textOf(entry), parent);
    case Kind::PushButton:
    case Kind::DefPushButton: return makeButton(entry, parent);
    case Kind::DropDownCombo:
    case Kind::DropDownList: return makeCombo(entry, parent);
    case Kind::Link: return makeLink(entry, parent);
    // A Custom entry without a factory still yields an empty widget, so build() has something to
    // name and place.
    case Kind::Custom: return entry.make ? entry.make(parent) : new QWidget(parent);
    }
    return new QWidget(parent);
}

QRect controlRect(const QFont &font, const Control &entry, const QWidget *control)
{
    QRect units = entry.rect;
    // Only the closed field is sized here: a combo entry 80 units high becomes 14, while one of 10
    // stays 10.
    if (entry.kind == Kind::DropDownCombo || entry.kind == Kind::DropDownList)
        units.setHeight(qMin(units.height(), kComboFieldHeight));
    QRect pixels = mapDialogRect(font, units);
    if (entry.kind == Kind::Picture) {
        // The cast relies on makePicture() returning a QLabel. Only the left and top of a
        // picture's rectangle count, because its size comes from the image; an image that fails to
        // load gives a size of 0 by 0.
        const auto *picture = static_cast<const QLabel *>(control);
        pixels.setSize(picture->pixmap().size());
    }
    return pixels;
}

void applyFlags(QWidget *control, unsigned flags)
{
    if (flags & kDisabled)
        control->setEnabled(false);
    if (flags & kHidden)
        control->hide();
    else
        control->show();
}

QString idName(int id)
{
    // Controls without an id get an empty name, so a lookup by number cannot hit them.
    return id == kNoId ? QString() : QString::number(id);
}

} // namespace


QWidget *Controls::widget(int id) const
{
    if (id == kNoId)
        return nullptr;
    const QString name = QString::number(id);
    // A linear search in template order: if two controls share an id, the first one is returned.
    for (QWidget *control : m_all)
        if (control->objectName() == name)
            return control;
    return nullptr;
}

QButtonGroup *Controls::radioGroup(int radioId) const
{
    // The cast inside get() gives nullptr for an unknown id and for a control that is not a
    // button.
    auto *radio = get<QAbstractButton>(radioId);
    return radio ? radio->group() : nullptr;
}

Controls build(CColorDialogEx *dialog, const Template &dialogTemplate)
{
    dialog->SetWindowTextW(QString::fromUtf16(dialogTemplate.title));
    const QFont font = dialog->font();
    const QSize client = mapDialogRect(font, QRect(QPoint(0, 0), dialogTemplate.size)).size();
    // What the window adds around its client area, measured before the resize. If a dialog of 400
    // by 300 has a client area of 390 by 270, the frame is 10 by 30, and a template client of 500
    // by 200 gives a dialog of 510 by 230.
    const QSize frame = dialog->size() - dialog->GetClientRect().size();
    dialog->resize(client + frame);

    Controls made;
    QButtonGroup *group = nullptr;
    QWidget *parent = dialog->ClientArea();
    for (const Control &entry : dialogTemplate.controls) {
        QWidget *control = makeControl(entry, parent);
        control->setObjectName(idName(entry.id));
        // Follows the creation, because a picture's size is read from the finished label.
        control->setGeometry(controlRect(font, entry, control));
        if (entry.kind == Kind::AutoRadio) {
            // A first radio button without kGroup starts a group as well. Other kinds of control
            // between radio buttons do not end the group.
            if ((entry.flags & kGroup) || !group) {
                group = new QButtonGroup(dialog);
                made.m_groups.append(group);
            }
            // The number of buttons already in the group becomes the new button's id: 0, then 1,
            // and so on.
            group->addButton(static_cast<QRadioButton *>(control), int(group->buttons().size()));
        }
        applyFlags(control, entry.flags);
        made.m_all.append(control);
    }
    return made;
}

void place(CColorDialogEx *dialog, QWidget *control, int id, const QRect &dialogUnits)
{
    // The control is not added to a Controls object, so Controls::widget() does not find it; the
    // caller keeps its own pointer.
    control->setObjectName(idName(id));
    control->setGeometry(mapDialogRect(dialog->font(), dialogUnits));
}

int checkedIndex(const QButtonGroup *group)
{
    // checkedId() itself gives -1 when no button is checked, so a missing group reads the same
    // way.
    return group ? group->checkedId() : -1;
}

void setCheckedIndex(QButtonGroup *group, int index)
{
    if (!group)
        return;
    // An exclusive group keeps one button checked; it lets go only while not exclusive.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(group->id(button) == index);
    // Restored after the loop, so that the user's next click again unchecks the other buttons.
    group->setExclusive(true);
}

void initDialogImages()
{
    // The static initialiser runs once per process; the comma expression gives the void call a
    // value to store.
    static const bool registered = (registerDialogImages(), true);
    (void)registered;
}

void refuseField(CColorDialogEx *dialog, QWidget *field, const QString &message)
{
    constexpr unsigned kStopIconOk = 0x10;
    dialog->MessageBoxW(message, QString::fromUtf16(kMessageCaption), kStopIconOk, LANGUAGE_DEFAULT);
    // A null field is allowed: the message appears and the focus is left alone.
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace gleanshot::dialog_template
