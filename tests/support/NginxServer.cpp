/*
 * Runs an nginx daemon that serves a written shop site on two loopback addresses. The constructor
 * looks for the program and for two addresses where port 80 can be bound. start() then writes the
 * configuration, launches nginx, takes the daemon's pid from its pid file and polls both
 * addresses; stop() ends the daemon by that pid. A non-empty m_failure makes start() refuse, and a
 * positive m_pid means there is a daemon to stop. The site must be built with the hosts picked
 * here, because the listen addresses come from the site while the polling uses the members.
 */
#include "support/NginxServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gstest {

namespace {

// Whether a TCP socket can bind (bindOnly) or connect to port 80 of `host`.
bool probePort80(const QString &host, bool bindOnly)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // Lets the bind succeed while closed connections of an earlier server on the same address
    // still linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    const auto *raw = reinterpret_cast<const sockaddr *>(&address);
    // The socket is bound but never listens and is closed before the return, so the probe tests
    // the port without reserving it.
    const bool ok = bindOnly ? ::bind(fd, raw, sizeof address) == 0
                             : ::connect(fd, raw, sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Whether the process has ended: gone, or a zombie that nobody reaps (the daemon's parent is not
// this process).
bool processEnded(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the pid can be signalled; a failure counts
    // as ended.
    if (::kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may hold spaces or a ")" itself, so the search
    // runs from the end. In "412 (nginx) Z 1" the state letter is two characters after the last
    // ")".
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

QString findNginx()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (!onPath.isEmpty())
        return onPath;
    // The sbin folders are often missing from an ordinary user's PATH, so they are searched by
    // name.
    return QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

// The pictures of the first item (not its thumbnail) sent at a set rate, when the options ask.
QString firstItemThrottle(const ShopSiteOptions &options)
{
    if (options.firstItemBytesPerSecond <= 0)
        return QString();
    // The name part allows neither a dot nor an underscore: i0-main.jpg matches,
    // i0-main.jpg_160x160.jpg does not.
    return QStringLiteral("    location ~ ^/pic/i0-[a-z0-9]+[.](jpg|png|gif)$ { limit_rate %1; }\n")
        .arg(options.firstItemBytesPerSecond);
}

} // namespace

NginxServer::NginxServer(QString workFolder) : m_folder(std::move(workFolder))
{
    m_program = findNginx();
    if (m_program.isEmpty()) {
        m_failure = QStringLiteral("no nginx program (make deps installs it)");
        return;
    }
    // 127.0.a.b with a from the process id: parallel test processes stay apart.
    const unsigned a = 1 + unsigned(getpid()) % 250;
    QStringList free;
    for (unsigned b = 1; b < 255 && free.size() < 2; ++b) {
        const QString host = QStringLiteral("127.0.%1.%2").arg(a).arg(b);
        if (probePort80(host, true))
            free << host;
    }
    if (free.size() < 2) {
        m_failure = QStringLiteral("cannot bind port 80 on 127.0.%1.x: %2")
                        .arg(a)
                        .arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_shopHost = free.at(0);
    m_descriptionHost = free.at(1);
}

NginxServer::~NginxServer()
{
    stop();
}

// The pieces are joined before arg() runs, so %1 to %9 are numbered across the whole text. The
// throttle line has already had its own %1 filled and brings no new marker. All nine values go in
// with one call, so a percent sign inside a folder path is not taken for a marker. Names such as
// $1 and $arg_pageNo belong to nginx.
QString NginxServer::configText(const ShopSite &site) const
{
    // Started as root, nginx would otherwise run its workers as an unprivileged user, who may not
    // be able to read the test's folder.
    const QString user = ::geteuid() == 0 ? QStringLiteral("user root;\n") : QString();
    const QString shop = site.shopHost();
    return (QStringLiteral(
               "%1worker_processes 1;\n"
               "pid %2/nginx.pid;\n"
               "error_log %2/error.log warn;\n"
               "events { worker_connections 512; }\n"
               "http {\n"
               "  types { text/html htm html; application/javascript js; image/jpeg jpg;\n"
               "          image/png png; image/gif gif; }\n"
               "  default_type application/octet-stream;\n"
               "  log_format requests '$server_addr $request';\n"
               "  access_log %2/access.log requests;\n"
               "  log_format answers '$server_addr $request $status';\n"
               "  access_log %2/answers.log answers;\n"
               "  client_body_temp_path %2/tmp/body; proxy_temp_path %2/tmp/proxy;\n"
               "  fastcgi_temp_path %2/tmp/fastcgi; uwsgi_temp_path %2/tmp/uwsgi;\n"
               "  scgi_temp_path %2/tmp/scgi;\n"
               "  sendfile on; tcp_nodelay on; keepalive_timeout 0;\n"
               "  charset gbk; charset_types text/html application/javascript;\n"
               "  server {\n"
               "    listen %3:80;\n"
               "    root %4;\n"
               // The whole-shop search pages: pageNo picks the file; they are sent gzip-compressed.
               "    location = /search.htm { try_files /search-$arg_pageNo.htm /search-1.htm; }\n"
               "    location ~ ^/search-[0-9]+[.]htm$ {\n"
               "      gzip on; gzip_http_version 1.0; gzip_min_length 0; gzip_types text/html;\n"
               "    }\n"
               "    location = /category-7.htm { try_files /category-7-$arg_pageNo.htm /category-7-1.htm; }\n"
               // The members-only pages need the cookie that the login page sets.
               "    location = /members.htm {\n"
               "      if ($cookie_%6 != \"%7\") { return 403; }\n"
               "      try_files /members-$arg_pageNo.htm /members-1.htm;\n"
               "    }\n"
               "    location = /login.htm { add_header Set-Cookie \"%6=%7; Path=/\"; }\n"
               "    location /go/ { rewrite ^/go/(.*)$ http://%5/item/$1 redirect; }\n")
            + firstItemThrottle(site.options())
            + QStringLiteral(
               "  }\n"
               "  server {\n"
               "    listen %8:80;\n"
               "    root %9;\n"
               "  }\n"
               "}\n"))
        .arg(user, m_folder, shop, site.shopRoot(), shop,
             QString::fromLatin1(ShopSite::loginCookieName()),
             QString::fromLatin1(ShopSite::loginCookieValue()), site.descriptionHost(),
             site.descriptionRoot());
}

bool NginxServer::start(const ShopSite &site)
{
    if (!isAvailable())
        return false;
    // A daemon from an earlier start holds the addresses, and its pid would be overwritten below.
    stop();
    // nginx creates the body, proxy and similar folders itself, but not the parent they share.
    QDir().mkpath(m_folder + QStringLiteral("/tmp"));
    QFile config(configPath());
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || config.write(configText(site).toUtf8()) < 0) {
        m_failure = QStringLiteral("cannot write %1").arg(configPath());
        return false;
    }
    // Flushes the text before nginx reads the file.
    config.close();
    // Without this, the wait below could read the pid of an earlier daemon.
    QFile::remove(m_folder + QStringLiteral("/nginx.pid"));

    QProcess nginx;
    nginx.setProcessChannelMode(QProcess::MergedChannels);
    nginx.start(m_program, {QStringLiteral("-p"), m_folder, QStringLiteral("-c"), configPath(),
                            QStringLiteral("-e"), m_folder + QStringLiteral("/error.log")});
    // The master forks into the background and the starting process returns.
    if (!nginx.waitForFinished(15000) || nginx.exitCode() != 0) {
        m_failure = QStringLiteral("nginx did not start: %1")
                        .arg(QString::fromLocal8Bit(nginx.readAll()).trimmed());
        return false;
    }
    QFile pidFile(m_folder + QStringLiteral("/nginx.pid"));
    // The pid file can be absent or still empty for a moment; empty text converts to 0 and the
    // loop tries again.
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(10)) {
        if (pidFile.open(QIODevice::ReadOnly)) {
            m_pid = pidFile.readAll().trimmed().toLongLong();
            pidFile.close();
            if (m_pid > 0)
                break;
        }
    }
    if (m_pid <= 0 || !waitUntilAnswering()) {
        m_failure = QStringLiteral("nginx started but does not answer on %1 and %2")
                        .arg(m_shopHost, m_descriptionHost);
        // Ends a daemon that has a pid but does not answer, so a failed start leaves isRunning()
        // false.
        stop();
        return false;
    }
    return true;
}

bool NginxServer::waitUntilAnswering() const
{
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(10)) {
        if (probePort80(m_shopHost, false) && probePort80(m_descriptionHost, false))
            return true;
    }
    return false;
}

void NginxServer::stop()
{
    if (m_pid <= 0)
        return;
    const pid_t pid = pid_t(m_pid);
    // Cleared before the wait, so a second stop() does nothing.
    m_pid = 0;
    ::kill(pid, SIGTERM);
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(10)) {
        if (processEnded(pid))
            return;
    }
    ::kill(pid, SIGKILL);
}

// nginx appends to its logs, so lines from an earlier start in the same folder are still included.
// A log that cannot be opened gives an empty list.
QStringList NginxServer::logLines(const QString &fileName) const
{
    QFile log(m_folder + QLatin1Char('/') + fileName);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList NginxServer::loggedRequests() const
{
    return logLines(QStringLiteral("access.log"));
}

QStringList NginxServer::loggedAnswers() const
{
    return logLines(QStringLiteral("answers.log"));
}

} // namespace gstest
