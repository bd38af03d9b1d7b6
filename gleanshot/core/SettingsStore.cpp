/*
 * Keeps the settings record in memory and moves it to and from its file as raw bytes. Readers copy
 * the record or one field under m_mutex, and writers change it under the same lock; a change
 * reaches the disk only when save() is called. The process-wide store has a separate mutex, which
 * guards its creation and destruction but not its contents.
 */
#include "gleanshot/core/SettingsStore.h"

#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/ProgramFolders.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<SettingsStore> g_instance;

template <std::size_t Entries, std::size_t Width>
void addToHistory(char (&entries)[Entries][Width], const QString &value)
{
    // Compared in the shortened form that is stored; otherwise an over-long value would never
    // match its own entry and would be added again each time.
    const QByteArray bytes = gleanshot::settings_field::fitted(value, int(Width));
    for (const char(&entry)[Width] : entries)
        if (gleanshot::settings_field::bytes(entry) == bytes)
            return;
    // Moves all entries but the last down one place, so the last is overwritten. Source and
    // destination overlap, which memmove allows and memcpy does not.
    std::memmove(entries[1], entries[0], (Entries - 1) * Width);
    gleanshot::settings_field::storeBytes(entries[0], int(Width), bytes);
}

} // namespace

SettingsStore &SettingsStore::instance()
{
    std::lock_guard guard(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<SettingsStore>();
    return *g_instance;
}

void SettingsStore::destroyInstance()
{
    std::lock_guard guard(g_instanceMutex);
    // References handed out by instance() dangle from here on, so no one may still be using the
    // store.
    g_instance.reset();
}

AppSettings SettingsStore::snapshot() const
{
    std::lock_guard guard(m_mutex);
    return m_record;
}

void SettingsStore::update(const std::function<void(AppSettings &)> &edit)
{
    std::lock_guard guard(m_mutex);
    edit(m_record);
}

QString SettingsStore::settingsFilePath()
{
    std::lock_guard guard(m_mutex);
    return settingsFilePathLocked();
}

void SettingsStore::useSettingsFile(const QString &path)
{
    std::lock_guard guard(m_mutex);
    m_settingsFile = path;
}

// The caller must already hold m_mutex. It is not recursive, so load() and save() call this and
// not settingsFilePath(), which would lock it a second time.
QString SettingsStore::settingsFilePathLocked()
{
    if (!m_settingsFile.isEmpty())
        return m_settingsFile;
    if (m_settingsDir.isEmpty()) {
        m_settingsDir = settingsDirectory();
        makeDirectoryTree(m_settingsDir);
    }
    return m_settingsDir + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

void SettingsStore::load()
{
    std::lock_guard guard(m_mutex);
    QFile file(settingsFilePathLocked());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The read is capped at the record's size, so a longer file cannot overrun it. An 8-byte file
    // would replace threadCount and displayMode and leave the other fields as they were.
    const QByteArray head = file.read(qint64(sizeof m_record));
    std::memcpy(&m_record, head.constData(), std::size_t(head.size()));
}

// The file is written under the lock too, so two saves cannot land in the opposite order.
void SettingsStore::save()
{
    std::lock_guard guard(m_mutex);
    const QByteArray whole(reinterpret_cast<const char *>(&m_record), qsizetype(sizeof m_record));
    replaceFileContents(settingsFilePathLocked(), whole, /*syncToDisk=*/true);
}

QString SettingsStore::downloadDirectory() const
{
    QString configured;
    {
        // The lock covers only the copying of the field; the fallback folder is made after it is
        // released, so disk work does not hold up other users of the record.
        std::lock_guard guard(m_mutex);
        configured = gleanshot::settings_field::text(m_record.downloadDir);
    }
    if (!configured.isEmpty())
        return configured;
    const QString fallback = defaultDownloadDirectory();
    makeDirectoryTree(fallback);
    return fallback;
}

void SettingsStore::addDownloadDirToHistory(const QString &directory)
{
    std::lock_guard guard(m_mutex);
    addToHistory(m_record.downloadDirHistory, directory);
}

void SettingsStore::addAddressToHistory(const QString &address)
{
    std::lock_guard guard(m_mutex);
    addToHistory(m_record.addressHistory, address);
}
