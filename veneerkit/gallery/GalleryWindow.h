#pragma once

// The gallery's main window: a grey skinned dialog with a menu bar, one button per message-box
// variant and the page of every control.
#include "veneerkit/skin/GrayDialogEx.h"

#include <QString>

// One message-box variant shown by the gallery.
struct GalleryMessage {
    const char *label;
    quint32 type;
    DLG_LANGUAGE language;
    const char16_t *text;
};

const GalleryMessage *GalleryMessages(int *count);

class GalleryWindow : public CGrayDialogEx
{
    Q_OBJECT
public:
    explicit GalleryWindow(bool colourVariant = false);

    // Runs variant `index` of the message boxes in the grey or colour box; returns its end code.
    int ShowMessage(int index, bool colourVariant);
    QString LastCommand() const { return m_lastCommand; }

protected:
    bool OnInitDialog() override;
    void OnMenuCommand(quint32 id) override;

private:
    void buildMenu();
    void buildClient();

    bool m_colour;
    QString m_lastCommand;
};
