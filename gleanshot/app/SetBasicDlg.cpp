/*
 * Edits copies of four settings in a modal dialog and writes them back to the store only after OK.
 * showBasicSettings fills the dialog's public members, showMembers puts them into the controls,
 * and readAndValidate reads them back. A refused field keeps the dialog open, so the record stays
 * untouched until one complete reading succeeds. The folder picker is a single replaceable
 * function shared by the whole process.
 */
#include "gleanshot/app/SetBasicDlg.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"

#include "veneerkit/platform/CodePage.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

using namespace gleanshot::dialog_template;

namespace {

constexpr char16_t kFolderPickerTitle[] = u"选择路径";

// The radio row with kGroup starts the group that is later looked up by IDC_THUMBNAIL_MODE. The
// order of the radios is the stored value, thumbnails 0 and list 1, so swapping these rows would
// change the meaning of displayMode.
const Control kControls[] = {
    {kNoId, Kind::GroupBox, u"显示方式", {7, 15, 268, 30}},
    {CSetBasicDlg::IDC_THUMBNAIL_MODE, Kind::AutoRadio, u"缩略图方式", {73, 26, 56, 10}, kGroup},
    {CSetBasicDlg::IDC_LIST_MODE, Kind::AutoRadio, u"列表方式", {160, 26, 48, 10}},
    {kNoId, Kind::GroupBox, u"下载参数设置", {7, 50, 268, 83}},
    {kNoId, Kind::Static, u"线程数(1-15)", {22, 66, 56, 8}},
    {CSetBasicDlg::IDC_THREAD_COUNT, Kind::Edit, nullptr, {99, 63, 80, 14}},
    {kNoId, Kind::Static, u"超时(s,>=10)", {22, 88, 47, 8}},
    {CSetBasicDlg::IDC_TIMEOUT, Kind::Edit, nullptr, {99, 86, 80, 14}},
    {kNoId, Kind::Static, u"下载路径", {22, 112, 33, 8}},
    {CSetBasicDlg::IDC_DOWNLOAD_PATH, Kind::DropDownCombo, nullptr, {73, 109, 152, 30}},
    {CSetBasicDlg::IDC_BROWSE, Kind::PushButton, u"浏览", {233, 108, 37, 14}},
    {vk::IDOK, Kind::DefPushButton, u"确定", {170, 140, 50, 14}},
    {vk::IDCANCEL, Kind::PushButton, u"取消", {225, 140, 50, 14}},
};

const Template kTemplate{CSetBasicDlg::IDD, u"基本设置", {282, 161}, kControls};

// The download directory is kept in a field of 256 bytes: its ANSI form must leave room for the
// terminator. A longer path is refused rather than cut, which would send downloads elsewhere.
constexpr int kDownloadDirWidth = int(sizeof(AppSettings::downloadDir));

QString integerMessage()
{
    return QStringLiteral("请输入一个整数。");
}

QString rangeMessage(int minimum, int maximum)
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(minimum).arg(maximum);
}

QString pathTooLongMessage()
{
    return QStringLiteral("下载路径太长：转换后最多 %1 个字节，请选择较短的路径。").arg(kDownloadDirWidth - 1);
}

QString systemFolderPicker(const QString &initialFolder, QWidget *owner)
{
    return QFileDialog::getExistingDirectory(owner, QString::fromUtf16(kFolderPickerTitle), initialFolder,
                                             QFileDialog::ShowDirsOnly);
}

// Returns a reference to the one static picker, made on first use, so setFolderPicker can exchange
// it in place. There is no lock around it.
gleanshot::FolderPicker &currentPicker()
{
    static gleanshot::FolderPicker picker = systemFolderPicker;
    return picker;
}

} // namespace

CSetBasicDlg::CSetBasicDlg(SettingsStore &store, QWidget *parent) : CGrayDialogEx(IDD, parent), m_store(store)
{
    // The controls exist only after build, so the lookups and connections below must follow it.
    m_controls = build(this, kTemplate);
    pathCombo = m_controls.get<QComboBox>(IDC_DOWNLOAD_PATH);
    browseButton = m_controls.get<CNormButton>(IDC_BROWSE);
    okButton = m_controls.get<CNormButton>(vk::IDOK);
    cancelButton = m_controls.get<CNormButton>(vk::IDCANCEL);
    connect(okButton, &QPushButton::clicked, this, &CSetBasicDlg::OnOK);
    connect(cancelButton, &QPushButton::clicked, this, &CSetBasicDlg::reject);
    connect(browseButton, &QPushButton::clicked, this, &CSetBasicDlg::OnBrowse);
}

CSetBasicDlg::~CSetBasicDlg() = default;

bool CSetBasicDlg::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    // Adding the first entry would select it; the field keeps showing downloadPath.
    const QString shown = pathCombo->currentText();
    // The loop variable is a reference to the whole array, which keeps the field's size in its
    // type instead of decaying to a pointer.
    for (const char(&entry)[sizeof(AppSettings::downloadDirHistory[0])] : m_store.settings().downloadDirHistory) {
        const QString directory = gleanshot::settings_field::text(entry);
        // Unused history slots read as empty text and would show up as blank lines in the list.
        if (!directory.isEmpty())
            pathCombo->addItem(directory);
    }
    // Index -1 deselects the entry but also clears the edit text, so the saved text has to be put
    // back after it, not before.
    pathCombo->setCurrentIndex(-1);
    pathCombo->setEditText(shown);
    return true;
}

void CSetBasicDlg::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate)
        readAndValidate();
    else
        showMembers();
}

void CSetBasicDlg::showMembers()
{
    m_controls.get<QLineEdit>(IDC_THREAD_COUNT)->setText(QString::number(threadCount));
    setCheckedIndex(m_controls.radioGroup(IDC_THUMBNAIL_MODE), displayMode);
    pathCombo->setEditText(downloadPath);
    m_controls.get<QLineEdit>(IDC_TIMEOUT)->setText(QString::number(timeoutSeconds));
}

// The fields in member order; the first one refused stops the reading, as the members after it
// keep their values.
bool CSetBasicDlg::readAndValidate()
{
    // Members read before a refusal keep their new values: with 8 threads and a time-out of 5,
    // threadCount is already 8 when the time-out is refused. That stays inside the dialog, as the
    // record is written only after OK.
    if (!readInteger(IDC_THREAD_COUNT, kMinThreads, kMaxThreads, &threadCount))
        return false;
    displayMode = checkedIndex(m_controls.radioGroup(IDC_THUMBNAIL_MODE));
    if (!readDownloadPath())
        return false;
    return readInteger(IDC_TIMEOUT, kMinTimeout, kMaxTimeout, &timeoutSeconds);
}

bool CSetBasicDlg::readInteger(int id, int minimum, int maximum, int *value)
{
    auto *edit = m_controls.get<QLineEdit>(id);
    bool isNumber = false;
    // Blanks around the number are accepted, so " 7 " gives 7. Empty text, "7a" or a number too
    // large for an int fails the conversion and gets the integer message, not the range one.
    const int entered = edit->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        refuseField(this, edit, integerMessage());
        return false;
    }
    // Both limits are allowed values: for the thread count 1 and 10 pass, while 0 and 11 are
    // refused. The member is assigned only after this check.
    if (entered < minimum || entered > maximum) {
        refuseField(this, edit, rangeMessage(minimum, maximum));
        return false;
    }
    *value = entered;
    return true;
}

bool CSetBasicDlg::readDownloadPath()
{
    const QString entered = pathCombo->currentText();
    // The limit counts converted bytes, not characters, as one character may need several bytes.
    // With the field of 256, 255 bytes pass and 256 are refused.
    if (vk::platform::wideToAnsi(entered).size() >= kDownloadDirWidth) {
        refuseField(this, pathCombo, pathTooLongMessage());
        return false;
    }
    downloadPath = entered;
    return true;
}

void CSetBasicDlg::OnOK()
{
    // Calls readAndValidate directly because DoDataExchange returns nothing and would hide a
    // refusal.
    if (readAndValidate())
        EndDialog(vk::IDOK);
}

void CSetBasicDlg::OnBrowse()
{
    const QString chosen = gleanshot::browseForFolder(m_store.downloadDirectory(), this);
    if (chosen.isEmpty())
        return;
    // The member must be set before the refresh, which fills the combo box from downloadPath.
    downloadPath = chosen;
    UpdateData(false);
}

namespace gleanshot {

bool showBasicSettings(SettingsStore &store, const BasicSettingsTarget &target, QWidget *owner)
{
    // A reference into the store, so the assignments after OK change the live settings at once;
    // save comes last to include them all.
    AppSettings &record = store.settings();
    CSetBasicDlg dialog(store, owner);
    dialog.threadCount = record.threadCount;
    dialog.displayMode = record.displayMode;
    dialog.timeoutSeconds = record.timeoutSeconds;
    dialog.downloadPath = store.downloadDirectory();
    if (dialog.DoModal() != vk::IDOK)
        return false;

    // Either callback may be left empty, and calling an empty std::function would throw.
    if (target.applyDisplayMode)
        target.applyDisplayMode(dialog.displayMode);
    record.threadCount = dialog.threadCount;
    record.displayMode = dialog.displayMode;
    record.timeoutSeconds = dialog.timeoutSeconds;
    // The path fits the fixed field because readDownloadPath has already refused longer ones.
    settings_field::store(record.downloadDir, dialog.downloadPath);
    if (target.applyWorkerCount)
        target.applyWorkerCount(dialog.threadCount);
    store.addDownloadDirToHistory(dialog.downloadPath);
    store.save();
    return true;
}

QString browseForFolder(const QString &initialFolder, QWidget *owner)
{
    return currentPicker()(initialFolder, owner);
}

FolderPicker setFolderPicker(FolderPicker picker)
{
    // Moving the old picker out leaves the static one in an unspecified state, so it must be
    // assigned again before anything calls it.
    FolderPicker previous = std::move(currentPicker());
    currentPicker() = picker ? std::move(picker) : FolderPicker(systemFolderPicker);
    return previous;
}

} // namespace gleanshot
