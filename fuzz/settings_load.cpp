// Loading "init.cfg": the fuzzed bytes are the file. The store reads them, every text field is
// read, both histories take a value, and the naming settings build an album folder and a picture
// file, which must stay below the folders they belong in.
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "support/FuzzInputs.h"
#include "support/PathChecks.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kRunFolder = QStringLiteral("/fuzz/run");

// The texts are dropped, since reading is the test: a field filled to its last byte by the file,
// with no closing zero, must still be read within its bounds.
void readEveryTextField(const AppSettings &record)
{
    using gleanshot::settings_field::text;
    text(record.downloadDir);
    for (const auto &entry : record.downloadDirHistory)
        text(entry);
    for (const auto &entry : record.addressHistory)
        text(entry);
    // In this list the arrays decay to plain pointers and lose their size, so the bound is passed
    // by hand; it must not exceed the size of any of the six fields.
    for (const char *field : {record.fileNamePrefix, record.fileNameSuffix, record.albumNamePrefix,
                              record.albumNameSuffix, record.replaceFrom, record.replaceTo})
        text(field, 64);
}

void checkNaming(const AppSettings &record)
{
    const QString album = albumFolderPath(kRunFolder, QStringLiteral("连衣裙"), 3, 9, 4, record);
    gsfuzz::checkStaysBelow(kRunFolder, album);
    PictureNameInputs inputs;
    inputs.pictureNumber = 2;
    inputs.fileListPosition = 4;
    inputs.albumName = QStringLiteral("连衣裙");
    inputs.kindName = QStringLiteral("主图");
    inputs.address = QStringLiteral("http://img.example/a/b.jpg");
    inputs.shopHost = QStringLiteral("shop1.example");
    gsfuzz::checkStaysBelow(album, pictureFilePath(album, inputs, record));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Static, so the folder outlives this function and serves every input of the run.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    gsfuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    SettingsStore store;
    {
        // Truncate matters because the path is reused: without it, a 10-byte input after a
        // 100-byte one would keep 90 old bytes. The inner block closes the file, which flushes the
        // buffered bytes before load() reads them.
        QFile file(store.settingsFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    store.load();
    const AppSettings &record = store.settings();
    readEveryTextField(record);
    // Called after the histories were read as loaded, so these additions can't hide what the file
    // put there.
    store.addDownloadDirToHistory(QStringLiteral("/fuzz/目录"));
    store.addAddressToHistory(QStringLiteral("http://shop1.example/"));
    if (record.downloadDir[0] != '\0')
        store.downloadDirectory();
    checkNaming(record);
    return 0;
}
