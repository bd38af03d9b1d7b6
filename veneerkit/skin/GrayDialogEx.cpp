/*
 * Specialises the colour dialog by replacing its background, its border colour and the class used
 * for message boxes.
 */
#include "veneerkit/skin/GrayDialogEx.h"

#include "veneerkit/skin/MessageBox.h"
#include "veneerkit/skin/SkinTheme.h"

CGrayDialogEx::CGrayDialogEx(quint32 templateId, QWidget *parent) : CColorDialogEx(templateId, parent) {}

CGrayDialogEx::CGrayDialogEx(const QString &templateName, QWidget *parent) : CColorDialogEx(templateName, parent) {}

CGrayDialogEx::~CGrayDialogEx() = default;

bool CGrayDialogEx::OnInitDialog()
{
    CColorDialogEx::OnInitDialog();
    // Set after the base initialisation, so this colour is the one that stays.
    SetBackgroundColor(vk::theme::kGrayBackgroundColor);
    return true;
}

void CGrayDialogEx::DrawBorder(QPainter *dc, QRgb)
{
    // The caller's fill colour is ignored; the active state alone picks the colour.
    CColorDialogEx::DrawBorder(dc, IsActive() ? vk::theme::kGrayBorderActive : vk::theme::kGrayBorderInactive);
}

int CGrayDialogEx::MessageBoxW(const QString &text, const QString &caption, quint32 type, DLG_LANGUAGE language)
{
    // A null caption becomes a null pointer, while an empty but non-null one is passed on as text.
    return RunMessageBox<CGrayMessageBox>(text, caption.isNull() ? nullptr : &caption, type, language);
}
