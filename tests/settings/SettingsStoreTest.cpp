// Loading and saving "init.cfg", the download directory, and the two history lists.
#include "gleanshot/core/ProgramFolders.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/IsolatedHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Copies the record as raw memory. Comparing such images covers all fields at once, including the
// bytes behind a text's terminator, which a comparison of the texts would miss.
QByteArray recordBytes(const AppSettings &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file but not its folder. Tests that write the settings file first call
// store.settingsFilePath(), which creates the folder.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A record in which every field differs from its default.
AppSettings everyFieldChanged()
{
    AppSettings record;
    record.threadCount = 9;
    record.displayMode = 1;
    gleanshot::settings_field::store(record.downloadDir, QStringLiteral("/data/图片"));
    for (int i = 0; i < AppSettings::kHistoryEntries; ++i) {
        gleanshot::settings_field::store(record.downloadDirHistory[i], QStringLiteral("/dir/%1").arg(i));
        // Each of the five entries gets its own number, so entries that were swapped or shifted on
        // the way to the file would show.
        gleanshot::settings_field::store(record.addressHistory[i],
                              QStringLiteral("http://shop%1.example/店").arg(i));
    }
    gleanshot::settings_field::store(record.fileNamePrefix, QStringLiteral("p?2"));
    gleanshot::settings_field::store(record.fileNameSuffix, QStringLiteral("_s"));
    record.fileNameBase = 2;
    gleanshot::settings_field::store(record.albumNamePrefix, QStringLiteral("?9_"));
    gleanshot::settings_field::store(record.albumNameSuffix, QStringLiteral("_相册"));
    record.albumNameBase = 1;
    gleanshot::settings_field::store(record.replaceFrom, QStringLiteral("_small"));
    gleanshot::settings_field::store(record.replaceTo, QStringLiteral("_big"));
    record.timeoutSeconds = 120;
    return record;
}

// Hidden files are listed too, so a temporary file left by a save is found whatever its name.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Runs body on a thread of its own whose effective capabilities lack the ones that let root
// ignore file permissions, so permission bits stop it as they stop an ordinary user. The
// capabilities belong to the thread; the rest of the process keeps them.
template <typename Body> void runWithoutFileOverride(Body body)
{
    std::thread worker([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the interface holds 64 capability bits as two 32-bit words, so the kernel
        // fills two elements. The 0 in the header stands for the calling thread.
        __user_cap_data_struct data[2] = {};
        // A failed ASSERT here leaves only the lambda: body is not run, and the calling test
        // continues after the join.
        ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[capability / 32].effective &= ~(1u << (capability % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
        body();
    });
    // Waiting here lets body capture the caller's locals by reference and makes its results
    // visible to the caller.
    worker.join();
}

class SettingsStoreTest : public testing::Test
{
protected:
    QString settingsFolder() const
    {
        return home.configHome() + QLatin1Char('/') + moduleBaseName();
    }
    QString settingsFile() const { return settingsFolder() + QStringLiteral("/init.cfg"); }

    // Must stay declared before the store: members are built in this order and destroyed in
    // reverse, so the environment points at the temporary folder for the store's whole life.
    IsolatedHome home;
    SettingsStore store;
};

} // namespace

TEST_F(SettingsStoreTest, SettingsFileLiesInTheFolderNamedAfterTheProgram)
{
    EXPECT_EQ(moduleBaseName(), QStringLiteral("test_settings"));
    EXPECT_EQ(store.settingsFilePath(), settingsFile());
    // Nothing in this test made the folder, so asking for the file's path is what creates it.
    // Other tests rely on that effect.
    EXPECT_TRUE(QFileInfo(settingsFolder()).isDir());
}

TEST_F(SettingsStoreTest, WithoutAFileTheDefaultsStay)
{
    store.load();
    EXPECT_EQ(recordBytes(store.settings()), recordBytes(AppSettings{}));
    EXPECT_EQ(store.settings().threadCount, 5);
    EXPECT_EQ(store.settings().displayMode, 0);
    EXPECT_STREQ(store.settings().fileNamePrefix, "?2");
    EXPECT_STREQ(store.settings().albumNamePrefix, "?3");
    EXPECT_EQ(store.settings().timeoutSeconds, 10);
}

TEST_F(SettingsStoreTest, EmptyDownloadDirMeansTheDefaultFolderWhichIsCreated)
{
    const QString expected = home.documents() + QStringLiteral("/test_settings");
    ASSERT_FALSE(QFileInfo::exists(expected));

    EXPECT_EQ(store.downloadDirectory(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // The default folder is worked out for the answer only; it is not written back into the
    // record, which keeps its empty field.
    EXPECT_EQ(store.settings().downloadDir[0], '\0');
}

TEST_F(SettingsStoreTest, ConfiguredDownloadDirIsReturnedAsItIsAndNotCreated)
{
    const QString configured = home.path() + QStringLiteral("/不存在/pictures");
    gleanshot::settings_field::store(store.settings().downloadDir, configured);

    EXPECT_EQ(store.downloadDirectory(), configured);
    EXPECT_FALSE(QFileInfo::exists(configured));
}

TEST_F(SettingsStoreTest, SaveWritesTheWholeRecordAndLoadReproducesIt)
{
    store.settings() = everyFieldChanged();
    store.save();

    const QByteArray file = readFile(settingsFile());
    EXPECT_EQ(file.size(), 4440);
    EXPECT_EQ(file, recordBytes(everyFieldChanged()));

    // A second store, so the values can only come from the file and not from the memory of the
    // store that saved them.
    SettingsStore reader;
    reader.load();
    EXPECT_EQ(recordBytes(reader.settings()), recordBytes(everyFieldChanged()));
    EXPECT_EQ(gleanshot::settings_field::text(reader.settings().albumNameSuffix), QStringLiteral("_相册"));
    EXPECT_EQ(filesIn(settingsFolder()), QStringList{QStringLiteral("init.cfg")});
}

TEST_F(SettingsStoreTest, ShortFileOverwritesOnlyItsLeadingBytes)
{
    QByteArray head(100, 'x');
    // Two little-endian integers, 7 and 1, for the first two fields. The length is given because
    // the literal contains zeros.
    std::memcpy(head.data(), "\x07\0\0\0\x01\0\0\0", 8);
    // Called for its side effect: it creates the folder that writeFile needs.
    store.settingsFilePath();
    writeFile(settingsFile(), head);

    store.load();

    const AppSettings &loaded = store.settings();
    EXPECT_EQ(loaded.threadCount, 7);
    EXPECT_EQ(loaded.displayMode, 1);
    // Of the 100 bytes in the file, 8 belong to the integers, so 92 reach the 256-byte text field.
    // The rest of the field keeps its default zeros, which the next check covers from byte 100 on.
    EXPECT_EQ(QByteArray(loaded.downloadDir, 92), QByteArray(92, 'x'));
    EXPECT_EQ(recordBytes(loaded).mid(100), recordBytes(AppSettings{}).mid(100));
}

TEST_F(SettingsStoreTest, LongerFileIsReadInItsFirst4440Bytes)
{
    // 4440 + 1000 bytes. The tail has a value of its own, so any of it that reached the record
    // would break the comparison.
    QByteArray image = recordBytes(everyFieldChanged()) + QByteArray(1000, '\x7F');
    store.settingsFilePath();
    writeFile(settingsFile(), image);

    store.load();
    EXPECT_EQ(recordBytes(store.settings()), recordBytes(everyFieldChanged()));
}

TEST_F(SettingsStoreTest, LoadedValuesAreUsedWithoutValidation)
{
    AppSettings odd;
    // Negative and out of the ordinary on purpose: load must hand such values on unchanged,
    // neither clamped nor replaced by defaults.
    odd.threadCount = -3;
    odd.displayMode = 7;
    odd.fileNameBase = 99;
    std::memset(odd.downloadDir, 'q', sizeof odd.downloadDir); // no terminator
    store.settingsFilePath();
    writeFile(settingsFile(), recordBytes(odd));

    store.load();
    EXPECT_EQ(store.settings().threadCount, -3);
    EXPECT_EQ(store.settings().displayMode, 7);
    EXPECT_EQ(store.settings().fileNameBase, 99);
    // The damaged field ends at its width; the history entry after it is not part of it.
    EXPECT_EQ(store.downloadDirectory(), QString(256, QLatin1Char('q')));
}

TEST_F(SettingsStoreTest, SettingsFolderThatCannotBeCreatedLeavesTheDefaults)
{
    // The configuration folder is a plain file, so no settings folder can be made below it.
    writeFile(home.configHome(), "not a folder");

    store.load();
    EXPECT_EQ(recordBytes(store.settings()), recordBytes(AppSettings{}));
    EXPECT_EQ(store.settings().threadCount, 5);
    store.settings().threadCount = 8;
    // The failure is not reported to the caller; what can be checked is that no folder appeared
    // and that the plain file in its place still has its content.
    store.save();

    EXPECT_FALSE(QFileInfo::exists(settingsFolder()));
    EXPECT_EQ(readFile(home.configHome()), QByteArray("not a folder"));
}

// Root ignores permission bits, so the store runs on a thread without that power: then a
// read-only settings folder really refuses the new file.
TEST_F(SettingsStoreTest, ReadOnlySettingsFolderKeepsTheOldFile)
{
    store.settingsFilePath();
    const QByteArray old = recordBytes(AppSettings{});
    writeFile(settingsFile(), old);
    // Without write permission no file can be created or renamed in the folder, but the old file
    // itself stays writable. A save that rewrote it in place would succeed and be caught by the
    // comparison below.
    ASSERT_TRUE(QFile::setPermissions(settingsFolder(), QFile::ReadOwner | QFile::ExeOwner));

    store.settings().threadCount = 2;
    // Starts as true so that the ASSERT below fails if the lambda never runs, for example when the
    // capabilities could not be dropped.
    bool folderWritable = true;
    runWithoutFileOverride([&] {
        QFile probe(settingsFolder() + QStringLiteral("/probe"));
        folderWritable = probe.open(QIODevice::WriteOnly);
        if (folderWritable)
            probe.remove();
        store.save();
    });
    // Restored before the first ASSERT, which could leave the test early; the temporary folder
    // cannot be emptied while it refuses writes.
    QFile::setPermissions(settingsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_FALSE(folderWritable) << "the folder must refuse writes for this case to mean anything";
    EXPECT_EQ(readFile(settingsFile()), old);
    EXPECT_EQ(filesIn(settingsFolder()), QStringList{QStringLiteral("init.cfg")});
    // The failed save leaves the change in memory, so it can be saved again later.
    EXPECT_EQ(store.settings().threadCount, 2);
}

TEST_F(SettingsStoreTest, UnreadableFileLeavesTheRecord)
{
    store.settingsFilePath();
    writeFile(settingsFile(), recordBytes(everyFieldChanged()));
    // Leaves only write permission, so the file exists but opening it for reading fails. load must
    // then keep the defaults although the file holds other values.
    ASSERT_TRUE(QFile::setPermissions(settingsFile(), QFile::WriteOwner));

    runWithoutFileOverride([&] { store.load(); });
    EXPECT_EQ(recordBytes(store.settings()), recordBytes(AppSettings{}));
}

// A save that runs out of room (here: the file-size limit, which fails write() as a full disk
// does) must not cut the existing file.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileWhole)
{
    store.settingsFilePath();
    const QByteArray old = recordBytes(everyFieldChanged());
    writeFile(settingsFile(), old);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails with
    // an error that save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Less than the 4440 bytes of a record, so the save cannot complete. Only the soft limit is
    // lowered, which lets the old value be set again without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    store.settings().threadCount = 1;
    store.save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler hold for the whole process, so both are put back before the checks, which
    // may leave the test or write output.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readFile(settingsFile()), old);
    EXPECT_EQ(filesIn(settingsFolder()), QStringList{QStringLiteral("init.cfg")});
}

TEST_F(SettingsStoreTest, SaveReplacesAnEarlierFile)
{
    store.save();
    store.settings().threadCount = 3;
    store.save();

    SettingsStore reader;
    reader.load();
    EXPECT_EQ(reader.settings().threadCount, 3);
    EXPECT_EQ(filesIn(settingsFolder()), QStringList{QStringLiteral("init.cfg")});
}

// Settings reach the file only through save: a store that is destroyed, the process-wide one
// included, and a process that ends leave the file as it was.
TEST_F(SettingsStoreTest, NeverSavesOnDestructionOrAtExit)
{
    AppSettings saved;
    saved.threadCount = 2;
    store.settings() = saved;
    store.save();
    const QByteArray onDisk = readFile(settingsFile());
    ASSERT_EQ(onDisk, recordBytes(saved));

    {
        SettingsStore local;
        local.load();
        local.settings().threadCount = 9;
    }
    // The file still holds 2, although the destroyed store held 9.
    EXPECT_EQ(readFile(settingsFile()), onDisk) << "destroying a store";

    SettingsStore::instance().load();
    SettingsStore::instance().settings().threadCount = 9;
    SettingsStore::destroyInstance();
    EXPECT_EQ(readFile(settingsFile()), onDisk) << "destroying the process-wide store";

    // A forked child shares this home; the process-wide store is left alive for exit to end.
    const std::string deathTestStyle = GTEST_FLAG_GET(death_test_style);
    // The "fast" style forks and runs the statement at once in the child. The "threadsafe" style
    // would start the program again and run this test from its beginning, with another home.
    GTEST_FLAG_SET(death_test_style, "fast");
    // std::exit, unlike _exit, runs the destructors of static objects and the atexit handlers, so
    // a save hidden in one of them would change the file. The child creates its own instance,
    // since the parent's was destroyed above.
    EXPECT_EXIT(
        {
            SettingsStore::instance().load();
            SettingsStore::instance().settings().threadCount = 9;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, deathTestStyle);
    EXPECT_EQ(readFile(settingsFile()), onDisk) << "ending the process";
}

TEST(SettingsStoreInstance, IsOneObjectUntilDestroyed)
{
    IsolatedHome home;
    SettingsStore &first = SettingsStore::instance();
    first.settings().threadCount = 4;
    EXPECT_EQ(&SettingsStore::instance(), &first);
    EXPECT_EQ(SettingsStore::instance().settings().threadCount, 4);

    SettingsStore::destroyInstance();
    // Back to the default 5: the 4 was never saved, and a new instance starts with a default
    // record.
    EXPECT_EQ(SettingsStore::instance().settings().threadCount, 5);
    // Ends the instance that the line above created, so later tests do not inherit it.
    SettingsStore::destroyInstance();
}

// ---- history lists: the same rule for both lists, with their own widths ----

namespace {

// Describes one list to the shared tests: which method adds to it and how to reach its entries. A
// rule tested once is thereby checked for both lists.
struct HistoryList
{
    const char *name;
    // Bytes per entry, terminator included. It has to be given because entry returns a plain
    // pointer, which no longer carries the array's size.
    int width;
    void (SettingsStore::*add)(const QString &);
    const char *(*entry)(const AppSettings &, int);
    friend void PrintTo(const HistoryList &c, std::ostream *os) { *os << c.name; }
};

const HistoryList kDirectoryHistory{
    "Directories", 256, &SettingsStore::addDownloadDirToHistory,
    [](const AppSettings &s, int i) -> const char * { return s.downloadDirHistory[i]; }};
const HistoryList kAddressHistory{
    "Addresses", 500, &SettingsStore::addAddressToHistory,
    [](const AppSettings &s, int i) -> const char * { return s.addressHistory[i]; }};

// Works on the record in memory and calls neither load nor save, so it has no isolated home.
class HistoryTest : public testing::TestWithParam<HistoryList>
{
protected:
    // The inner parentheses are needed because a call binds tighter than the .* operator.
    void add(const QString &value) { (store.*GetParam().add)(value); }
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < AppSettings::kHistoryEntries; ++i)
            texts << gleanshot::settings_field::text(GetParam().entry(store.settings(), i), GetParam().width);
        return texts;
    }

    SettingsStore store;
};

} // namespace

TEST_P(HistoryTest, NewValuesGoInFrontAndTheOldestDropsOut)
{
    for (const char *value : {"v1", "v2", "v3", "v4", "v5"})
        add(QString::fromLatin1(value));
    EXPECT_EQ(entries(), (QStringList{"v5", "v4", "v3", "v2", "v1"}));

    add(QStringLiteral("v6"));
    EXPECT_EQ(entries(), (QStringList{"v6", "v5", "v4", "v3", "v2"}));
}

// A known value is not moved to the front. Adding v1 again leaves it at entry 4, so it is still
// the next to drop out.
TEST_P(HistoryTest, KnownValueLeavesTheListAsItIs)
{
    for (const char *value : {"v1", "v2", "v3", "v4", "v5"})
        add(QString::fromLatin1(value));
    // Each entry is looked at, the last one (v1, entry 4) included.
    for (const char *known : {"v1", "v2", "v3", "v4", "v5"}) {
        add(QString::fromLatin1(known));
        EXPECT_EQ(entries(), (QStringList{"v5", "v4", "v3", "v2", "v1"})) << known;
    }
}

TEST_P(HistoryTest, ComparisonIsCaseSensitive)
{
    add(QStringLiteral("Shop"));
    add(QStringLiteral("shop"));
    EXPECT_EQ(entries(), (QStringList{"shop", "Shop", "", "", ""}));
}

// An unused entry holds an empty text, so an empty value is found there and the list stays as it
// is. With all five in use there is no such match: the empty value goes in front and v1 drops out.
TEST_P(HistoryTest, EmptyValueCountsOnlyWhenEveryEntryIsInUse)
{
    add(QString());
    EXPECT_EQ(entries(), (QStringList{"", "", "", "", ""}));
    add(QStringLiteral("v1"));
    add(QString());
    EXPECT_EQ(entries(), (QStringList{"v1", "", "", "", ""}));

    for (const char *value : {"v2", "v3", "v4", "v5"})
        add(QString::fromLatin1(value));
    add(QString());
    EXPECT_EQ(entries(), (QStringList{"", "v5", "v4", "v3", "v2"}));
}

TEST_P(HistoryTest, OverlongValueIsCutToItsEntryAndFoundAgain)
{
    const HistoryList &list = GetParam();
    const QString longValue(list.width * 2, QChar(0x5E97)); // 店, two bytes each
    add(QStringLiteral("older"));
    add(longValue);
    // If the full text were compared with the cut entry, the two would never match and a second
    // copy would push "older" from entry 1 to entry 2.
    add(longValue); // the cut form is what the entry holds, so it is found

    const QByteArray first = gleanshot::settings_field::bytes(list.entry(store.settings(), 0), list.width);
    // One byte is kept for the terminator and only whole two-byte characters fit: 255 / 2 = 127
    // characters or 254 bytes for width 256, and 499 / 2 = 249 characters or 498 bytes for width
    // 500.
    EXPECT_EQ(first.size(), ((list.width - 1) / 2) * 2);
    EXPECT_EQ(entries().mid(1), (QStringList{"older", "", "", ""}));
    // Fields after the list are untouched.
    EXPECT_STREQ(store.settings().fileNamePrefix, "?2");
}

INSTANTIATE_TEST_SUITE_P(BothLists, HistoryTest, testing::Values(kDirectoryHistory, kAddressHistory),
                         [](const testing::TestParamInfo<HistoryList> &info) {
                             // Becomes the last part of the test's name, so it has to be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });
