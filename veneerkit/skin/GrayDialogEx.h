#pragma once

// CGrayDialogEx: the skinned dialog in its grey variant, the base of every window of the program.
// It paints on RGB(240, 240, 240), fills its borders in the caption's blue (lighter while the
// application is inactive) and shows grey message boxes.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ColorDialogEx.h"

class VENEERKIT_API CGrayDialogEx : public CColorDialogEx
{
    Q_OBJECT
public:
    CGrayDialogEx(quint32 templateId, QWidget *parent = nullptr);
    CGrayDialogEx(const QString &templateName, QWidget *parent = nullptr);
    ~CGrayDialogEx() override;

    void DrawBorder(QPainter *dc, QRgb fill) override;
    // The caption-by-id form is the colour dialog's: it loads the caption and comes here.
    using CColorDialogEx::MessageBoxW;
    int MessageBoxW(const QString &text, const QString &caption, quint32 type = 0,
                    DLG_LANGUAGE language = LANGUAGE_DEFAULT) override;

protected:
    bool OnInitDialog() override;
};
