// The page grab's scan on big pages and on pages whose markers lie far from their tags: every
// marker is searched from the tag on as before, and a page of a million tags is read whole.
#include "gleanshot/harvest/PageGrab.h"

#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("http://h/");

struct ScanCase
{
    const char *page;
    QStringList expected;
};

} // namespace

TEST(PageGrabScale, MarkersFarFromTheirTagsAreFoundWhereTheRestOfThePageHasThem)
{
    const ScanCase cases[] = {
        // a lazy address before the tag's end wins over its src
        {"x<img src=\"a.jpg\"><img data-lazy=\"b.jpg\" src=\"c.jpg\"><img alt=1 data-lazy=\"d.jpg\">",
         {"http://h/a.jpg", "http://h/b.jpg", "http://h/d.jpg"}},
        // a lazy marker behind the tag's end does not count; it is not forgotten for later tags
        {"x<img src=\"a.jpg\"> <p data-lazy=\"z\"> <img src=\"b.jpg\"> <img data-lazy=\"c.jpg\">",
         {"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg"}},
        // the next src behind the tag's end stops the scan
        {"x<img alt=\"1\"> <img src=\"a.jpg\">", {}},
        // the address runs to the next quote, past the tag's end; the next tag is looked for behind it
        {"x<img src=\"a.jpg<img src=\"b.jpg\">", {"http://h/a.jpg<img src="}},
        // several tags before one '>'
        {"x<img src=\"a\"<img src=\"b\"<img src=\"c\">", {"http://h/a", "http://h/b", "http://h/c"}},
        // a tag at the very start counts as none
        {"<img src=\"a.jpg\"><img src=\"b.jpg\">", {}},
        // tags and markers in any case, addresses in their own; full addresses kept
        {"x<IMG SRC=\"A.JPG\"><Img Data-Lazy=\"http://o/B.png\">", {"http://h/A.JPG", "http://o/B.png"}},
        // a quote missing after the address stops the scan
        {"x<img src=\"a.jpg\"><img src=\"b.jpg>", {"http://h/a.jpg"}},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(findPagePictures(QString::fromUtf8(c.page), kBase), c.expected);
    }
}

// Only the last tag has a lazy address, so a scan that looked for it through the rest of the page
// at every tag would never finish here.
TEST(PageGrabScale, AMillionTagsAreReadWhole)
{
    constexpr int kTags = 1000000;
    QString page = QStringLiteral("<html>");
    page.reserve(kTags * 32);
    for (int i = 0; i < kTags - 1; ++i)
        page += QStringLiteral("<img src=\"s%1.jpg\" alt=\"\">").arg(i);
    page += QStringLiteral("<img class=\"l\" data-lazy=\"last.jpg\" src=\"x.gif\"></html>");
    const QStringList found = findPagePictures(page, kBase);
    ASSERT_EQ(found.size(), kTags);
    EXPECT_EQ(found.front(), QStringLiteral("http://h/s0.jpg"));
    EXPECT_EQ(found.at(kTags - 2), QStringLiteral("http://h/s999998.jpg"));
    EXPECT_EQ(found.back(), QStringLiteral("http://h/last.jpg"));
}
