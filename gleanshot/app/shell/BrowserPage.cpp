// The browser view as the main window's browser page.
#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/app/shell/ProgramPages.h"
#include "gleanshot/harvest/Marketplace.h"

namespace {

// Adapts CHtmlShowView to the IBrowserPage interface by passing each call on to the view it holds.
class BrowserPage final : public IBrowserPage
{
public:
    explicit BrowserPage(const QString &firstAddress) : m_view(nullptr, firstAddress) {}
    CColorDialogEx *page() override { return &m_view; }
    void setStatusMonitor(IStatusMonitor *monitor) override { m_view.setStatusMonitor(monitor); }
    std::shared_ptr<const ICookieSource> cookieSource() const override { return m_view.cookieSource(); }
    bool isGrabActive() const override { return m_view.isGrabActive(); }

private:
    // Held by value, so the pointer from page() dies with this object. If the view is given a Qt
    // parent, this object must be destroyed before that parent, which would otherwise delete the
    // member.
    CHtmlShowView m_view;
};

} // namespace

std::unique_ptr<IBrowserPage> makeProgramBrowserPage(const QString &firstAddress)
{
    return std::make_unique<BrowserPage>(firstAddress);
}
