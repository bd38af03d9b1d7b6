#pragma once
// The help dialog about the naming prefixes, suffixes and escape codes (template 143), opened from
// the advanced settings. Fifteen lines of text beside a picture, and an OK button.
#include "gleanshot/app/DialogTemplate.h"

#include "veneerkit/skin/GrayDialogEx.h"

class CNormButton;

class CAdvanceSetDescDlg : public CGrayDialogEx
{
    Q_OBJECT
public:
    static constexpr unsigned IDD = 143;
    static constexpr int kPictureId = 144;   // the bitmap resource shown at the top left

    explicit CAdvanceSetDescDlg(QWidget *parent = nullptr);
    ~CAdvanceSetDescDlg() override;

    CNormButton *okButton = nullptr;

    const gleanshot::dialog_template::Controls &Controls() const { return m_controls; }

private:
    gleanshot::dialog_template::Controls m_controls;
};
