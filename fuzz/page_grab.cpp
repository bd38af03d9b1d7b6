// The page grab's scan: findPagePictures over a fuzzed page (read as UTF-8, and as Latin-1 so
// that every byte value stands for one character) must give what the plain scan gives, which
// searches the rest of the page for each marker at every tag. A slow scan shows as a time-out.
#include "gleanshot/harvest/PageGrab.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"

namespace {

const QString kBase = QStringLiteral("http://shop1.example/page/");

// The scan as first written: slow on pages with many tags, kept here as the reference.
QStringList plainScan(const QString &page, const QString &base)
{
    QString lower = page;
    for (QChar &c : lower)
        if (!c.isSurrogate())
            c = c.toLower();
    QStringList found;
    for (qsizetype tag = lower.indexOf(QLatin1String("<img ")); tag > 0;) {
        const qsizetype end = lower.indexOf(QLatin1Char('>'), tag);
        if (end < 0)
            break;
        qsizetype start = -1;
        const qsizetype lazy = lower.indexOf(QLatin1String("data-lazy=\""), tag);
        const qsizetype source = lower.indexOf(QLatin1String("src=\""), tag);
        if (lazy >= 0 && lazy < end)
            start = lazy + 11;
        else if (source >= 0 && source + 5 <= end)
            start = source + 5;
        if (start < 0)
            break;
        const qsizetype quote = lower.indexOf(QLatin1Char('"'), start);
        if (quote < 0)
            break;
        const QString address = page.mid(start, quote - start);
        found.append(address.startsWith(QLatin1String("http://")) ? address : base + address);
        tag = lower.indexOf(QLatin1String("<img "), quote);
    }
    return found;
}

void checkScan(const QString &page)
{
    FUZZ_CHECK(findPagePictures(page, kBase) == plainScan(page, kBase));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = gsfuzz::inputBytes(data, size);
    checkScan(QString::fromUtf8(bytes));
    checkScan(QString::fromLatin1(bytes));
    grabBaseAddress(QString::fromUtf8(bytes));
    return 0;
}
