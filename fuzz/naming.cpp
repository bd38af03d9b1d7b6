// The naming functions with fuzzed settings, names and addresses: album folders, picture files
// and the page grab's folder and file names must stay below the folder they are built in.
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/harvest/PageGrab.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "support/FuzzInputs.h"
#include "support/PathChecks.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

const QString kRunFolder = QStringLiteral("/fuzz/run");
const QString kDownloadFolder = QStringLiteral("/fuzz/downloads");

QString takeText(FuzzedDataProvider &input)
{
    const std::string bytes = input.ConsumeRandomLengthString(80);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

template <std::size_t N>
void storeText(FuzzedDataProvider &input, char (&field)[N])
{
    gleanshot::settings_field::store(field, takeText(input));
}

AppSettings takeSettings(FuzzedDataProvider &input)
{
    AppSettings settings;
    storeText(input, settings.fileNamePrefix);
    storeText(input, settings.fileNameSuffix);
    storeText(input, settings.albumNamePrefix);
    storeText(input, settings.albumNameSuffix);
    storeText(input, settings.replaceFrom);
    storeText(input, settings.replaceTo);
    settings.fileNameBase = input.ConsumeIntegralInRange<std::int32_t>(-1, 4);
    settings.albumNameBase = input.ConsumeIntegralInRange<std::int32_t>(0, 1);
    return settings;
}

void checkGrabNames(const QString &pageAddress, const QString &pictureAddress, const QString &contentType)
{
    const QString folder = kDownloadFolder + QLatin1Char('/') + grabFolderName(pageAddress);
    gsfuzz::checkStaysBelow(kDownloadFolder, folder);
    const PictureFileName parts = pictureFileName(pictureAddress, contentType);
    const QString file = withoutDotComponents(sanitizeName(parts.stem) + QLatin1Char('.') + parts.extension);
    FUZZ_CHECK(!file.contains(QLatin1Char('/')));
    gsfuzz::checkStaysBelow(folder, folder + QLatin1Char('/') + file);
}

// Below its album folder; when that folder still holds an escape code (a "?" from a prefix next
// to the album name), the code is expanded in the file's path too, which then stays below the run
// folder.
void checkPictureFile(const QString &album, const PictureNameInputs &inputs, const AppSettings &settings)
{
    const QString file = pictureFilePath(album, inputs, settings);
    gsfuzz::checkStaysBelow(album.contains(QLatin1Char('?')) ? kRunFolder : album, file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const AppSettings settings = takeSettings(input);
    PictureNameInputs inputs;
    inputs.albumName = takeText(input);
    inputs.kindName = takeText(input);
    inputs.address = takeText(input);
    inputs.contentType = takeText(input);
    inputs.shopHost = takeText(input);
    inputs.pictureNumber = input.ConsumeIntegralInRange(0, 10000);
    inputs.fileListPosition = input.ConsumeIntegralInRange(0, 10000);
    inputs.totalAlbums = input.ConsumeIntegralInRange(0, 10000);
    inputs.selectedAlbums = input.ConsumeIntegralInRange(0, 10000);

    // As the item run names its album: the item name made safe first.
    const QString album = albumFolderPath(kRunFolder, sanitizeName(inputs.albumName), inputs.fileListPosition,
                                          inputs.totalAlbums, inputs.selectedAlbums, settings);
    gsfuzz::checkStaysBelow(kRunFolder, album);
    inputs.albumName = sanitizeName(inputs.albumName);
    checkPictureFile(album, inputs, settings);

    // And with the name as it came: still below the run folder.
    const QString rawAlbum = albumFolderPath(kRunFolder, takeText(input), inputs.fileListPosition,
                                             inputs.totalAlbums, inputs.selectedAlbums, settings);
    gsfuzz::checkStaysBelow(kRunFolder, rawAlbum);

    checkGrabNames(inputs.address, inputs.shopHost, inputs.contentType);
    return 0;
}
