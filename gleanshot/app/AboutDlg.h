#pragma once
// The About dialog (template 100): a banner, the program's name and version, a separator line and
// an OK button, on the grey dialog background.
#include "gleanshot/app/DialogTemplate.h"

#include "veneerkit/skin/GrayDialogEx.h"

class CMfcFrame;
class CNormButton;

class CAboutDlg : public CGrayDialogEx
{
    Q_OBJECT
public:
    static constexpr unsigned IDD = 100;
    static constexpr int kBannerId = 310;      // the banner bitmap
    static constexpr int IDC_SEPARATOR = 1001; // the separator line (a frame with its top edge only)

    explicit CAboutDlg(QWidget *parent = nullptr);
    ~CAboutDlg() override;

    CMfcFrame *frame = nullptr;
    CNormButton *okButton = nullptr;

    const gleanshot::dialog_template::Controls &Controls() const { return m_controls; }

protected:
    bool OnInitDialog() override;

private:
    gleanshot::dialog_template::Controls m_controls;
};
