#include "gleanshot/harvest/PageGrab.h"

#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/harvest/IFolderOpener.h"
#include "gleanshot/harvest/PictureDownload.h"
#include "gleanshot/harvest/PictureNaming.h"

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

// Where the address of the tag at `tag` starts, or -1 when the scan has to stop.
qsizetype addressStart(const QString &lower, qsizetype tag, qsizetype tagEnd)
{
    const qsizetype lazy = lower.indexOf(kLazyMarker, tag);
    if (lazy >= 0 && lazy < tagEnd)
        return lazy + kLazyMarker.size();
    const qsizetype source = lower.indexOf(kSourceMarker, tag);
    if (source < 0 || source + kSourceMarker.size() > tagEnd)
        return -1;
    return source + kSourceMarker.size();
}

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
    QStringList addresses;
    for (qsizetype tag = lower.indexOf(kImageTag); tag > 0;) {
        const qsizetype tagEnd = lower.indexOf(kTagEnd, tag);
        if (tagEnd < 0)
            break;
        const qsizetype start = addressStart(lower, tag, tagEnd);
        if (start < 0)
            break;
        const qsizetype quote = lower.indexOf(kQuote, start);
        if (quote < 0)
            break;
        const QString address = pageSource.mid(start, quote - start);
        addresses.append(address.startsWith(kHttpPrefix) ? address : baseAddress + address);
        tag = lower.indexOf(kImageTag, quote);
    }
    return addresses;
}

void savePagePicture(QString address, QString folder)
{
    const FetchedPicture picture = fetchPicture(address);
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
