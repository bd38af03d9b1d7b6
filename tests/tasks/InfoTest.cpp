/*
 * Checks the record that describes a task: what the constructor stores, what the setters replace,
 * and how the number relates to its text. The number goes in as an integer but can be replaced as
 * text; the text is kept verbatim and the integer is read from its start. The parameterised cases
 * cover signs, leading blanks, missing digits and a value too large for 32 bits.
 */
#include "gleanshot/tasks/DefaultInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

TEST(DefaultInfo, KeepsTheValuesItWasBuiltWith)
{
    // The mark is not a constructor argument, so a new record has to start unmarked.
    const DefaultInfo info("item", 42, 7, true, 1234, true);
    EXPECT_EQ(info.getName(), QByteArray("item"));
    EXPECT_EQ(info.getNumberText(), QByteArray("42"));
    EXPECT_EQ(info.getNumber(), 42);
    EXPECT_EQ(info.getValue(), 7);
    EXPECT_TRUE(info.getFlag());
    EXPECT_EQ(info.getThreadId(), 1234);
    EXPECT_TRUE(info.isThreadPaused());
    EXPECT_FALSE(info.isThreadMarked());
}

TEST(DefaultInfo, NegativeNumberIsKeptAsDecimalText)
{
    const DefaultInfo info("", -17, 0, false, 0, false);
    EXPECT_EQ(info.getNumberText(), QByteArray("-17"));
    EXPECT_EQ(info.getNumber(), -17);
}

TEST(DefaultInfo, SettersReplaceTheFields)
{
    std::unique_ptr<IInfo> info = std::make_unique<DefaultInfo>("old", 0, 0, false, 0, false);
    info->setName("new name");
    info->setThreadId(99);
    info->setThreadPaused(true);
    info->setThreadMarked(true);
    EXPECT_EQ(info->getName(), QByteArray("new name"));
    EXPECT_EQ(info->getThreadId(), 99);
    EXPECT_TRUE(info->isThreadPaused());
    EXPECT_TRUE(info->isThreadMarked());
}

struct NumberTextCase {
    const char *text;
    qint32 number;
};

// Names the case in test listings (the default would print the text's address).
void PrintTo(const NumberTextCase &c, std::ostream *out)
{
    *out << '[';
    // A tab is spelled out so that it stays visible in the listing: the tab case prints as
    // [\t-30x] to -30.
    for (const char *p = c.text; *p; ++p)
        *out << (*p == '\t' ? "\\t" : std::string(1, *p));
    *out << "] to " << c.number;
}

class DefaultInfoNumberText : public testing::TestWithParam<NumberTextCase> {};

TEST_P(DefaultInfoNumberText, GetNumberReadsTheLeadingDigits)
{
    // The record starts at 5, so an expected 0 for "" or "abc" must come from the new text and not
    // from a number left over.
    DefaultInfo info("", 5, 0, false, 0, false);
    info.setNumberText(GetParam().text);
    EXPECT_EQ(info.getNumberText(), QByteArray(GetParam().text));
    EXPECT_EQ(info.getNumber(), GetParam().number);
}

// Reading stops at the first character that cannot continue the number, so "1 2" gives 1. A value
// beyond the range is clamped: 99999999999 becomes 2147483647.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultInfoNumberText,
                         testing::Values(NumberTextCase{"12abc", 12}, NumberTextCase{"", 0},
                                         NumberTextCase{"abc", 0}, NumberTextCase{"  +8", 8},
                                         NumberTextCase{"\t-30x", -30}, NumberTextCase{"-", 0},
                                         NumberTextCase{"1 2", 1},
                                         NumberTextCase{"2147483647", 2147483647},
                                         NumberTextCase{"-2147483648", -2147483647 - 1},
                                         NumberTextCase{"99999999999", 2147483647}));

} // namespace
