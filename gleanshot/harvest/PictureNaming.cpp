/*
 * Turns the naming settings and the facts about an item or picture into an album folder path or a
 * picture file path. Both path builders assemble a raw name first and pass it to joinBelow, which
 * expands the escapes and only then neutralises dot components. A picture's stem and extension
 * come from its address, with the content type as fallback for the extension. No state is kept
 * between calls, so each result depends on the arguments alone.
 */
#include "gleanshot/harvest/PictureNaming.h"

#include "gleanshot/core/AppSettings.h"

#include <QStringList>

namespace {

const QLatin1Char kSeparator('/');

// Expands the escapes of a folder and of a name below it and joins them. Expanding the two one by
// one gives what expanding the joined path gives: no code can span the "/" between them. The name
// never keeps a "." or ".." component; the folder loses its dot components only when expansion
// changed it (a "?1" in it brings in the album name), so a folder given as it is stays as it is.
QString joinBelow(const QString &folder, const QString &nameTemplate, int pictureNumber,
                  const QString &albumName, int totalAlbums, int selectedAlbums, int listPosition)
{
    auto expand = [&](const QString &text) {
        return expandEscapes(text, pictureNumber, albumName, totalAlbums, selectedAlbums,
                             listPosition);
    };
    const QString expandedFolder = expand(folder);
    // With the album name "..", a folder "/runs/?1" becomes "/runs/--", while "../runs" holds no
    // code and passes unchanged.
    const QString safeFolder =
        expandedFolder == folder ? folder : withoutDotComponents(expandedFolder);
    // The dot check must follow the expansion, because a code can itself bring in "..". A "/" in
    // the name survives and makes a deeper folder.
    return safeFolder + kSeparator + withoutDotComponents(expand(nameTemplate));
}

QString pictureBody(const PictureNameInputs &inputs, const QString &stem, int fileNameBase)
{
    switch (fileNameBase) {
    case 0:
        return inputs.kindName;
    case 1:
        return QString::number(inputs.pictureNumber);
    case 2:
        return inputs.shopHost;
    case 3:
        return stem;
    default:
        return QString();
    }
}

} // namespace

QString sanitizeName(QString text)
{
    // Each character is swapped one for one, so "a/b:c?" gives "a-b-c-". Dots pass through, so a
    // name ".." is left for withoutDotComponents to handle.
    for (const char c : {'/', '\\', ':', '*', '?', '"', '<', '>', '|'})
        text.replace(QLatin1Char(c), QLatin1Char('-'));
    return text;
}

QString expandEscapes(QString textTemplate, int pictureNumber, const QString &albumName,
                      int totalAlbums, int selectedAlbums, int listPosition)
{
    const std::pair<const char *, QString> codes[] = {
        {"?1", albumName},
        {"?2", QString::number(pictureNumber)},
        {"?3", QString::number(listPosition)},
        {"?6", QString::number(selectedAlbums)},
        {"?7", QString::number(totalAlbums)},
        {"?9", QString::asprintf("%04d", listPosition)},
    };
    for (const auto &[code, value] : codes)
        textTemplate.replace(QLatin1String(code), value);
    return textTemplate;
}

PictureFileName splitPictureFileName(const QString &address)
{
    const qsizetype slash = address.lastIndexOf(kSeparator);
    const QString filePart = slash > 0 ? address.mid(slash + 1) : address;
    // The last dot decides: "a.b.jpg" gives "a.b" and "jpg", while ".jpg" is all stem.
    const qsizetype dot = filePart.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        return {filePart.left(dot), filePart.mid(dot + 1)};
    return {filePart, QString()};
}

QString extensionForContentType(const QString &headerValue)
{
    static const std::pair<const char *, const char *> types[] = {
        {"image/pjpeg", "jpg"}, {"image/jpeg", "jpg"}, {"image/x-png", "png"},
        {"image/png", "png"},   {"image/gif", "gif"},
    };
    // A value with parameters, such as "image/png; q=1", matches no entry and yields an empty
    // extension.
    const QString value = headerValue.trimmed();
    for (const auto &[type, extension] : types)
        if (value == QLatin1String(type))
            return QString::fromLatin1(extension);
    return QString();
}

PictureFileName pictureFileName(const QString &address, const QString &contentType)
{
    PictureFileName file = splitPictureFileName(address);
    // An address ending in a dot, such as "/photo.", also takes this fallback.
    if (file.extension.isEmpty())
        file.extension = extensionForContentType(contentType);
    return file;
}

QString withoutDotComponents(QString relativePath)
{
    QStringList components = relativePath.split(kSeparator);
    // Filling keeps the length, so "a/../b" becomes "a/--/b"; "..." is an ordinary name and stays.
    for (QString &component : components)
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            component.fill(QLatin1Char('-'));
    return components.join(kSeparator);
}

QString albumFolderPath(const QString &runDirectory, const QString &albumName, int listPosition,
                        int totalAlbums, int selectedAlbums, const AppSettings &settings)
{
    // With prefix "?9-", base 0, no suffix, album "Hat" and list position 7, the folder name
    // expands to "0007-Hat".
    QString name = gleanshot::settings_field::text(settings.albumNamePrefix);
    if (settings.albumNameBase == 0)
        name += albumName;
    name += gleanshot::settings_field::text(settings.albumNameSuffix);
    return joinBelow(runDirectory, name, 0, albumName, totalAlbums, selectedAlbums, listPosition);
}

QString pictureFilePath(const QString &albumFolder, const PictureNameInputs &inputs,
                        const AppSettings &settings)
{
    // Without this test pictureBody would return an empty body and a path would still be built
    // from prefix, suffix and extension.
    if (settings.fileNameBase < 0 || settings.fileNameBase > 3)
        return QString();
    PictureFileName file = pictureFileName(inputs.address, inputs.contentType);
    const QString replaceFrom = gleanshot::settings_field::text(settings.replaceFrom);
    // Replacing an empty string would insert the new text around every character of the stem. The
    // replacement shows in the path only when fileNameBase is 3.
    if (!replaceFrom.isEmpty())
        file.stem.replace(replaceFrom, gleanshot::settings_field::text(settings.replaceTo), Qt::CaseSensitive);

    // Prefix "p", base 1, picture 7, suffix "_?3", list position 12 and "jpg" end as "p7_12.jpg".
    // The dot is added even when the extension is empty.
    const QString name = gleanshot::settings_field::text(settings.fileNamePrefix)
                         + pictureBody(inputs, file.stem, settings.fileNameBase)
                         + gleanshot::settings_field::text(settings.fileNameSuffix) + QLatin1Char('.')
                         + file.extension;
    return joinBelow(albumFolder, name, inputs.pictureNumber, inputs.albumName, inputs.totalAlbums,
                     inputs.selectedAlbums, inputs.fileListPosition);
}
