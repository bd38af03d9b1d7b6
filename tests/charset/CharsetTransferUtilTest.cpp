// Charset names to code pages, and page bytes to text, checked against Python's codecs.
#include "LocaleEnvironment.h"
#include "PythonCodecs.h"

#include "gleanshot/http/CharsetTransferUtil.h"

#include <gtest/gtest.h>

#include <string>

using charsettest::pythonDecode;
using charsettest::pythonEncode;
using charsettest::LocaleEnvironment;


// Looks each name up in several spellings. Where related pages could compete for a name, the table
// fixes the winner: gb2312 gives 936, while 20936 is reached only by x-cp20936, and iso-2022-jp
// gives 50220, while csISO2022JP gives 50221.
TEST(CharsetCodePage, NamesGiveTheCodePageOfTheirFirstRowIgnoringCase)
{
    const struct {
        const char *name;
        quint32 codePage;
    } cases[] = {
        {"GBK", 936},           {"gbk", 936},           {"gBk", 936},
        {"GB2312", 936},        {"gb2312", 936},        {"big5", 950},
        {"BIG5", 950},          {"shift_jis", 932},     {"x-cp20936", 20936},
        {"EUC-CN", 51936},      {"hz-gb-2312", 52936},  {"gb18030", 54936},
        {"euc-jp", 20932},      {"EUC-JP", 20932},      {"Euc-Jp", 20932},
        {"iso-2022-jp", 50220}, {"ISO-2022-JP", 50220}, {"csISO2022JP", 50221},
        {"IBM037", 37},         {"utf-8", 65001},       {"UTF-8", 65001},
        {"koi8-r", 20866},      {"KOI8-U", 21866},      {"UTF-16", 1200},
        {"unicodeFFFE", 1201},  {"utf-32", 12000},      {"UTF-32BE", 12001},
        {"windows-1252", 1252}, {"iso-8859-8-i", 38598}, {"utf-7", 65000},
        {"x-iscii-pa", 57011},  {"ks_c_5601-1987", 949}, {"Johab", 1361},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharsetTransferUtil::getCodePage(QString::fromLatin1(c.name)), c.codePage);
    }
}

// The whole string has to match a known name: nothing is trimmed, unquoted or cut at a semicolon,
// so "gbk;" gives 65001 and not 936. A caller holding a raw header value must strip it first. The
// "utf8" row gives 65001 whether the name is known or not.
TEST(CharsetCodePage, UnknownOrDecoratedNamesReadAsUtf8)
{
    for (const char *name : {"gbk;", "\"gbk\"", " gbk", "gb2312; q=1", "latin-1", "x-unknown",
                             "utf8", "'big5'", "GB 2312"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CharsetTransferUtil::getCodePage(QString::fromLatin1(name)), 65001u);
    }
}

// An empty name gives 936 for a mainland Chinese locale and 65001 otherwise. Only the language and
// region count: zh_CN.GB18030 still gives 936, not 54936.
TEST(CharsetCodePage, EmptyNameFollowsTheSystemLanguage)
{
    const struct {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        quint32 codePage;
    } cases[] = {
        {"zh_CN.UTF-8", nullptr, nullptr, 936},
        {nullptr, "zh_CN.GB18030", "en_US.UTF-8", 936},
        {nullptr, nullptr, "zh_CN", 936},
        {"", "", "zh_CN.UTF-8", 936},           // empty variables count as unset
        {"en_US.UTF-8", nullptr, "zh_CN.UTF-8", 65001}, // LC_ALL decides first
        {nullptr, nullptr, "zh_SG.UTF-8", 65001},       // Singapore is not the PRC
        {nullptr, nullptr, "zh_TW.UTF-8", 65001},
        {nullptr, nullptr, "C.UTF-8", 65001},
        {nullptr, nullptr, nullptr, 65001},
    };
    for (const auto &c : cases) {
        // A std::string must not be built from a null pointer, so unset variables are shown as a
        // dash.
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.lcMessages ? c.lcMessages : "-")
                     + " / " + (c.lang ? c.lang : "-"));
        // A named object lives until the end of the loop body and so spans the lookup below; an
        // unnamed temporary would be destroyed before it.
        const LocaleEnvironment environment(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(CharsetTransferUtil::getCodePage(QString()), c.codePage);
    }
}

// Python encodes each sample and toWide must give back the text it started from, so no encoded
// bytes need to be written out here. The gb2312 row is decoded with page 936, whose character set
// includes that of GB2312.
TEST(CharsetToWide, TextMatchesPythonsCodecs)
{
    const struct {
        const char *charset;
        const char *pythonCodec;
        const char *utf8Text;
    } cases[] = {
        {"gb2312", "gb2312", "淘宝店铺的宝贝图片, price 12.5元"},
        {"GBK", "gbk", "鎔鍊 乂 — 繁體字也在GBK裡"},
        {"big5", "big5", "繁體中文網頁：台灣商品"},
        {"shift_jis", "shift_jis", "日本語のテキスト ｶﾀｶﾅ ABC"},
        {"koi8-r", "koi8_r", "Привет, мир!"},
        {"utf-8", "utf-8", "汉字 ✓ 😀 𠀀 ä"},
        {"GB18030", "gb18030", "汉字 😀 𠀀 ä €"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.charset);
        const QString text = QString::fromUtf8(c.utf8Text);
        const QByteArray bytes = pythonEncode(text, c.pythonCodec);
        // No sample is empty, so empty bytes mean that the Python side delivered nothing; stopping
        // here keeps that apart from a wrong conversion.
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(CharsetTransferUtil::toWide(bytes, QString::fromLatin1(c.charset)), text);
    }
}

// Bad bytes neither stop the conversion nor swallow valid text after them. In the second row 0xC3
// announces a two-byte character but "(" cannot continue it, so one U+FFFD is followed by "(x".
TEST(CharsetToWide, InvalidBytesBecomeReplacementCharactersAsInPython)
{
    const struct {
        const char *charset;
        const char *pythonCodec;
        // Some literals in this column are split because a hex escape takes in every hex digit
        // after it: "\xffb" would be read as one oversized escape instead of 0xFF and the letter
        // b.
        QByteArray bytes;
    } cases[] = {
        {"utf-8", "utf-8", QByteArray("a\xff" "b\xfe" "c")},
        {"utf-8", "utf-8", QByteArray("\xc3(x")},
        {"gbk", "gbk", QByteArray("a\x81 b")},
        {"big5", "big5", QByteArray("a\x81" "b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString expected = pythonDecode(c.bytes, c.pythonCodec);
        // Makes sure the row really holds invalid bytes; if Python decoded them cleanly, the
        // comparison would say nothing about replacement.
        ASSERT_TRUE(expected.contains(QChar(0xFFFD)));
        EXPECT_EQ(CharsetTransferUtil::toWide(c.bytes, QString::fromLatin1(c.charset)), expected);
    }
}

TEST(CharsetToWide, TextEndsAtTheFirstZeroByte)
{
    // The length is given because a QByteArray built from the bare literal would itself stop at
    // the zero, leaving toWide nothing to cut.
    const QByteArray withZero("ab\0cd", 5);
    EXPECT_EQ(CharsetTransferUtil::toWide(withZero, "utf-8"), "ab");
    EXPECT_EQ(CharsetTransferUtil::toWide(QByteArray("\0x", 2), "gbk"), "");
    EXPECT_EQ(CharsetTransferUtil::toWide(QByteArray(), "utf-8"), "");
    // The tail is the zero plus the three UTF-8 bytes of one character. They are not meant as GBK
    // text, and nothing of them may show up in the result.
    const QByteArray chinese = pythonEncode(QString::fromUtf8("中文"), "gbk") + QByteArray("\0尾", 4);
    EXPECT_EQ(CharsetTransferUtil::toWide(chinese, "gb2312"), QString::fromUtf8("中文"));
}

// These names are known, UTF-16 for instance giving page 1200, so the UTF-8 fallback for unknown
// names does not apply and the text comes back empty.
TEST(CharsetToWide, RefusedCodePagesGiveEmptyText)
{
    // UTF-16 and UTF-32 pages are refused for byte input; an ISCII page has no converter here.
    const QByteArray utf16("a\0b\0", 4);
    for (const char *charset : {"UTF-16", "unicodeFFFE", "utf-32", "utf-32BE", "x-iscii-de"}) {
        SCOPED_TRACE(charset);
        EXPECT_EQ(CharsetTransferUtil::toWide(utf16, QString::fromLatin1(charset)), "");
        // Plain ASCII shows that the refusal depends on the page and not on the bytes: a fallback
        // to UTF-8 would return "plain".
        EXPECT_EQ(CharsetTransferUtil::toWide("plain", QString::fromLatin1(charset)), "");
    }
}
