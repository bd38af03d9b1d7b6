#pragma once
// What the walks through the program share: waiting while events flow, and a browser page that
// plays no part (no engine, no cookies, no grab).
#include "gleanshot/app/shell/ImageDownloadDlg.h"
#include "gleanshot/app/shell/ShellPages.h"
#include "gleanshot/harvest/ICookieSource.h"
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/NormButton.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Processes events until `condition` holds (true) or `timeoutMs` has passed (false).
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class BlankBrowserPage final : public IBrowserPage
{
public:
    BlankBrowserPage() { m_page.SetWindowStyle(vk::kChildPageStyle); }
    CColorDialogEx *page() override { return &m_page; }
    void setStatusMonitor(IStatusMonitor *) override {}
    std::shared_ptr<const ICookieSource> cookieSource() const override { return nullptr; }
    bool isGrabActive() const override { return false; }

private:
    CGrayDialogEx m_page{129};
};
