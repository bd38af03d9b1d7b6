// The advanced settings dialog run by showAdvancedSettings: its length checks and their order, the
// record's naming fields in and out, and the help dialog opened over it.
#include "DialogTestSupport.h"
#include "ModalScript.h"

#include "gleanshot/app/AdvanceSetDescDlg.h"
#include "gleanshot/app/AdvanceSetDlg.h"

#include "veneerkit/platform/CodePage.h"

#include <QLabel>
#include <QRadioButton>

namespace {

// The controls are addressed by number. The focus check below relies on the objectName of a
// control being that number in decimal.
constexpr int kFilePrefix = 1049, kFileSuffix = 1050, kReplaceFrom = 1052, kReplaceTo = 1053;
constexpr int kAlbumPrefix = 1054, kAlbumSuffix = 1055, kLink = 1057, kOk = 1, kCancel = 2;

// One byte for each character, so here the character count and the byte count are the same.
QString ascii(int length) { return QString(length, QLatin1Char('x')); }
// A character that takes four bytes in GB18030 (Thai KO KAI, outside GBK).
QString fourByte(int length) { return QString(length, QChar(0x0E01)); }

// ---- One text, one OK ----

struct LengthCase {
    const char *name;
    int field;
    QString text;
    const char *message;   // nullptr: accepted
};
// GoogleTest finds this overload by its name and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.name; }

class AdvancedLength : public ::testing::TestWithParam<LengthCase> {};

// Types one text and presses OK. An accepted text closes the dialog and writes the file; a refused
// one brings a message, puts the focus on the field and leaves the dialog open until the script
// cancels it.
TEST_P(AdvancedLength, ThirtyCharactersPassThirtyOneAreRefused)
{
    const LengthCase &c = GetParam();
    StoreInHome s;
    QString focused;
    ModalScript script;
    script.on<CAdvanceSetDlg>([&](CAdvanceSetDlg *dialog) {
        type(dialog, c.field, c.text);
        click(dialog, kOk);
    });
    // The extra steps are queued only when a refusal is expected, because an accepted text closes
    // the dialog and nothing would be left for them to act on.
    if (c.message) {
        script.acknowledgeMessage().on<CAdvanceSetDlg>([&](CAdvanceSetDlg *dialog) {
            // Read after the message is gone and before Cancel. If nothing has the focus the name
            // stays empty and the comparison below fails instead of dereferencing null.
            focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            click(dialog, kCancel);
        });
    }
    const bool ok = script.run([&] { return int(gleanshot::showAdvancedSettings(s.store)); });
    if (!c.message) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(script.messages().isEmpty());
        EXPECT_TRUE(s.fileWritten());
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(script.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("Glimmerdrop")});
    // Both replacement fields share one message text, so only the focus tells which of them was
    // refused.
    EXPECT_EQ(focused, QString::number(c.field));
    EXPECT_FALSE(s.fileWritten());
    // The record in memory must also be untouched, not just the file: the checks have to pass
    // before anything is stored.
    EXPECT_EQ(recordBytesOf(s.store), RecordBytes().bytes());
}

// Two limits are covered: 30 characters, and the 64-byte field, which leaves 63 bytes before its
// closing zero. Fifteen four-byte characters take 60 bytes and pass, while sixteen take 64 and are
// refused although they are far below 30 characters. Thirty Chinese characters at two bytes each
// make 60 and pass; 32 make 64 and are refused for the album suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, AdvancedLength,
    ::testing::Values(
        LengthCase{"FilePrefix30", kFilePrefix, ascii(30), nullptr},
        LengthCase{"FilePrefix31", kFilePrefix, ascii(31), "文件名前缀太长"},
        LengthCase{"FileSuffix30", kFileSuffix, ascii(30), nullptr},
        LengthCase{"FileSuffix31", kFileSuffix, ascii(31), "文件名后缀太长"},
        LengthCase{"AlbumPrefix30", kAlbumPrefix, ascii(30), nullptr},
        LengthCase{"AlbumPrefix31", kAlbumPrefix, ascii(31), "相册名前缀太长"},
        LengthCase{"ReplaceFrom30", kReplaceFrom, ascii(30), nullptr},
        LengthCase{"ReplaceFrom31", kReplaceFrom, ascii(31), "替换字符串太长"},
        LengthCase{"ReplaceTo30", kReplaceTo, ascii(30), nullptr},
        LengthCase{"ReplaceTo31", kReplaceTo, ascii(31), "替换字符串太长"},
        LengthCase{"Chinese30", kFilePrefix, QString(30, QChar(0x56FE)), nullptr},
        // Thirty characters whose ANSI form would not fit the 64-byte field.
        LengthCase{"FourByte15Is60Bytes", kFilePrefix, fourByte(15), nullptr},
        LengthCase{"FourByte16Is64Bytes", kFilePrefix, fourByte(16), "文件名前缀太长"},
        LengthCase{"FourByte30OnReplaceTo", kReplaceTo, fourByte(30), "替换字符串太长"},
        // The album suffix has no character limit, only the field's 63 bytes.
        LengthCase{"AlbumSuffix63Bytes", kAlbumSuffix, ascii(63), nullptr},
        LengthCase{"AlbumSuffix64Bytes", kAlbumSuffix, ascii(64), "相册名后缀太长"},
        LengthCase{"AlbumSuffixChinese32", kAlbumSuffix, QString(32, QChar(0x56FE)), "相册名后缀太长"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every text too long: each OK reports the first one left in the fixed order; mending it moves
// the message on to the next.
TEST(AdvancedSettings, MessagesComeInTheirOrderOnePerOk)
{
    StoreInHome s;
    // The order in which the checks report. The album prefix comes before the two replacement
    // texts, and the album suffix is last.
    const int order[] = {kFilePrefix, kFileSuffix, kAlbumPrefix, kReplaceFrom, kReplaceTo, kAlbumSuffix};
    ModalScript script;
    script.on<CAdvanceSetDlg>([](CAdvanceSetDlg *dialog) {
        // The fields are filled in another order than they are reported in, so the messages cannot
        // simply be following the order of editing.
        for (int field : {kFilePrefix, kFileSuffix, kReplaceFrom, kReplaceTo, kAlbumPrefix})
            type(dialog, field, ascii(31));
        // 31 characters would be accepted here, so this field needs 64 bytes to be refused.
        type(dialog, kAlbumSuffix, ascii(64));
        click(dialog, kOk);
    });
    // Each round closes one message, mends just the field it should be about and presses OK again.
    // Mending a field out of order would bring the same message back; after the sixth the dialog
    // accepts.
    for (int field : order) {
        script.acknowledgeMessage().on<CAdvanceSetDlg>([field](CAdvanceSetDlg *dialog) {
            type(dialog, field, QStringLiteral("ok"));
            click(dialog, kOk);
        });
    }
    EXPECT_TRUE(script.run([&] { return int(gleanshot::showAdvancedSettings(s.store)); }));
    EXPECT_EQ(script.messages(),
              (QStringList{QStringLiteral("文件名前缀太长"), QStringLiteral("文件名后缀太长"), QStringLiteral("相册名前缀太长"),
                           QStringLiteral("替换字符串太长"), QStringLiteral("替换字符串太长"), QStringLiteral("相册名后缀太长")}));
}

// One OK stops at the first text that is too long. The script cancels without mending the suffix,
// so the album prefix is never reported.
TEST(AdvancedSettings, SuffixAndAlbumPrefixBothTooLongShowOnlyTheSuffix)
{
    StoreInHome s;
    ModalScript script;
    script
        .on<CAdvanceSetDlg>([](CAdvanceSetDlg *dialog) {
            type(dialog, kFileSuffix, ascii(31));
            type(dialog, kAlbumPrefix, ascii(31));
            click(dialog, kOk);
        })
        .acknowledgeMessage()
        .on<CAdvanceSetDlg>([](CAdvanceSetDlg *dialog) { click(dialog, kCancel); });
    script.run([&] { return int(gleanshot::showAdvancedSettings(s.store)); });
    EXPECT_EQ(script.messages(), QStringList{QStringLiteral("文件名后缀太长")});
}

// ---- The record in and out ----

TEST(AdvancedSettings, ShowsTheRecordAndStoresEveryFieldOnOk)
{
    StoreInHome s;
    AppSettings &record = s.store.settings();
    gleanshot::settings_field::store(record.fileNameSuffix, QStringLiteral("_图"));
    // File base 2 should show as button 1009 checked and album base 1 as button 1010.
    record.fileNameBase = 2;
    record.albumNameBase = 1;
    QStringList shown;
    bool hostChecked = false, noneChecked = false;
    ModalScript script;
    script.on<CAdvanceSetDlg>([&](CAdvanceSetDlg *dialog) {
        // The texts are read before anything is typed. Only the suffix was set above, so "?2" and
        // "?3" are the prefixes the record started with.
        for (int field : {kFilePrefix, kFileSuffix, kAlbumPrefix})
            shown.append(textOf(dialog, field));
        hostChecked = control<QRadioButton>(dialog, 1009)->isChecked();
        noneChecked = control<QRadioButton>(dialog, 1010)->isChecked();
        type(dialog, kFilePrefix, QStringLiteral("p?2_"));
        type(dialog, kFileSuffix, QStringLiteral("_s"));
        type(dialog, kReplaceFrom, QStringLiteral("旧"));
        type(dialog, kReplaceTo, QStringLiteral("新"));
        type(dialog, kAlbumPrefix, QStringLiteral("?9_"));
        type(dialog, kAlbumSuffix, QStringLiteral("_相册"));
        // After OK this button is stored as file base 3, and the album button below it as album
        // base 0.
        control<QRadioButton>(dialog, 1011)->click();   // "原文件名"
        control<QRadioButton>(dialog, 1056)->click();   // album "描述"
        click(dialog, kOk);
    });
    ASSERT_TRUE(script.run([&] { return int(gleanshot::showAdvancedSettings(s.store)); }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("?2"), QStringLiteral("_图"), QStringLiteral("?3")}));
    EXPECT_TRUE(hostChecked);
    EXPECT_TRUE(noneChecked);

    using namespace record_at;
    // Turns the UTF-8 literals into the ANSI bytes the record holds. Plain ASCII texts are the
    // same in both and are passed as they are.
    auto gb = [](const char *utf8) { return vk::platform::wideToAnsi(QString::fromUtf8(utf8)); };
    // The whole file is compared with a starting record that has just these eight fields replaced,
    // so a stray change to any other byte fails as well.
    EXPECT_EQ(s.fileBytes(), RecordBytes()
                                 .putText(fileNamePrefix, namingWidth, "p?2_")
                                 .putText(fileNameSuffix, namingWidth, "_s")
                                 .putInt(fileNameBase, 3)
                                 .putText(albumNamePrefix, namingWidth, "?9_")
                                 .putText(albumNameSuffix, namingWidth, gb("_相册"))
                                 .putInt(albumNameBase, 0)
                                 .putText(replaceFrom, namingWidth, gb("旧"))
                                 .putText(replaceTo, namingWidth, gb("新"))
                                 .bytes());
    // The Chinese texts are GB18030 in the file: "旧" is 0xBE 0xC9.
    EXPECT_EQ(s.fileBytes().mid(replaceFrom, 3), QByteArray("\xBE\xC9\0", 3));
}

TEST(AdvancedSettings, CancelStoresNothing)
{
    StoreInHome s;
    ModalScript script;
    // Changes a text and a radio button, so that both kinds of control are shown to have no effect
    // without OK.
    script.on<CAdvanceSetDlg>([](CAdvanceSetDlg *dialog) {
        type(dialog, kFilePrefix, QStringLiteral("changed"));
        control<QRadioButton>(dialog, 1008)->click();
        click(dialog, kCancel);
    });
    EXPECT_FALSE(script.run([&] { return int(gleanshot::showAdvancedSettings(s.store)); }));
    EXPECT_FALSE(s.fileWritten());
    EXPECT_EQ(recordBytesOf(s.store), RecordBytes().bytes());
}

// ---- The help dialog ----

TEST(AdvancedSettings, TheHelpLinkOpensTheHelpOverTheDialogAndItsEditsSurvive)
{
    StoreInHome s;
    QString helpTitle;
    QString helpParent;
    QString prefixAfterHelp;
    ModalScript script;
    // The three steps follow the windows as they come up: the settings dialog, the help above it,
    // and the settings dialog again once the help is closed.
    script
        .on<CAdvanceSetDlg>([](CAdvanceSetDlg *dialog) {
            type(dialog, kFilePrefix, QStringLiteral("typed_"));
            control<QRadioButton>(dialog, 1008)->click();
            // Emits the label's signal directly, which stands for a click on the link without
            // needing its position on screen.
            emit control<QLabel>(dialog, kLink)->linkActivated(QStringLiteral("0"));
        })
        .on<CAdvanceSetDescDlg>([&](CAdvanceSetDescDlg *help) {
            helpTitle = help->windowTitle();
            // Without a parent the name stays empty, so the check below fails cleanly. The parent
            // has to be the settings dialog for the help to open over it.
            helpParent = help->parentWidget() ? QLatin1String(help->parentWidget()->metaObject()->className()) : QString();
            click(help, kOk);
        })
        .on<CAdvanceSetDlg>([&](CAdvanceSetDlg *dialog) {
            // Read only after the help has closed, which shows that opening it did not reload the
            // controls from the record.
            prefixAfterHelp = textOf(dialog, kFilePrefix);
            click(dialog, kOk);
        });
    ASSERT_TRUE(script.run([&] { return int(gleanshot::showAdvancedSettings(s.store)); }));
    EXPECT_EQ(helpTitle, QStringLiteral("前后缀说明"));
    EXPECT_EQ(helpParent, QStringLiteral("CAdvanceSetDlg"));
    EXPECT_EQ(prefixAfterHelp, QStringLiteral("typed_"));
    EXPECT_EQ(gleanshot::settings_field::text(s.store.settings().fileNamePrefix), QStringLiteral("typed_"));
    // Button 1008 was clicked before the help was opened; its value 1 reaching the record shows
    // that the choice survived along with the text.
    EXPECT_EQ(s.store.settings().fileNameBase, 1);
}

} // namespace
