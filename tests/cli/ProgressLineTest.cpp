// The layout of the live progress line, from a table of run states.
#include "gleanshot/cli/ProgressLine.h"

#include <gtest/gtest.h>

namespace {

using gleanshot::cli::formatProgressLine;
using gleanshot::cli::ProgressState;

struct LineCase
{
    ProgressState state;
    int width;
    const char *expected;
};

TEST(ProgressLineTest, LayoutFollowsTheState)
{
    const LineCase cases[] = {
        // Nothing known yet: unknown rate and time.
        {{0, 200, 0, 0, 0, -1, -1}, 0, "0/200 items  0 pictures  -- B/s  --:-- left"},
        // Skipped and failed appear only when not 0.
        {{12, 200, 340, 3, 1, 1.2 * 1024 * 1024, 190000}, 0,
         "12/200 items  340 pictures, 3 skipped, 1 failed  1.2 MB/s  3:10 left"},
        {{5, 9, 40, 0, 2, 512, 7000}, 0, "5/9 items  40 pictures, 2 failed  512 B/s  0:07 left"},
        {{5, 9, 40, 6, 0, 3481.6, 59600}, 0, "5/9 items  40 pictures, 6 skipped  3.4 KB/s  1:00 left"},
        // An hour or more shows hours, minutes and seconds.
        {{1, 1000, 10, 0, 0, 0, 3723000}, 0, "1/1000 items  10 pictures  0 B/s  1:02:03 left"},
        {{9, 9, 90, 0, 0, 2048, 0}, 0, "9/9 items  90 pictures  2.0 KB/s  0:00 left"},
        // A narrow terminal cuts the line instead of wrapping it.
        {{12, 200, 340, 3, 1, 1.2 * 1024 * 1024, 190000}, 20, "12/200 items  340 pi"},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(formatProgressLine(c.state, c.width).toStdString(), std::string(c.expected));
}

} // namespace
