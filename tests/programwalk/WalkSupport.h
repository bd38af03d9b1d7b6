#pragma once
// What the walks through the program share: waiting while events flow, and a browser page that
// plays no part (no engine, no cookies, no grab).
#include "support/EventWait.h"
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

using gstest::waitUntil;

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
