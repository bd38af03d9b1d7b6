/*
 * Keeps the program's settings in one fixed-size record, shared through a single instance. load
 * and save copy the record's raw bytes, so its memory layout is the file format, and moving or
 * resizing a field changes how existing files are read.
 */
#include "gleanshot/app/core/SettingsStore.h"

#include "gleanshot/app/core/FileSystem.h"
#include "gleanshot/app/core/ProgramFolders.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<SettingsStore> g_instance;

// Puts a new value first, shifts the others down one place and drops the last. A value already
// present leaves the list as it is, without moving to the front. The comparison uses the fitted
// bytes, the form in which entries are stored.
template <std::size_t Entries, std::size_t Width>
void addToHistory(char (&entries)[Entries][Width], const QString &value)
{
    const QByteArray bytes = settings_field::fitted(value, int(Width));
    for (const char(&entry)[Width] : entries)
        if (settings_field::bytes(entry) == bytes)
            return;
    std::memmove(entries[1], entries[0], (Entries - 1) * Width);
    settings_field::storeBytes(entries[0], int(Width), bytes);
}

} // namespace

SettingsStore &SettingsStore::instance()
{
    std::lock_guard guard(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<SettingsStore>();
    return *g_instance;
}

// References obtained earlier from instance() dangle after this; the next instance() call builds a
// new store.
void SettingsStore::destroyInstance()
{
    std::lock_guard guard(g_instanceMutex);
    g_instance.reset();
}

QString SettingsStore::settingsFilePath()
{
    if (settingsDir_.isEmpty()) {
        settingsDir_ = settingsDirectory();
        makeDirectoryTree(settingsDir_);
    }
    return settingsDir_ + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

void SettingsStore::load()
{
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(qint64(sizeof record_));
    // A file shorter than the record overwrites only its beginning; the remaining fields keep
    // their current values.
    std::memcpy(&record_, head.constData(), std::size_t(head.size()));
}

void SettingsStore::save()
{
    const QByteArray whole(reinterpret_cast<const char *>(&record_), qsizetype(sizeof record_));
    replaceFileContents(settingsFilePath(), whole, /*syncToDisk=*/true);
}

QString SettingsStore::downloadDirectory() const
{
    const QString configured = settings_field::text(record_.downloadDir);
    if (!configured.isEmpty())
        return configured;
    const QString fallback = defaultDownloadDirectory();
    makeDirectoryTree(fallback);
    return fallback;
}

void SettingsStore::addDownloadDirToHistory(const QString &directory)
{
    addToHistory(record_.downloadDirHistory, directory);
}

void SettingsStore::addAddressToHistory(const QString &address)
{
    addToHistory(record_.addressHistory, address);
}
