// The ANSI code page (GB18030) on this platform: 24 private-use code points have no code of their
// own any more and are written as '?'; their neighbours and the rest of the page round-trip.
#include "veneerkit/platform/CodePage.h"

#include <gtest/gtest.h>

using vk::platform::multiByteToWide;
using vk::platform::wideToMultiByte;

TEST(Gb18030PrivateUse, TheTwentyFourUnconvertibleCodePointsBecomeQuestionMarks)
{
    const char16_t unconvertible[] = {
        0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794, 0xE795, 0xE796, 0xE816, 0xE817,
        0xE818, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE831, 0xE832, 0xE83B, 0xE843, 0xE854, 0xE855, 0xE864,
    };
    for (const char16_t unit : unconvertible) {
        SCOPED_TRACE(int(unit));
        QByteArray written;
        ASSERT_TRUE(wideToMultiByte(54936, QString(QChar(unit)), &written));
        EXPECT_EQ(written, "?");
    }
}

TEST(Gb18030PrivateUse, NeighboursOfTheUnconvertibleRangeRoundTrip)
{
    for (const char16_t unit : {char16_t(0xE000), char16_t(0xE78C), char16_t(0xE797), char16_t(0xE815),
                                char16_t(0xE819), char16_t(0xE865), char16_t(0xF8FF)}) {
        SCOPED_TRACE(int(unit));
        const QString text = QString(QChar(unit));
        QByteArray written;
        ASSERT_TRUE(wideToMultiByte(54936, text, &written));
        QString readBack;
        ASSERT_TRUE(multiByteToWide(54936, written, &readBack));
        EXPECT_EQ(readBack, text);
    }
}
