#pragma once
// A main window over the fake pages, initialised, with helpers to wait while events flow.
#include "support/EventWait.h"
#include "FakePages.h"

#include "gleanshot/app/shell/ImageDownloadDlg.h"
#include "veneerkit/skin/NormButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using gstest::waitUntil;

class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture()
    {
        auto browserPage = std::make_unique<FakeBrowserPage>();
        auto downloadPage = std::make_unique<FakeDownloadPage>();
        browser = browserPage.get();
        download = downloadPage.get();
        window = std::make_unique<CImageDownloadDlg>(std::move(browserPage), std::move(downloadPage));
        window->InitDialog();
    }

    // Sizes the window so that its client area is cx x cy.
    void setClientSize(int cx, int cy)
    {
        window->resize(window->size() - window->ClientArea()->size() + QSize(cx, cy));
    }
    QString status() const { return window->statusBar().text(); }
    // "暂停", "继续", "取消", "清空列表" as 1/0.
    QString queueButtons() const
    {
        QString states;
        for (int id : {1046, 1012, 1007, 1009})
            states += window->queueView().button(id)->isEnabled() ? u'1' : u'0';
        return states;
    }
    bool queueButtonsAre(const char *states)
    {
        const bool reached = waitUntil([&] { return queueButtons() == QLatin1String(states); }, 10000);
        if (!reached)
            ADD_FAILURE() << "queue buttons " << queueButtons().toStdString() << ", not " << states;
        return reached;
    }
    // The modal dialog that `action` opens, closed again at once; nullptr when none opens.
    QString modalOpenedBy(const std::function<void()> &action)
    {
        QString opened;
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                static_cast<QDialog *>(modal)->done(0);
            }
        });
        probe.start();
        action();
        waitUntil([] { return false; }, 150);
        return opened;
    }

    FakeBrowserPage *browser = nullptr;
    FakeDownloadPage *download = nullptr;
    std::unique_ptr<CImageDownloadDlg> window;
};
