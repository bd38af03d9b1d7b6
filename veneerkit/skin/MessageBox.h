#pragma once

// The skinned message boxes: CGrayMessageBox (grey variant, run by CGrayDialogEx::MessageBoxW) and
// CMessageBox (colour variant, run by CColorDialogEx::MessageBoxW). The box is sized after its
// text, shows an optional standard icon and the buttons of its button set, captioned in the chosen
// language. Controls carry their ids as object names: "1000" the text, "1", "2", "6", "7" the
// OK, Cancel, Yes and No buttons.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class CNormButton;
class QLabel;

// Where everything of a message box goes, for a text of the given extent (the dialog's
// GetTextExtent) on a screen whose usable area has the given size.
struct VENEERKIT_API MessageBoxLayout {
    struct Button {
        int id;
        QRect rect;   // client coordinates
    };
    QRect window;     // screen coordinates
    QRect text;       // client coordinates
    QList<Button> buttons;

    static MessageBoxLayout Compute(const QSize &textExtent, quint32 type, const QSize &fullScreen);
};

// The four captions (OK, Cancel, Yes, No) of a language; empty for the template's own.
VENEERKIT_API QStringList MessageBoxCaptions(DLG_LANGUAGE language);

// The content shared by both message boxes: the members, the template's controls and the work of
// initialisation and painting, done on the box that owns it.
class VENEERKIT_API MessageBoxBody
{
public:
    MessageBoxBody(CColorDialogEx *box, const QString &text, const QString *caption, quint32 type,
                   DLG_LANGUAGE language);

    void ExchangeData(bool saveAndValidate);
    void Initialise();
    void PaintIcon(QPainter *dc) const;

    CNormButton *Button(int id) const;
    QLabel *TextLabel() const { return m_label; }
    quint32 Type() const { return m_type; }

private:
    void buildTemplate();
    void applyCaptions();
    void placeButtons(const MessageBoxLayout &layout);

    CColorDialogEx *m_box;
    QString m_text;
    const QString *m_caption;
    quint32 m_type;
    DLG_LANGUAGE m_language;
    QLabel *m_label = nullptr;
    QHash<int, CNormButton *> m_buttons;   // by id: OK, Cancel, Yes, No
};

// A message box on a dialog variant: the body, the end operations of Yes and No, and the dialog
// operations handed to the body. Dialog is CGrayDialogEx or CColorDialogEx; its own initialisation
// (the grey background of the grey variant) and painting run first.
template <class Dialog>
class SkinnedMessageBox : public Dialog
{
public:
    // caption: not owned, may be null (the application's name is shown then).
    SkinnedMessageBox(const QString &text, const QString *caption, quint32 type, QWidget *parent,
                      DLG_LANGUAGE language)
        : Dialog(vk::theme::kMessageBoxTemplate, parent), m_body(this, text, caption, type, language)
    {
    }

    void OnYes() { this->EndDialog(vk::IDYES); }
    void OnNo() { this->EndDialog(vk::IDNO); }
    const MessageBoxBody &Body() const { return m_body; }

protected:
    void DoDataExchange(bool saveAndValidate) override { m_body.ExchangeData(saveAndValidate); }
    bool OnInitDialog() override
    {
        Dialog::OnInitDialog();
        m_body.Initialise();
        return true;
    }
    void OnPaint(QPainter *dc) override
    {
        Dialog::OnPaint(dc);
        m_body.PaintIcon(dc);
    }

private:
    MessageBoxBody m_body;
};

class VENEERKIT_API CGrayMessageBox : public SkinnedMessageBox<CGrayDialogEx>
{
    Q_OBJECT
public:
    CGrayMessageBox(const QString &text, const QString *caption, quint32 type, QWidget *parent = nullptr,
                    DLG_LANGUAGE language = LANGUAGE_DEFAULT);
    ~CGrayMessageBox() override;
};

class VENEERKIT_API CMessageBox : public SkinnedMessageBox<CColorDialogEx>
{
    Q_OBJECT
public:
    CMessageBox(const QString &text, const QString *caption, quint32 type, QWidget *parent = nullptr,
                DLG_LANGUAGE language = LANGUAGE_DEFAULT);
    ~CMessageBox() override;
};

// Runs a message box of that kind and returns its end code.
template <class Box>
int RunMessageBox(const QString &text, const QString *caption, quint32 type, DLG_LANGUAGE language)
{
    Box box(text, caption, type, nullptr, language);
    return box.DoModal();
}
