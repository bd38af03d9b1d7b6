// The page grab's scan over pages of 80,000 to 1,000,000 picture tags, only the last of which has a
// lazy address (the shape on which a scan that searches the rest of the page at every tag goes
// quadratic). Target: linear time, i.e. the time per tag at a million tags at most twice the time
// per tag at 80,000.
#include "gleanshot/harvest/PageGrab.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

QString pageWithTags(int tags)
{
    QString page = QStringLiteral("<html>");
    page.reserve(qsizetype(tags) * 32);
    for (int i = 0; i < tags - 1; ++i)
        page += QStringLiteral("<img src=\"s%1.jpg\" alt=\"\">").arg(i);
    return page + QStringLiteral("<img data-lazy=\"last.jpg\" src=\"x.gif\"></html>");
}

// Best of three runs, in nanoseconds per tag.
double nanosecondsPerTag(int tags)
{
    const QString page = pageWithTags(tags);
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const QStringList found = findPagePictures(page, QStringLiteral("http://h/"));
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        if (found.size() != tags) {
            std::printf("wrong result: %lld addresses for %d tags\n", qlonglong(found.size()), tags);
            return -1;
        }
        best = std::min(best, took.count() / tags);
    }
    return best;
}

} // namespace

int main()
{
    const int sizes[] = {80000, 160000, 320000, 1000000};
    double first = 0;
    double last = 0;
    for (const int tags : sizes) {
        const double perTag = nanosecondsPerTag(tags);
        if (perTag < 0)
            return 1;
        std::printf("page grab scan, %7d tags: %8.1f ms, %6.1f ns per tag\n", tags, perTag * tags / 1e6, perTag);
        if (first == 0)
            first = perTag;
        last = perTag;
    }
    const double ratio = last / first;
    std::printf("ns per tag at 1,000,000 / at 80,000: %.2f (target: at most 2.00, linear) %s\n", ratio,
                ratio <= 2.0 ? "met" : "MISSED");
    return 0;
}
