// Folder creation, the folder test and the all-or-nothing file replacement.
#include "gleanshot/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Fixture for tests that work on real files. GoogleTest builds a new one for each test, so each
// starts with an empty root of its own and a file left by one test cannot change the result of the
// next. Paths given to the functions under test go through at(), which keeps their effects below
// that root.
class FileSystemTest : public testing::Test
{
protected:
    QString at(const QString &relative) const { return root.path() + QLatin1Char('/') + relative; }
    // The ASSERT ends only this helper, which must return void for it; after a failed open the
    // calling test still goes on. The bytes are flushed when the QFile goes out of scope.
    void makeFile(const QString &relative, const QByteArray &bytes = "x")
    {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Lists the direct children of the root only. Hidden names are included so that a leftover
    // temporary file whose name starts with a dot would show up in the comparisons.
    QStringList entries() const
    {
        return QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
};

struct TreeCase
{
    const char *name;
    const char *relative; // below the temporary root
    // The folders that must result once separators are normalised. On Linux a backslash is a legal
    // character in a name, so "a\b\c" taken literally would give one oddly named folder instead of
    // three nested ones.
    const char *expectedFolder;
    friend void PrintTo(const TreeCase &c, std::ostream *os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from FileSystemTest.
class MakeDirectoryTree : public FileSystemTest, public testing::WithParamInterface<TreeCase>
{
};

} // namespace

TEST_P(MakeDirectoryTree, CreatesTheFolderAndItsMissingParents)
{
    const TreeCase &c = GetParam();
    EXPECT_TRUE(makeDirectoryTree(at(QString::fromUtf8(c.relative))));
    EXPECT_TRUE(QFileInfo(at(QString::fromUtf8(c.expectedFolder))).isDir());
    // and again, now that it exists
    EXPECT_TRUE(makeDirectoryTree(at(QString::fromUtf8(c.relative))));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MakeDirectoryTree,
    testing::Values(TreeCase{"Plain", "a/b/c", "a/b/c"},
                    TreeCase{"DoubledSlash", "a//b/c", "a/b/c"},
                    TreeCase{"Backslashes", "a\\b\\c", "a/b/c"},
                    TreeCase{"DoubledBackslash", "a\\\\b/c", "a/b/c"},
                    TreeCase{"TrailingSlash", "a/b/", "a/b"},
                    TreeCase{"Chinese", "图片/店铺", "图片/店铺"}),
    [](const testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

TEST_F(FileSystemTest, EmptyPathCountsAsMade)
{
    EXPECT_TRUE(makeDirectoryTree(QString()));
}

// Two different refusals: a plain file in the middle of the path, and a plain file at its very
// end. A name that exists without being a folder does not count as made.
TEST_F(FileSystemTest, FolderBelowAFileCannotBeMade)
{
    makeFile(QStringLiteral("plain"));
    EXPECT_FALSE(makeDirectoryTree(at(QStringLiteral("plain/sub/deeper"))));
    EXPECT_FALSE(makeDirectoryTree(at(QStringLiteral("plain"))));
}

// Workers that make the same folder at the same moment all succeed.
TEST_F(FileSystemTest, ConcurrentCallsForTheSameTreeAllSucceed)
{
    // Three levels are missing, so workers can collide at each of them. A worker that finds a
    // level just made by another must go on and still report success.
    const QString target = at(QStringLiteral("shop/album/deep"));
    std::atomic<int> succeeded{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&] { succeeded += makeDirectoryTree(target) ? 1 : 0; });
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(succeeded.load(), 8);
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(FileSystemTest, DirectoryExistsOnlyForFolders)
{
    makeFile(QStringLiteral("file"));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("folder")));

    EXPECT_TRUE(directoryExists(at(QStringLiteral("folder"))));
    EXPECT_FALSE(directoryExists(at(QStringLiteral("file"))));
    EXPECT_FALSE(directoryExists(at(QStringLiteral("missing"))));
    // An empty path is no existing folder, although makeDirectoryTree reports success for the same
    // input.
    EXPECT_FALSE(directoryExists(QString()));
}

TEST_F(FileSystemTest, ReplaceFileContentsWritesNewAndReplacesOld)
{
    const QString path = at(QStringLiteral("picture.jpg"));
    ASSERT_TRUE(replaceFileContents(path, "first"));
    ASSERT_TRUE(replaceFileContents(path, "second, longer"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second, longer"));
    // The only entry left is the target itself, so neither of the two writes left a temporary file
    // beside it.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("picture.jpg")});
}

TEST_F(FileSystemTest, ReplaceFileContentsGivesOrdinaryPermissions)
{
    const QString path = at(QStringLiteral("p.png"));
    ASSERT_TRUE(replaceFileContents(path, "x"));
    // A file that kept the owner-only mode usual for temporary files would fail here. The check
    // relies on a umask that leaves reading to others, such as 022.
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ReadOther);
}

struct ReplaceFailure
{
    const char *name;
    const char *relative;
    friend void PrintTo(const ReplaceFailure &c, std::ostream *os) { *os << c.name; }
};

class ReplaceFileContentsFailure : public FileSystemTest,
                                   public testing::WithParamInterface<ReplaceFailure>
{
};

// Each failure leaves no file, and no temporary file, behind.
TEST_P(ReplaceFileContentsFailure, LeavesNothingBehind)
{
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("existing-folder")));
    // Taken after the folder is made, so the comparison below shows only what the failed call
    // changed. It also shows that a missing parent folder is not created.
    const QStringList before = entries();

    EXPECT_FALSE(replaceFileContents(at(QString::fromUtf8(GetParam().relative)), "bytes"));
    EXPECT_EQ(entries(), before);
    // entries() does not look into subfolders, so a file left inside this one has to be looked for
    // separately.
    EXPECT_TRUE(QDir(at(QStringLiteral("existing-folder"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ReplaceFileContentsFailure,
    testing::Values(ReplaceFailure{"MissingFolder", "missing/picture.jpg"},
                    ReplaceFailure{"TargetIsAFolder", "existing-folder"},
                    ReplaceFailure{"NameTooLong", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.jpg"}),
    [](const testing::TestParamInfo<ReplaceFailure> &info) { return std::string(info.param.name); });

// The system would end such a path at the zero character and so reach another file or folder:
// "new" below instead of a picture inside "new<zero>x", or "folder" for "folder<zero>x".
TEST_F(FileSystemTest, PathWithAZeroCharacterNamesNothing)
{
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("folder")));
    // Built from a QChar because a C string literal would end at the zero. The result is a string
    // of length one, not an empty one.
    const QString zero(QChar(0));

    for (const QString &path : {at("new" + zero + "x/picture.jpg"), at("picture" + zero + ".jpg"),
                                at("folder" + zero + "x/picture.jpg")}) {
        // Shows the zero as '@' to keep the failing path readable in the test report.
        SCOPED_TRACE(QString(path).replace(QChar(0), QLatin1Char('@')).toStdString());
        EXPECT_FALSE(replaceFileContents(path, "bytes"));
    }
    EXPECT_FALSE(directoryExists(at("folder" + zero + "x")));
    EXPECT_FALSE(makeDirectoryTree(at("made" + zero + "x/deeper")));

    EXPECT_EQ(entries(), QStringList{QStringLiteral("folder")});
    EXPECT_TRUE(QDir(at(QStringLiteral("folder"))).isEmpty());
}
