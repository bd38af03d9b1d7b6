/*
 * Lets the user edit the naming values of the settings record through a dialog that works on its
 * own copies. showAdvancedSettings() copies the record into the dialog's members, runs it, and
 * copies the members back only after OK. Inside the dialog, showMembers() and readMembers() move
 * values between members and controls, and OnOK() checks the lengths before it lets the dialog
 * end. Tables of member pointers drive these copies and checks, so a new text value needs an entry
 * in each of them.
 */
#include "gleanshot/app/AdvanceSetDlg.h"

#include "gleanshot/app/AdvanceSetDescDlg.h"
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"

#include "veneerkit/platform/CodePage.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QLabel>
#include <QLineEdit>

using namespace gleanshot::dialog_template;

namespace {

// The order of the radio buttons decides the numbers kept in the record: build() numbers them from
// 0 within their group, so the file name base is 0 for the first button and 3 for the fourth.
// Reordering them would change the meaning of saved settings. The second kGroup matters too:
// without it the two album buttons would join the file group as 4 and 5.
const Control kControls[] = {
    {kNoId, Kind::GroupBox, u"文件名", {7, 7, 244, 96}},
    {kNoId, Kind::Static, u"前缀", {15, 33, 17, 8}},
    {CAdvanceSetDlg::IDC_FILE_PREFIX, Kind::Edit, nullptr, {39, 31, 58, 14}},
    {CAdvanceSetDlg::IDC_FILE_BASE, Kind::AutoRadio, u"描述", {115, 17, 32, 10}, kGroup},
    {CAdvanceSetDlg::IDC_FILE_BASE_NUMBER, Kind::AutoRadio, u"序号", {115, 32, 32, 10}},
    {CAdvanceSetDlg::IDC_FILE_BASE_HOST, Kind::AutoRadio, u"网址", {115, 47, 32, 10}},
    {CAdvanceSetDlg::IDC_FILE_BASE_OWN, Kind::AutoRadio, u"原文件名", {115, 62, 48, 10}},
    {kNoId, Kind::Static, u"后缀", {161, 33, 17, 8}},
    {CAdvanceSetDlg::IDC_FILE_SUFFIX, Kind::Edit, nullptr, {185, 31, 58, 14}},
    {CAdvanceSetDlg::IDC_REPLACE_FROM, Kind::Edit, nullptr, {14, 78, 92, 14}},
    {kNoId, Kind::Static, u"替换为", {119, 82, 25, 8}},
    {CAdvanceSetDlg::IDC_REPLACE_TO, Kind::Edit, nullptr, {161, 78, 83, 14}},
    {kNoId, Kind::GroupBox, u"相册路径(相册名)", {7, 117, 244, 48}},
    {kNoId, Kind::Static, u"前缀", {15, 139, 17, 8}},
    {CAdvanceSetDlg::IDC_ALBUM_PREFIX, Kind::Edit, nullptr, {39, 136, 58, 14}},
    {CAdvanceSetDlg::IDC_ALBUM_BASE, Kind::AutoRadio, u"描述", {115, 130, 32, 10}, kGroup},
    {CAdvanceSetDlg::IDC_ALBUM_BASE_NONE, Kind::AutoRadio, u"无", {115, 145, 24, 10}},
    {kNoId, Kind::Static, u"后缀", {161, 139, 17, 8}},
    {CAdvanceSetDlg::IDC_ALBUM_SUFFIX, Kind::Edit, nullptr, {185, 136, 58, 14}},
    {CAdvanceSetDlg::IDC_HELP_LINK, Kind::Link, u"<a>前后缀说明</a>", {7, 172, 60, 14}},
    {vk::IDOK, Kind::DefPushButton, u"确定", {147, 172, 50, 14}},
    {vk::IDCANCEL, Kind::PushButton, u"取消", {201, 172, 50, 14}},
};

const Template kTemplate{CAdvanceSetDlg::IDD, u"高级设置", {258, 193}, kControls};

// The naming texts are kept in fields of 64 bytes.
constexpr int kNamingFieldWidth = int(sizeof(AppSettings::fileNamePrefix));

// One length check of the OK handler: the member, its edit, the longest text in characters
// (0: no limit) and the message.
struct LengthCheck {
    // A pointer to member, so that one loop can check different texts of the dialog.
    QString CAdvanceSetDlg::*member;
    int editId;
    int maxCharacters;
    const char16_t *message;
};

// In this order; the first text refused is the only one reported. A text whose ANSI form would not
// fit its field is refused as well, with the same message, rather than cut. The album suffix has no
// character limit, only the field's.
const LengthCheck kLengthChecks[] = {
    {&CAdvanceSetDlg::fileNamePrefix, CAdvanceSetDlg::IDC_FILE_PREFIX, CAdvanceSetDlg::kMaxNamingText, u"文件名前缀太长"},
    {&CAdvanceSetDlg::fileNameSuffix, CAdvanceSetDlg::IDC_FILE_SUFFIX, CAdvanceSetDlg::kMaxNamingText, u"文件名后缀太长"},
    {&CAdvanceSetDlg::albumNamePrefix, CAdvanceSetDlg::IDC_ALBUM_PREFIX, CAdvanceSetDlg::kMaxNamingText, u"相册名前缀太长"},
    {&CAdvanceSetDlg::replaceFrom, CAdvanceSetDlg::IDC_REPLACE_FROM, CAdvanceSetDlg::kMaxNamingText, u"替换字符串太长"},
    {&CAdvanceSetDlg::replaceTo, CAdvanceSetDlg::IDC_REPLACE_TO, CAdvanceSetDlg::kMaxNamingText, u"替换字符串太长"},
    {&CAdvanceSetDlg::albumNameSuffix, CAdvanceSetDlg::IDC_ALBUM_SUFFIX, 0, u"相册名后缀太长"},
};

bool fitsNamingField(const QString &text)
{
    // Counts bytes after conversion, not characters, and the strict comparison leaves at least one
    // byte of the field free. With two-byte characters, 30 of them take 60 bytes and fit, while 32
    // take 64 and are refused.
    return vk::platform::wideToAnsi(text).size() < kNamingFieldWidth;
}

bool withinLimits(const QString &text, int maxCharacters)
{
    // A limit of 0 skips only the character count; the byte check still applies.
    return (maxCharacters == 0 || text.size() <= maxCharacters) && fitsNamingField(text);
}

// The eight members and their controls, for both directions of the exchange.
struct TextBinding {
    QString CAdvanceSetDlg::*member;
    int editId;
};
// Holds the texts only; the two radio indexes are exchanged separately in showMembers() and
// readMembers().
const TextBinding kTextBindings[] = {
    {&CAdvanceSetDlg::fileNamePrefix, CAdvanceSetDlg::IDC_FILE_PREFIX},
    {&CAdvanceSetDlg::fileNameSuffix, CAdvanceSetDlg::IDC_FILE_SUFFIX},
    {&CAdvanceSetDlg::replaceFrom, CAdvanceSetDlg::IDC_REPLACE_FROM},
    {&CAdvanceSetDlg::replaceTo, CAdvanceSetDlg::IDC_REPLACE_TO},
    {&CAdvanceSetDlg::albumNamePrefix, CAdvanceSetDlg::IDC_ALBUM_PREFIX},
    {&CAdvanceSetDlg::albumNameSuffix, CAdvanceSetDlg::IDC_ALBUM_SUFFIX},
};

} // namespace

CAdvanceSetDlg::CAdvanceSetDlg(QWidget *parent) : CGrayDialogEx(IDD, parent)
{
    // The edit and radio ids used by the other methods resolve only after this call, so nothing
    // may exchange data before it.
    m_controls = build(this, kTemplate);
    okButton = m_controls.get<CNormButton>(vk::IDOK);
    cancelButton = m_controls.get<CNormButton>(vk::IDCANCEL);
    // OK goes to OnOK() rather than straight to accept(), so that a text that is too long keeps
    // the dialog open.
    connect(okButton, &QPushButton::clicked, this, &CAdvanceSetDlg::OnOK);
    connect(cancelButton, &QPushButton::clicked, this, &CAdvanceSetDlg::reject);
    connect(m_controls.get<QLabel>(IDC_HELP_LINK), &QLabel::linkActivated, this, &CAdvanceSetDlg::OnHelpLink);
}

CAdvanceSetDlg::~CAdvanceSetDlg() = default;

void CAdvanceSetDlg::DoDataExchange(bool saveAndValidate)
{
    // True copies from the controls to the members, false the other way. No length is checked
    // here; that happens in OnOK().
    if (saveAndValidate)
        readMembers();
    else
        showMembers();
}

void CAdvanceSetDlg::showMembers()
{
    for (const TextBinding &binding : kTextBindings)
        m_controls.get<QLineEdit>(binding.editId)->setText(this->*binding.member);
    // An index that no button has, such as -1, leaves the whole group unchecked.
    setCheckedIndex(m_controls.radioGroup(IDC_FILE_BASE), fileNameBase);
    setCheckedIndex(m_controls.radioGroup(IDC_ALBUM_BASE), albumNameBase);
}

void CAdvanceSetDlg::readMembers()
{
    for (const TextBinding &binding : kTextBindings)
        this->*binding.member = m_controls.get<QLineEdit>(binding.editId)->text();
    // Gives -1 when no button of the group is checked, and that value would go into the record as
    // it is.
    fileNameBase = checkedIndex(m_controls.radioGroup(IDC_FILE_BASE));
    albumNameBase = checkedIndex(m_controls.radioGroup(IDC_ALBUM_BASE));
}

// Checks the members, not the edits, so readMembers() must have run just before. It stops at the
// first text refused, which gives the user one message at a time and puts the focus on the
// matching edit.
bool CAdvanceSetDlg::lengthsAccepted()
{
    for (const LengthCheck &check : kLengthChecks) {
        if (!withinLimits(this->*check.member, check.maxCharacters)) {
            refuseField(this, m_controls.widget(check.editId), QString::fromUtf16(check.message));
            return false;
        }
    }
    return true;
}

void CAdvanceSetDlg::OnOK()
{
    // The members take the new texts even if one is then refused. This does not touch the
    // settings, because showAdvancedSettings() copies the members back only when the dialog ends
    // with OK.
    readMembers();
    if (lengthsAccepted())
        EndDialog(vk::IDOK);
}

void CAdvanceSetDlg::OnHelpLink()
{
    CAdvanceSetDescDlg help(this);
    help.DoModal();
}

namespace gleanshot {

namespace {

// The record's naming fields and the dialog's members of the same names.
struct NamingField {
    // The array width is part of the pointer type, so a record field of another size does not
    // compile here. That keeps the single width used in fitsNamingField() valid for each entry.
    char (AppSettings::*field)[kNamingFieldWidth];
    QString CAdvanceSetDlg::*member;
};
const NamingField kNamingFields[] = {
    {&AppSettings::fileNamePrefix, &CAdvanceSetDlg::fileNamePrefix},
    {&AppSettings::fileNameSuffix, &CAdvanceSetDlg::fileNameSuffix},
    {&AppSettings::replaceFrom, &CAdvanceSetDlg::replaceFrom},
    {&AppSettings::replaceTo, &CAdvanceSetDlg::replaceTo},
    {&AppSettings::albumNamePrefix, &CAdvanceSetDlg::albumNamePrefix},
    {&AppSettings::albumNameSuffix, &CAdvanceSetDlg::albumNameSuffix},
};

} // namespace

bool showAdvancedSettings(SettingsStore &store, QWidget *owner)
{
    // A reference to the store's own record: assignments below change the settings directly, which
    // is why they wait for OK.
    AppSettings &record = store.settings();
    CAdvanceSetDlg dialog(owner);
    // The members have to be filled before the dialog runs, since showMembers() takes the initial
    // contents of the controls from them.
    for (const NamingField &naming : kNamingFields)
        dialog.*naming.member = settings_field::text(record.*naming.field);
    dialog.fileNameBase = record.fileNameBase;
    dialog.albumNameBase = record.albumNameBase;
    if (dialog.DoModal() != vk::IDOK)
        return false;

    // OnOK() has already established that these texts fit their fields in ANSI form.
    for (const NamingField &naming : kNamingFields)
        settings_field::store(record.*naming.field, dialog.*naming.member);
    record.fileNameBase = dialog.fileNameBase;
    record.albumNameBase = dialog.albumNameBase;
    // Saved once, after the texts and both indexes are in the record, so that the store is not
    // written with half of the changes.
    store.save();
    return true;
}

} // namespace gleanshot
