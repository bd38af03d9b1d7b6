#pragma once
// A download context with fixed answers: the shop host and the two album counts of a run.
#include "gleanshot/harvest/IDownloadContext.h"

#include <QString>

class FixedDownloadContext : public IDownloadContext
{
public:
    FixedDownloadContext(QString host, int total, int selected)
        : m_host(std::move(host)), m_total(total), m_selected(selected)
    {
    }

    QString shopHost() const override { return m_host; }
    int totalAlbums() const override { return m_total; }
    int selectedAlbums() const override { return m_selected; }

private:
    QString m_host;
    int m_total;
    int m_selected;
};
