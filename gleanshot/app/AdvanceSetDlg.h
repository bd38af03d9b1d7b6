#pragma once
// The advanced settings: how picture files and album folders are named. CAdvanceSetDlg is the
// dialog (template 142); its link "前后缀说明" opens the help dialog over it. showAdvancedSettings
// runs it over a settings store.
#include "gleanshot/app/DialogTemplate.h"

#include "veneerkit/skin/GrayDialogEx.h"

#include <QString>

class CNormButton;
class SettingsStore;

class CAdvanceSetDlg : public CGrayDialogEx
{
    Q_OBJECT
public:
    static constexpr unsigned IDD = 142;
    static constexpr int IDC_FILE_PREFIX = 1049;
    static constexpr int IDC_FILE_SUFFIX = 1050;
    static constexpr int IDC_FILE_BASE = 1051;      // radio group: 1051 "描述", 1008 "序号", 1009 "网址", 1011 "原文件名"
    static constexpr int IDC_FILE_BASE_NUMBER = 1008;
    static constexpr int IDC_FILE_BASE_HOST = 1009;
    static constexpr int IDC_FILE_BASE_OWN = 1011;
    static constexpr int IDC_REPLACE_FROM = 1052;
    static constexpr int IDC_REPLACE_TO = 1053;
    static constexpr int IDC_ALBUM_PREFIX = 1054;
    static constexpr int IDC_ALBUM_SUFFIX = 1055;
    static constexpr int IDC_ALBUM_BASE = 1056;     // radio group: 1056 "描述", 1010 "无"
    static constexpr int IDC_ALBUM_BASE_NONE = 1010;
    static constexpr int IDC_HELP_LINK = 1057;
    // The longest naming text the dialog accepts, in characters.
    static constexpr int kMaxNamingText = 30;

    explicit CAdvanceSetDlg(QWidget *parent = nullptr);
    ~CAdvanceSetDlg() override;

    // The strings start empty and the integers 0.
    QString fileNamePrefix;
    QString fileNameSuffix;
    int fileNameBase = 0;
    QString replaceFrom;
    QString replaceTo;
    QString albumNamePrefix;
    QString albumNameSuffix;
    int albumNameBase = 0;
    CNormButton *okButton = nullptr;
    CNormButton *cancelButton = nullptr;

    // OK (control 1): reads the controls, then refuses the first text that is too long (see the
    // source for the order); otherwise the dialog ends with OK.
    void OnOK();
    // The link 1057: shows the help dialog modally over this one.
    void OnHelpLink();

    const gleanshot::dialog_template::Controls &Controls() const { return m_controls; }

protected:
    void DoDataExchange(bool saveAndValidate) override;

private:
    void showMembers();
    void readMembers();
    bool lengthsAccepted();

    gleanshot::dialog_template::Controls m_controls;
};

namespace gleanshot {

// Runs CAdvanceSetDlg modally over the store's record. On OK the eight naming values go back into
// the record and the store is saved; on anything else nothing changes. True on OK.
bool showAdvancedSettings(SettingsStore &store, QWidget *owner = nullptr);

} // namespace gleanshot
