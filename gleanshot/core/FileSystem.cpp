#include "gleanshot/core/FileSystem.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A zero character would end the system's form of the path early and so name another file or
// folder; such a path names nothing.
bool namesNothing(const QString &path) { return path.contains(QChar(0)); }

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

QString normalisedSeparators(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

// A hidden name of fixed, short length, so a long target name cannot make it too long.
QString temporarySibling(const QString &path)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    const quint64 token = QRandomGenerator::global()->generate64();
    return folder + QStringLiteral(".gs-%1.tmp").arg(token, 16, 16, QLatin1Char('0'));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool directoryExists(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && !namesNothing(path) && ::stat(nativePath(path).constData(), &info) == 0
           && S_ISDIR(info.st_mode);
}

bool makeDirectoryTree(const QString &path)
{
    if (namesNothing(path))
        return false;
    const QString normalised = normalisedSeparators(path);
    if (normalised.isEmpty() || directoryExists(normalised))
        return true;
    const int slash = int(normalised.lastIndexOf(QLatin1Char('/')));
    const QString parent = slash >= 0 ? normalised.left(slash) : QString();
    if (!makeDirectoryTree(parent))
        return false;
    if (::mkdir(nativePath(normalised).constData(), 0777) == 0)
        return true;
    // Another thread may have made the same folder in the meantime; that is success too.
    return errno == EEXIST && directoryExists(normalised);
}

bool replaceFileContents(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    if (namesNothing(path))
        return false;
    const QByteArray target = nativePath(path);
    const QByteArray temporary = nativePath(temporarySibling(path));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool complete = writeAll(fd, bytes) && (!syncToDisk || ::fsync(fd) == 0);
    complete = (::close(fd) == 0) && complete;
    if (complete && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}
