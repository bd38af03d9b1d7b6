#pragma once
// The common ground of the harvesting tests: a loopback server that answers 404 to anything it
// was not told about, and a temporary folder the test writes into, with a list of every file
// written below it.
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class LoopbackWorkFolderTest : public testing::Test
{
protected:
    // outputFolder: the folder below the temporary one that the test hands to the code under
    // test (the download directory, the run folder), made before each test.
    explicit LoopbackWorkFolderTest(const QString &outputFolder) : m_outputFolder(outputFolder) {}

    void SetUp() override
    {
        GS_SKIP_WITHOUT_SERVER(m_server);
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir(m_work.path()).mkpath(m_outputFolder));
        m_server.setDefault(gstest::Answer::status(404, {{"Content-Type", "text/html"}}, "not found"));
    }

    // The full path of the output folder.
    QString outputFolder() const { return m_work.path() + QLatin1Char('/') + m_outputFolder; }

    // Every file below the temporary folder, hidden ones included, relative to it and sorted.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(m_work.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_work.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    gstest::LoopbackHttpServer m_server;
    QTemporaryDir m_work;

private:
    QString m_outputFolder;
};
