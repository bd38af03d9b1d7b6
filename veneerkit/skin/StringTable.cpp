/*
 * Keeps the texts in one process-wide hash, reached under one mutex so that different threads can
 * register and look up texts.
 */
#include "veneerkit/skin/StringTable.h"

#include <QHash>
#include <QMutex>

namespace {
QMutex &tableLock()
{
    static QMutex lock;
    return lock;
}
QHash<quint32, QString> &table()
{
    static QHash<quint32, QString> strings;
    return strings;
}
} // namespace

void SetResourceString(quint32 id, const QString &text)
{
    QMutexLocker locker(&tableLock());
    // Registering an id again replaces its text.
    table().insert(id, text);
}

QString LoadResourceString(quint32 id)
{
    QMutexLocker locker(&tableLock());
    const auto found = table().constFind(id);
    return found != table().constEnd() ? *found : QStringLiteral("");
}
