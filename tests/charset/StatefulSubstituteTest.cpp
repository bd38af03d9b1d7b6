// Text to bytes on pages with shift states: the '?' for a character the page cannot hold stands
// in the initial shift state, so it reads back as '?' and the next character is not corrupted.
#include "PythonCodecs.h"

#include "veneerkit/platform/CodePage.h"

#include <gtest/gtest.h>

using vk::platform::multiByteToWide;
using vk::platform::wideToMultiByte;

namespace {

struct StatefulCase {
    quint32 codePage;
    QString text;          // holds one character the page cannot hold, inside a shifted run
    QString substituted;   // the same text with '?' in its place
};

std::vector<StatefulCase> statefulCases()
{
    return {
        {50220, QString::fromUtf8("日本é語"), QString::fromUtf8("日本?語")},           // ISO-2022-JP
        {50225, QString::fromUtf8("한é국"), QString::fromUtf8("한?국")},               // ISO-2022-KR
        {65000, QString::fromUtf8("日") + QChar(0xD800) + QString::fromUtf8("本"),        // UTF-7, a lone
         QString::fromUtf8("日?本")},                                                    // surrogate
        {65000, QString::fromUtf8("ab日") + QChar(0xDC00), QString::fromUtf8("ab日?")},
    };
}

} // namespace

TEST(StatefulSubstitute, UnconvertibleCharacterReadsBackAsQuestionMarkAndSparesItsNeighbours)
{
    for (const StatefulCase &c : statefulCases()) {
        SCOPED_TRACE(c.codePage);
        QByteArray written;
        ASSERT_TRUE(wideToMultiByte(c.codePage, c.text, &written));
        QString readBack;
        ASSERT_TRUE(multiByteToWide(c.codePage, written, &readBack));
        EXPECT_EQ(readBack, c.substituted) << written.toHex(' ').constData();
    }
}

TEST(StatefulSubstitute, Iso2022JpWritesTheSubstituteAsAnAsciiQuestionMark)
{
    QByteArray written;
    ASSERT_TRUE(wideToMultiByte(50220, QString::fromUtf8("日本é語"), &written));
    // ESC $ B "F|K\" ESC ( B "?" ESC $ B "8l" ESC ( B
    EXPECT_EQ(written, charsettest::pythonEncode(QString::fromUtf8("日本?語"), "iso2022_jp"));
    EXPECT_EQ(written, QByteArray("\x1b$BF|K\\\x1b(B?\x1b$B8l\x1b(B"));
}

TEST(StatefulSubstitute, StatelessPagesKeepTheirPlainSubstitute)
{
    QByteArray written;
    ASSERT_TRUE(wideToMultiByte(936, QString::fromUtf8("宝😀贝"), &written));
    EXPECT_EQ(written, QByteArray("\xb1\xa6?\xb1\xb4"));
}
