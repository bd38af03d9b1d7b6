// The code-page converter and the system language behind the charset conversion.
#include "LocaleEnvironment.h"
#include "PythonCodecs.h"

#include "veneerkit/platform/CodePage.h"
#include "veneerkit/platform/SystemLanguage.h"

#include <gtest/gtest.h>

using namespace vk::platform;
using charsettest::LocaleEnvironment;
using charsettest::pythonEncode;

namespace {

// Outside the Basic Multilingual Plane, so only GB18030 of the two Chinese pages can hold them.
const QString kBeyondGbk = QString::fromUtf8("宝贝😀𠀀");

} // namespace

// A refused page has no converter name, and both directions return false with their output
// emptied. Page 0, which Windows takes as the system's ANSI page, is refused here too.
TEST(CodePageTable, UnicodePagesAndPagesWithoutConverterAreRefused)
{
    for (quint32 refused : {1200u, 1201u, 12000u, 12001u, 57002u, 0u, 99999u}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(iconvNameForCodePage(refused), nullptr);
        // Filled beforehand, so the check below proves that a failed call clears the output
        // instead of leaving it alone.
        QString text = "left over";
        EXPECT_FALSE(multiByteToWide(refused, "abc", &text));
        EXPECT_TRUE(text.isEmpty());
        QByteArray bytes = "left over";
        EXPECT_FALSE(wideToMultiByte(refused, "abc", &bytes));
        EXPECT_TRUE(bytes.isEmpty());
    }
    for (quint32 known : {936u, 54936u, 950u, 932u, 20866u, 28591u, 65001u, 50220u, 37u}) {
        SCOPED_TRACE(known);
        EXPECT_NE(iconvNameForCodePage(known), nullptr);
    }
}

// The ANSI page is 54936 and not 936, so text beyond GBK survives: the two common characters take
// two bytes each and the two outside the basic plane four each, 12 bytes in all.
TEST(CodePageConversion, AnsiCodePageIsGb18030AndEveryCharacterRoundTrips)
{
    EXPECT_EQ(threadAnsiCodePage(), 54936u);
    const QByteArray bytes = wideToAnsi(kBeyondGbk);
    // Compared with Python as well, because a round trip alone would pass if both directions
    // shared the same mistake.
    EXPECT_EQ(bytes, pythonEncode(kBeyondGbk, "gb18030"));
    EXPECT_EQ(ansiToWide(bytes), kBeyondGbk);
}

// Page 50220 switches character sets with escape sequences, so its bytes match Python's only if
// the switches stand in the same places.
TEST(CodePageConversion, PagesConvertBothWaysAsPythonDoes)
{
    const struct {
        quint32 codePage;
        const char *pythonCodec;
        const char *utf8Text;
    } cases[] = {
        {936, "gbk", "淘宝 鎔 abc"},
        {50220, "iso2022_jp", "日本語 text"},   // a page with shift states
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        const QString text = QString::fromUtf8(c.utf8Text);
        QByteArray bytes;
        ASSERT_TRUE(wideToMultiByte(c.codePage, text, &bytes));
        EXPECT_EQ(bytes, pythonEncode(text, c.pythonCodec));
        QString back;
        ASSERT_TRUE(multiByteToWide(c.codePage, bytes, &back));
        EXPECT_EQ(back, text);
    }
}

// Losing characters is not a failure: the call returns true. The text is six UTF-16 units, and the
// result is four GBK bytes plus two question marks, not four.
TEST(CodePageConversion, Page936MarksWhatItCannotHold)
{
    // Each character outside GBK (a surrogate pair counts as one) becomes one '?'.
    QByteArray bytes;
    ASSERT_TRUE(wideToMultiByte(936, kBeyondGbk, &bytes));
    EXPECT_EQ(bytes, pythonEncode(QString::fromUtf8("宝贝"), "gbk") + "??");
}

// At this level a zero byte is ordinary data and the text goes on after it, whereas
// CharsetTransferUtil::toWide ends at the first one.
TEST(CodePageConversion, ZeroBytesAndLoneSurrogatesSurviveTheConverter)
{
    QString text;
    ASSERT_TRUE(multiByteToWide(65001, QByteArray("a\0b", 3), &text));
    EXPECT_EQ(text, QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));

    // A high surrogate without its partner is no character, so it is written as '?' and the x
    // after it is kept.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    QByteArray bytes;
    ASSERT_TRUE(wideToMultiByte(65001, lone, &bytes));
    EXPECT_EQ(bytes, "?x");
}

// The last two bytes begin a three-byte character. Together they give one U+FFFD, not one each,
// and the call still succeeds.
TEST(CodePageConversion, IncompleteSequenceAtTheEndBecomesOneReplacement)
{
    QString text;
    ASSERT_TRUE(multiByteToWide(65001, QByteArray("ok\xe4\xb8"), &text));
    EXPECT_EQ(text, QStringLiteral("ok") + QChar(0xFFFD));
}

// The first variable that is set and not empty decides, even when a later one names a Chinese
// locale: en_GB before zh_CN gives 1033. That is also the answer for other languages, for zh
// without a region and for no locale at all. An encoding or modifier such as @stroke is ignored.
TEST(SystemLanguage, LocaleVariablesGiveTheWindowsLanguageIdentifier)
{
    const struct {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        quint16 langId;
    } cases[] = {
        {"zh_CN.UTF-8", nullptr, nullptr, 2052},
        {nullptr, nullptr, "zh_SG.UTF-8", 4100},
        {nullptr, nullptr, "zh_TW.Big5", 1028},
        {nullptr, "zh_HK.UTF-8", nullptr, 3076},
        {nullptr, nullptr, "zh_CN@stroke", 2052},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", 1033},
        {"", nullptr, "zh_TW.UTF-8", 1028},
        {nullptr, nullptr, "zh", 1033},
        {nullptr, nullptr, "de_DE.UTF-8", 1033},
        {nullptr, nullptr, nullptr, 1033},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "-");
        const LocaleEnvironment environment(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(systemDefaultLangId(), c.langId);
    }
}
