// The download view as the main window's download page.
#include "gleanshot/app/DownloadView.h"
#include "gleanshot/app/shell/ProgramPages.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/ICookieSource.h"

namespace {

class DownloadPage final : public IDownloadPage
{
public:
    CColorDialogEx *page() override { return &m_view; }
    void setStatusMonitor(IStatusMonitor *monitor) override { m_view.setStatusMonitor(monitor); }
    void setCookieSource(std::shared_ptr<const ICookieSource> cookies) override
    {
        // The view holds the cache by pointer; the page keeps it alive as long as the view.
        m_cookies = std::move(cookies);
        m_view.setCookieSource(m_cookies.get());
    }
    void onContinueDownload() override { m_view.onContinueDownload(); }
    void showBasicSettings() override { m_view.showBasicSettings(); }
    bool isCrawlActive() const override { return m_view.isCrawlActive(); }
    bool isLoaderActive() const override { return m_view.isLoaderActive(); }
    bool isRunActive() const override { return m_view.isRunActive(); }
    ThreadPool &downloadPool() override { return m_view.downloadPool(); }
    ThreadPool &picturePool() override { return m_view.picturePool(); }

    CDownloadView &view() { return m_view; }

private:
    std::shared_ptr<const ICookieSource> m_cookies;   // declared first: it outlives the view
    mutable CDownloadView m_view{SettingsStore::instance()};
};

} // namespace

std::unique_ptr<IDownloadPage> makeProgramDownloadPage()
{
    return std::make_unique<DownloadPage>();
}
