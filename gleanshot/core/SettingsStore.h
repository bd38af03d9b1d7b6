#pragma once
// The settings record together with the settings folder it is kept in: loading and saving
// "init.cfg", the download directory, and the two history lists. The program uses one store
// (instance()); tests make their own.
//
// Every operation below takes the store's lock, so workers reading the record while a settings
// dialog saves never see a half-written text: a worker takes a snapshot() when its item starts and
// works on that copy; writers change the record with update() or the history operations.
#include "gleanshot/core/AppSettings.h"

#include <QString>

#include <functional>
#include <mutex>

class SettingsStore
{
public:
    static constexpr char kSettingsFileName[] = "init.cfg";

    // A store holding the defaults; its settings folder is looked up when first needed.
    SettingsStore() = default;
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The process-wide store, created with defaults on first use.
    static SettingsStore &instance();
    // Ends the process-wide store (when start-up returns); the next instance() makes a new one.
    static void destroyInstance();

    // The record itself, without the lock: only for the interface thread while no worker reads
    // the store (start-up, tests). Everything else uses snapshot() and update().
    AppSettings &settings() { return m_record; }
    const AppSettings &settings() const { return m_record; }

    // A copy of the whole record, taken under the lock.
    AppSettings snapshot() const;
    // Runs `edit` on the record under the lock; `edit` must not call back into the store.
    void update(const std::function<void(AppSettings &)> &edit);

    // The settings folder (created and cached on first use), "/" and "init.cfg"; or the file set
    // with useSettingsFile.
    QString settingsFilePath();
    // Loads from and saves to this file instead (its folder is not created).
    void useSettingsFile(const QString &path);
    // Reads up to 4440 bytes of the file over the record; a shorter file overwrites only its
    // leading bytes. A missing or unreadable file leaves the record as it is.
    void load();
    // Writes the whole record. The old file is replaced only by a complete new one; a failure is
    // silent and leaves the old file in place.
    void save();

    // downloadDir, or when it is empty the default download directory, which is then created.
    QString downloadDirectory() const;

    // Put a value in front of the list unless an entry holds it already (the list then stays as
    // it is); the oldest entry drops out.
    void addDownloadDirToHistory(const QString &directory);
    void addAddressToHistory(const QString &address);

private:
    QString settingsFilePathLocked();

    mutable std::mutex m_mutex; // guards the fields
    QString m_settingsDir;
    QString m_settingsFile; // set by useSettingsFile; empty: init.cfg in the settings folder
    AppSettings m_record;
};
