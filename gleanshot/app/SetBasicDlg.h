#pragma once
// The basic settings: display mode, number of workers, time-out and download directory.
// CSetBasicDlg is the dialog (template 135); showBasicSettings runs it over a settings store and
// hands the new display mode and worker count to the download view; browseForFolder is the
// folder picker of its "浏览" button, replaceable with setFolderPicker (tests never open one).
#include "gleanshot/app/DialogTemplate.h"

#include "veneerkit/skin/GrayDialogEx.h"

#include <QString>

#include <functional>

class CNormButton;
class QComboBox;
class QLineEdit;
class SettingsStore;

class CSetBasicDlg : public CGrayDialogEx
{
    Q_OBJECT
public:
    static constexpr unsigned IDD = 135;
    static constexpr int IDC_THUMBNAIL_MODE = 1020;   // radio "缩略图方式", starts the group
    static constexpr int IDC_LIST_MODE = 1008;        // radio "列表方式"
    static constexpr int IDC_THREAD_COUNT = 1021;
    static constexpr int IDC_TIMEOUT = 1048;
    static constexpr int IDC_DOWNLOAD_PATH = 1025;
    static constexpr int IDC_BROWSE = 1024;
    static constexpr int kMinThreads = 1, kMaxThreads = 10;
    static constexpr int kMinTimeout = 10, kMaxTimeout = 300;

    // The dialog edits these members; the history and the browse button's starting folder come
    // from the store.
    explicit CSetBasicDlg(SettingsStore &store, QWidget *parent = nullptr);
    ~CSetBasicDlg() override;

    int threadCount = 5;
    int displayMode = 0;          // 0 thumbnails (1020), 1 list (1008); -1 read back when none is set
    QString downloadPath;
    QComboBox *pathCombo = nullptr;
    int timeoutSeconds = 0;
    CNormButton *browseButton = nullptr;
    CNormButton *okButton = nullptr;
    CNormButton *cancelButton = nullptr;

    // OK (control 1): reads and checks every field; the first one refused shows its message and
    // keeps the focus, and the dialog stays open. Otherwise the dialog ends with OK.
    void OnOK();
    // "浏览" (1024): picks a folder starting at the store's download directory; a chosen folder
    // becomes downloadPath and every member is shown again (edits not yet read are replaced).
    void OnBrowse();

    const gleanshot::dialog_template::Controls &Controls() const { return m_controls; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

private:
    void showMembers();
    bool readAndValidate();
    bool readInteger(int id, int minimum, int maximum, int *value);
    bool readDownloadPath();

    SettingsStore &m_store;
    gleanshot::dialog_template::Controls m_controls;
};

namespace gleanshot {

// What the basic settings change besides the record. The download view supplies both: its item
// list's display mode and its download pool's worker count.
struct BasicSettingsTarget {
    // Called on every OK with the dialog's display mode, even when it did not change.
    std::function<void(int displayMode)> applyDisplayMode;
    // Called on every OK, after the record holds the new values.
    std::function<void(int workerCount)> applyWorkerCount;
};

// Runs CSetBasicDlg modally over the store's record (the download path shown is the store's
// download directory). On OK, in this order: applyDisplayMode, the worker count, display mode,
// time-out and download path into the record, applyWorkerCount, the path into the history, save.
// On anything else nothing changes. True when the dialog ended with OK.
bool showBasicSettings(SettingsStore &store, const BasicSettingsTarget &target, QWidget *owner = nullptr);

// The folder picker: the initial folder and the owner window in, the chosen folder out; "" when
// cancelled.
using FolderPicker = std::function<QString(const QString &initialFolder, QWidget *owner)>;

// Asks the current picker (the platform's folder dialog titled "选择路径", folders only, opened at
// initialFolder, unless replaced).
QString browseForFolder(const QString &initialFolder, QWidget *owner);
// Replaces the picker (an empty one restores the folder dialog) and returns the previous one.
FolderPicker setFolderPicker(FolderPicker picker);

} // namespace gleanshot
