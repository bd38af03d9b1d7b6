#pragma once
// A folder opener for tests: it opens nothing and keeps every folder it was asked to open, in
// order. Runs and grabs ask from their own threads, so it is guarded.
#include "gleanshot/harvest/IFolderOpener.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace gstest {

class RecordingFolderOpener : public IFolderOpener
{
public:
    void openFolder(const QString &path) override
    {
        std::lock_guard lock(m_mutex);
        m_opened << path;
    }
    QStringList opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_opened;
};

} // namespace gstest
