#pragma once
// Debian's nginx serving a ShopSite on port 80 of two loopback addresses of its own.
//
// The configuration, pid file, logs and temporary folders are generated into a folder given by
// the test (a temporary folder inside the build tree); the server runs as a daemon and is stopped
// by its pid when the object goes. When nginx is missing or port 80 cannot be bound, isRunning()
// is false and failureReason() says why, so the test can skip with that reason.
//
//     gstest::NginxServer server(work.path());
//     GS_SKIP_WITHOUT_NGINX(server);
//     gstest::ShopSite site(work.path() + "/site", server.shopHost(), server.descriptionHost());
//     ASSERT_TRUE(site.write());
//     ASSERT_TRUE(server.start(site));
#include "support/ShopSite.h"

#include <QString>
#include <QStringList>

namespace gstest {

class NginxServer
{
public:
    // Picks two free loopback addresses (127.0.x.y, a range the in-process test server never
    // uses) and the folder for the configuration; nothing runs yet.
    explicit NginxServer(QString workFolder);
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // False when no nginx program was found or no loopback address could bind port 80.
    bool isAvailable() const { return m_failure.isEmpty(); }
    bool isRunning() const { return m_pid > 0; }
    QString failureReason() const { return m_failure; }

    QString shopHost() const { return m_shopHost; }
    QString descriptionHost() const { return m_descriptionHost; }

    // Writes the configuration for `site` and starts nginx; waits (bounded) until both addresses
    // answer. False with failureReason() when it does not come up.
    bool start(const ShopSite &site);
    // Stops nginx by its pid and waits (bounded) until the process has gone.
    void stop();

    // Every request line the server has logged so far ("GET /a?b=1 HTTP/1.0"), in order, for
    // both hosts; each prefixed with the host it reached ("127.0.3.4 GET ...").
    QStringList loggedRequests() const;
    // The same lines, each followed by the status code of its answer ("... HTTP/1.0 403").
    QStringList loggedAnswers() const;
    // The configuration file written by start().
    QString configPath() const { return m_folder + QStringLiteral("/nginx.conf"); }

private:
    QString configText(const ShopSite &site) const;
    bool waitUntilAnswering() const;
    QStringList logLines(const QString &fileName) const;

    QString m_folder;
    QString m_program;
    QString m_shopHost;
    QString m_descriptionHost;
    QString m_failure;
    qint64 m_pid = 0;
};

} // namespace gstest

// Skips the current test, with the reason, when nginx cannot serve on loopback port 80.
#define GS_SKIP_WITHOUT_NGINX(server)                                                           \
    do {                                                                                        \
        if (!(server).isAvailable())                                                            \
            GTEST_SKIP() << "nginx on loopback port 80 not available: "                         \
                         << (server).failureReason().toStdString();                              \
    } while (0)
