#include "gleanshot/harvest/PageGrab.h"

#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/harvest/IFolderOpener.h"
#include "gleanshot/harvest/PictureDownload.h"
#include "gleanshot/harvest/PictureNaming.h"

#include <utility>

namespace {

const QString kHttpPrefix = QStringLiteral("http://");
const QString kImageTag = QStringLiteral("<img ");
const QString kLazyMarker = QStringLiteral("data-lazy=\"");
const QString kSourceMarker = QStringLiteral("src=\"");
const QChar kTagEnd = QLatin1Char('>');
const QChar kQuote = QLatin1Char('"');

// Lower case, one code unit for one, so positions in the copy are positions in the original.
QString lowerCaseCopy(const QString &text)
{
    QString lower(text.size(), Qt::Uninitialized);
    QChar *out = lower.data();
    for (const QChar c : text)
        *out++ = c.isSurrogate() ? c : c.toLower();
    return lower;
}

// The first place at or after a position where one marker stands, for a scan that only moves
// forward: an answer is remembered and reused as long as it still lies ahead, so every stretch of
// the text is searched once for each marker and the whole scan stays linear.
class ForwardFinder
{
public:
    ForwardFinder(const QString &text, QString marker) : m_text(text), m_marker(std::move(marker)) {}

    // Same result as text.indexOf(marker, from).
    qsizetype from(qsizetype position)
    {
        const bool stillValid = m_searched && position >= m_searchedFrom
                                && (m_found < 0 || m_found >= position);
        if (!stillValid) {
            m_found = m_text.indexOf(m_marker, position);
            m_searchedFrom = position;
            m_searched = true;
        }
        return m_found;
    }

private:
    const QString &m_text;
    QString m_marker;
    bool m_searched = false;
    qsizetype m_searchedFrom = 0;
    qsizetype m_found = -1;
};

// The markers of one page grab's scan over the lower-case copy of the page.
struct GrabScan
{
    explicit GrabScan(const QString &lower)
        : imageTag(lower, kImageTag), tagEnd(lower, QString(kTagEnd)), lazy(lower, kLazyMarker),
          source(lower, kSourceMarker), quote(lower, QString(kQuote))
    {
    }

    // Where the address of the tag at `tag` starts, or -1 when the scan has to stop.
    qsizetype addressStart(qsizetype tag, qsizetype end)
    {
        const qsizetype lazyAt = lazy.from(tag);
        if (lazyAt >= 0 && lazyAt < end)
            return lazyAt + kLazyMarker.size();
        const qsizetype sourceAt = source.from(tag);
        if (sourceAt < 0 || sourceAt + kSourceMarker.size() > end)
            return -1;
        return sourceAt + kSourceMarker.size();
    }

    ForwardFinder imageTag;
    ForwardFinder tagEnd;
    ForwardFinder lazy;
    ForwardFinder source;
    ForwardFinder quote;
};

} // namespace

QString grabFolderName(const QString &pageAddress)
{
    QString name = sanitizeName(pageAddress.mid(kHttpPrefix.size()));
    if (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return withoutDotComponents(name);
}

QString grabBaseAddress(const QString &pageAddress)
{
    const qsizetype slash = pageAddress.lastIndexOf(QLatin1Char('/'));
    return (slash > 0 ? pageAddress.left(slash) : pageAddress) + QLatin1Char('/');
}

QStringList findPagePictures(const QString &pageSource, const QString &baseAddress)
{
    const QString lower = lowerCaseCopy(pageSource);
    GrabScan scan(lower);
    QStringList addresses;
    for (qsizetype tag = scan.imageTag.from(0); tag > 0;) {
        const qsizetype tagEnd = scan.tagEnd.from(tag);
        if (tagEnd < 0)
            break;
        const qsizetype start = scan.addressStart(tag, tagEnd);
        if (start < 0)
            break;
        const qsizetype quote = scan.quote.from(start);
        if (quote < 0)
            break;
        const QString address = pageSource.mid(start, quote - start);
        addresses.append(address.startsWith(kHttpPrefix) ? address : baseAddress + address);
        tag = scan.imageTag.from(quote);
    }
    return addresses;
}

void savePagePicture(QString address, QString folder)
{
    const FetchedPicture picture = fetchPicture(address);
    if (picture.tooLarge)
        return;
    const PictureFileName parts = pictureFileName(address, picture.contentType);
    const QString fileName =
        withoutDotComponents(sanitizeName(parts.stem) + QLatin1Char('.') + parts.extension);
    writePicture(folder, folder + QLatin1Char('/') + fileName, picture.body);
}

QString grabCurrentPage(QString addressText, QString pageSource, QString downloadDirectory,
                        IStatusMonitor &monitor, IFolderOpener &opener)
{
    const QString pageAddress = addressText.trimmed();
    const QString folder = downloadDirectory + QLatin1Char('/') + grabFolderName(pageAddress);
    const QStringList pictures = findPagePictures(pageSource, grabBaseAddress(pageAddress));
    for (const QString &address : pictures) {
        monitor.setStatusText(QStringLiteral("正在下载图片:") + address);
        savePagePicture(address, folder);
    }
    opener.openFolder(folder);
    monitor.setStatusText(QStringLiteral("下载完毕"));
    return folder;
}
