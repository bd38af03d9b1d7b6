// Conversions on several threads at once, and conversions one after another on one thread: each
// call starts from a clean converter, whatever the call before it left behind.
#include "PythonCodecs.h"

#include "veneerkit/platform/CodePage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vk::platform;
using charsettest::pythonEncode;

namespace {

struct Sample {
    quint32 codePage;
    const char *pythonCodec;
    const char *utf8Text;
    QString text;
    QByteArray bytes;
};

std::vector<Sample> samples()
{
    std::vector<Sample> all = {
        {54936, "gb18030", "宝贝 😀 abc", {}, {}},
        {936, "gbk", "连衣裙 128元", {}, {}},
        {950, "big5", "繁體中文", {}, {}},
        {50220, "iso2022_jp", "日本語 text", {}, {}},
        {65000, "utf-7", "a+b 汉字", {}, {}},
        {20866, "koi8_r", "Привет", {}, {}},
        {65001, "utf-8", "汉字 ✓", {}, {}},
    };
    for (Sample &sample : all) {
        sample.text = QString::fromUtf8(sample.utf8Text);
        sample.bytes = pythonEncode(sample.text, sample.pythonCodec);
    }
    return all;
}

// Converts every sample both ways `rounds` times; returns the number of wrong results.
int convertRepeatedly(const std::vector<Sample> &all, int rounds)
{
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const Sample &sample : all) {
            QString text;
            QByteArray bytes;
            if (!multiByteToWide(sample.codePage, sample.bytes, &text) || text != sample.text)
                ++wrong;
            if (!wideToMultiByte(sample.codePage, sample.text, &bytes) || bytes != sample.bytes)
                ++wrong;
        }
    }
    return wrong;
}

TEST(CodePageThreads, ThreadsConvertingAtOnceEachGetTheirOwnResults)
{
    const std::vector<Sample> all = samples();
    // Several waves of threads that start, convert and end, so converters are opened and released
    // again and again while other threads are converting; this thread converts nothing meanwhile.
    // Each thread counts into a slot of its own: no shared counter orders the threads.
    for (int wave = 0; wave < 4; ++wave) {
        SCOPED_TRACE(wave);
        std::vector<int> wrong(6, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i)
            threads.emplace_back([&all, &wrong, i] { wrong[i] = convertRepeatedly(all, 10 + 10 * i); });
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_EQ(wrong, std::vector<int>(6, 0));
    }
}

TEST(CodePageThreads, ShiftStateOfOneCallDoesNotLeakIntoTheNext)
{
    // JIS X 0208 text whose escape back to ASCII is missing: the decoder stays shifted at the end.
    const QByteArray unterminated = "\x1b$BF|K\\";
    QString text;
    ASSERT_TRUE(multiByteToWide(50220, unterminated, &text));
    EXPECT_EQ(text, QString::fromUtf8("日本"));
    ASSERT_TRUE(multiByteToWide(50220, "abc", &text));
    EXPECT_EQ(text, "abc");

    // UTF-7 text that ends inside a base64 run.
    ASSERT_TRUE(multiByteToWide(65000, "+bElbVw", &text));
    ASSERT_TRUE(multiByteToWide(65000, "AB", &text));
    EXPECT_EQ(text, "AB");

    // An encoder that shifted into JIS X 0208 for the last character starts in ASCII next time.
    QByteArray bytes;
    ASSERT_TRUE(wideToMultiByte(50220, QString::fromUtf8("日本"), &bytes));
    EXPECT_EQ(bytes, pythonEncode(QString::fromUtf8("日本"), "iso2022_jp"));
    ASSERT_TRUE(wideToMultiByte(50220, "abc", &bytes));
    EXPECT_EQ(bytes, "abc");
}

} // namespace
