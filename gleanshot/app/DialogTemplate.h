#pragma once
// Dialog templates: a window's controls described by a table of (id, kind, text, rectangle in
// dialog units) and built into a skinned dialog's client area. Every control carries its id as
// its objectName, so code and tests find it by id; radio buttons form groups as on the platform
// (a radio button marked kGroup starts a group, the following radio buttons join it).
//
// A dialog unit is x * cw / 4 and y * h / 8 pixels, with h the dialog font's line height and cw
// its average character width as the platform measures it: the width of the 52 Latin letters,
// halved and rounded up from the twenty-sixth. (The font's own average width is that of its CJK
// glyphs, twice as wide, and would stretch every dialog sideways.)
#include "veneerkit/skin/DialogUnits.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <span>

class CColorDialogEx;
class QButtonGroup;
class QFont;
class QWidget;

namespace gleanshot::dialog_template {

// The id of a control that is never addressed (the platform's IDC_STATIC).
inline constexpr int kNoId = -1;

enum class Kind {
    GroupBox,          // QGroupBox, the text as its title
    Static,            // QLabel, one line unless kWordWrap
    Picture,           // QLabel showing the image at the resource path `text`, at its own size
    Edit,              // QLineEdit
    AutoRadio,         // QRadioButton (kGroup starts a new group)
    CheckBox,          // QCheckBox
    PushButton,        // CNormButton
    DefPushButton,     // CNormButton, the default button (Enter presses it)
    DropDownCombo,     // editable QComboBox; the rectangle's height includes the open list
    DropDownList,      // QComboBox without an edit field; the same
    Link,              // QLabel with links written "<a>text</a>"; a click gives the link's index
    Custom,            // made by the entry's `make`
};

enum Flag : unsigned {
    kGroup = 0x1,      // starts a group (radio buttons)
    kHidden = 0x2,
    kDisabled = 0x4,
    kWordWrap = 0x8,   // statics: wrap at the rectangle's width
    kAlignCenter = 0x10,
    kAlignRight = 0x20,
    kReadOnly = 0x40,  // edits
};

// Makes a control of kind Custom under its parent.
using Factory = QWidget *(*)(QWidget *parent);

struct Control {
    int id;
    Kind kind;
    const char16_t *text;   // may be nullptr
    QRect rect;             // dialog units: left, top, width, height
    unsigned flags = 0;
    Factory make = nullptr;
};

struct Template {
    unsigned id;            // the template's resource id
    const char16_t *title;
    QSize size;             // of the client area, in dialog units
    std::span<const Control> controls;
};

// The platform's dialog base units of a font: (average character width, line height).
using vk::baseUnits;
// Dialog units to pixels in a font.
using vk::mapDialogRect;
using vk::mapDialogPoint;

// What build() made, found by id.
class Controls
{
public:
    QWidget *widget(int id) const;
    template <class T> T *get(int id) const { return qobject_cast<T *>(widget(id)); }
    // The group that the radio button with this id starts (or belongs to); nullptr if none.
    // Its buttons have the ids 0, 1, ... in template order.
    QButtonGroup *radioGroup(int radioId) const;
    // Every control, in template order.
    const QList<QWidget *> &all() const { return m_all; }

private:
    friend Controls build(CColorDialogEx *, const Template &);
    QList<QWidget *> m_all;
    QList<QButtonGroup *> m_groups;
};

// Sets the dialog's title, sizes it so that its client area has the template's size, and makes
// every control of the template in its client area. The client area depends on the window style
// and the menu bar: set both before building (a caption-less page: SetWindowStyle(kChildPageStyle)).
Controls build(CColorDialogEx *dialog, const Template &dialogTemplate);

// Places a control made elsewhere (a member of a page) as a template entry would be: geometry from
// dialog units in the dialog's font, the id as objectName.
void place(CColorDialogEx *dialog, QWidget *control, int id, const QRect &dialogUnits);

// The index of the checked button of a group, -1 when none is checked (an unchecked group reads
// as -1, as the platform's radio exchange does).
int checkedIndex(const QButtonGroup *group);
// Checks button `index`; any index outside the group leaves every button unchecked.
void setCheckedIndex(QButtonGroup *group, int index);

// Makes the dialogs' own images (":/gleanshot/dialogs/<id>.png") available; call it before
// building a template that shows one. Calling it again does nothing.
void initDialogImages();

// The caption of every message the program shows.
inline constexpr char16_t kMessageCaption[] = u"Glimmerdrop";
// Refuses what a field holds: the dialog's skinned message box (stop icon, OK button, the
// template's button captions) with the message, then the field gets the focus back with its text
// selected, so the user can type over it.
void refuseField(CColorDialogEx *dialog, QWidget *field, const QString &message);

} // namespace gleanshot::dialog_template
