/*
 * Works out the program's name and builds the per-user folder paths from it. Each path is a Qt
 * standard location plus folderBaseName(), which prefers a name set with useFolderBaseName and
 * otherwise uses the one cut from the executable's path. The set name is guarded by a mutex; the
 * cut-out name is computed once and kept.
 */
#include "gleanshot/core/ProgramFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

namespace {

std::mutex g_folderNameMutex;
QString g_folderName; // empty: the module base name

QString programFilePath()
{
    // applicationFilePath() needs an application object; before there is one, Linux's /proc link
    // supplies the path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString inFolderNamedAfterProgram(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + folderBaseName();
}

} // namespace

QString moduleBaseNameOf(const QString &programPath)
{
    const qsizetype last = programPath.size() - 1;
    qsizetype nameEnd = programPath.size();
    // In "/opt/a.b.exe" the dots at 8 and 6 move nameEnd to 6, then the "/" at 4 ends the search
    // with the one character at 5, "a".
    for (qsizetype i = last; i >= 1; --i) {
        const QChar c = programPath.at(i);
        if (c == QLatin1Char('.'))
            nameEnd = i;
        else if (c == QLatin1Char('/') && i < last)
            return programPath.mid(i + 1, nameEnd - i - 1);
    }
    return QString();
}

QString moduleBaseName()
{
    static const QString name = moduleBaseNameOf(programFilePath());
    return name;
}

QString folderBaseName()
{
    {
        std::lock_guard guard(g_folderNameMutex);
        if (!g_folderName.isEmpty())
            return g_folderName;
    }
    return moduleBaseName();
}

void useFolderBaseName(const QString &name)
{
    std::lock_guard guard(g_folderNameMutex);
    g_folderName = name;
}

QString settingsDirectory()
{
    return inFolderNamedAfterProgram(QStandardPaths::GenericConfigLocation);
}

QString defaultDownloadDirectory()
{
    return inFolderNamedAfterProgram(QStandardPaths::DocumentsLocation);
}
