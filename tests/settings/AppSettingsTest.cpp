// The record's byte layout and defaults, and the text fields' conversion and limits.
#include "gleanshot/core/AppSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

namespace {

QByteArray recordBytes(const AppSettings &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

void putInt(QByteArray &image, int offset, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

void putText(QByteArray &image, int offset, const char *text)
{
    image.replace(offset, int(std::strlen(text)), text);
}

} // namespace

// The default record, byte for byte: all zero except the four defaults at their offsets.
TEST(AppSettingsLayout, DefaultRecordMatchesTheFileImage)
{
    QByteArray expected(4440, '\0');
    putInt(expected, 0x0, 5);
    putText(expected, 0xFCC, "?2");
    putText(expected, 0x1050, "?3");
    putInt(expected, 0x1154, 10);

    EXPECT_EQ(recordBytes(AppSettings{}), expected);
}

// Every field lands at its offset: a record filled through the fields equals an image built by
// offsets alone.
TEST(AppSettingsLayout, EveryFieldLiesAtItsOffset)
{
    AppSettings record;
    record.threadCount = 0x01020304;
    record.displayMode = 1;
    std::strcpy(record.downloadDir, "D");
    for (int i = 0; i < AppSettings::kHistoryEntries; ++i) {
        record.downloadDirHistory[i][0] = char('a' + i);
        record.addressHistory[i][0] = char('A' + i);
    }
    std::strcpy(record.fileNamePrefix, "fp");
    std::strcpy(record.fileNameSuffix, "fs");
    record.fileNameBase = 3;
    std::strcpy(record.albumNamePrefix, "ap");
    std::strcpy(record.albumNameSuffix, "as");
    record.albumNameBase = 1;
    std::strcpy(record.replaceFrom, "rf");
    std::strcpy(record.replaceTo, "rt");
    record.timeoutSeconds = 300;

    QByteArray expected(4440, '\0');
    putInt(expected, 0, 0x01020304);
    putInt(expected, 4, 1);
    putText(expected, 8, "D");
    for (int i = 0; i < 5; ++i) {
        expected[264 + 256 * i] = char('a' + i);
        expected[1544 + 500 * i] = char('A' + i);
    }
    putText(expected, 4044, "fp");
    putText(expected, 4108, "fs");
    putInt(expected, 4172, 3);
    putText(expected, 4176, "ap");
    putText(expected, 4240, "as");
    putInt(expected, 4304, 1);
    putText(expected, 4308, "rf");
    putText(expected, 4372, "rt");
    putInt(expected, 4436, 300);

    EXPECT_EQ(recordBytes(record), expected);
}

TEST(SettingsField, TextIsStoredInTheAnsiCodePage)
{
    AppSettings record;
    gleanshot::settings_field::store(record.downloadDir, QStringLiteral("D:/下载"));
    // 下载 in GB18030 (a superset of GBK, code page 936).
    EXPECT_EQ(QByteArray(record.downloadDir), QByteArray("D:/\xCF\xC2\xD4\xD8"));
    EXPECT_EQ(gleanshot::settings_field::text(record.downloadDir), QStringLiteral("D:/下载"));
}

// A field without a terminator (a damaged file) ends at its width; the next field is not read.
TEST(SettingsField, UnterminatedFieldEndsAtItsWidth)
{
    AppSettings record;
    std::memset(record.fileNameSuffix, 'x', sizeof record.fileNameSuffix);
    // The field right after is an integer; make its bytes printable so a read past would show.
    record.fileNameBase = 0x41414141;

    EXPECT_EQ(gleanshot::settings_field::bytes(record.fileNameSuffix), QByteArray(64, 'x'));
    EXPECT_EQ(gleanshot::settings_field::text(record.fileNameSuffix), QString(64, QLatin1Char('x')));
}

struct FitCase
{
    const char *name;
    QString text;
    int expectedBytes; // stored length; the terminator always follows
    friend void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }
};

class SettingsFieldFit : public testing::TestWithParam<FitCase>
{
};

// A text longer than its field is cut at a character boundary and keeps the terminator; nothing
// past the field changes.
TEST_P(SettingsFieldFit, LongTextIsCutAtACharacterBoundary)
{
    const FitCase &c = GetParam();
    AppSettings record;
    gleanshot::settings_field::store(record.replaceFrom, c.text);

    const QByteArray stored = gleanshot::settings_field::bytes(record.replaceFrom);
    EXPECT_EQ(stored.size(), c.expectedBytes);
    EXPECT_EQ(record.replaceFrom[stored.size()], '\0');
    EXPECT_TRUE(c.text.startsWith(gleanshot::settings_field::text(record.replaceFrom)));
    EXPECT_EQ(record.replaceTo[0], '\0');
    EXPECT_EQ(recordBytes(record).mid(4372), recordBytes(AppSettings{}).mid(4372));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsFieldFit,
    testing::Values(FitCase{"AsciiExactly63", QString(63, QLatin1Char('a')), 63},
                    FitCase{"Ascii64", QString(64, QLatin1Char('a')), 63},
                    FitCase{"Ascii1000", QString(1000, QLatin1Char('a')), 63},
                    // two bytes each: 31 whole characters fit in 63 bytes
                    FitCase{"TwoByteCharacters", QString(40, QChar(0x4E2D)), 62},
                    // one byte, then two-byte characters: 1 + 31 * 2 = 63
                    FitCase{"OddStart", QStringLiteral("a") + QString(40, QChar(0x4E2D)), 63},
                    // U+1F600 takes four bytes and two UTF-16 units; 15 fit in 63 bytes
                    FitCase{"FourByteCharacters", QString::fromUcs4(U"😀").repeated(20), 60}),
    [](const testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });
