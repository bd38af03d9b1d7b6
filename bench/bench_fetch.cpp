// Fetch throughput of HttpClient against Debian's curl: a 32 MiB body, plain and gzip, served by the
// loopback test server; both clients fetch from the same server in the same run.
// Prints MB/s of each (best of several rounds), the ratio HttpClient / curl and the load average.
// Target: a ratio of at least 0.9 for plain and for gzip bodies.
#include "LoadAverage.h"
#include "gleanshot/http/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kBodySize = 32 * 1024 * 1024;
constexpr int kRounds = 8;

// Text-like bytes: words from a small vocabulary in random order, so gzip has work to do on both
// sides (ratio about 3:1) but no trivially repeated block.
QByteArray makeBody()
{
    static const char *const words[] = {"<li ", "class=\"item\" ", "href=\"http://item.example/", "id=",
                                        "</a>", "<img src=\"", ".jpg\" ", "price ", "\n", "data-sku="};
    std::mt19937 generator(7);
    QByteArray body;
    body.reserve(kBodySize + 64);
    while (body.size() < kBodySize) {
        body += words[generator() % std::size(words)];
        body += QByteArray::number(generator() % 100000);
    }
    body.truncate(kBodySize);
    return body;
}

double megabytesPerSecond(Clock::duration elapsed)
{
    return double(kBodySize) / 1e6 / std::chrono::duration<double>(elapsed).count();
}

// One timed fetch: its duration, or nothing when the result was wrong (checked after the clock).
using TimedFetch = std::function<std::optional<Clock::duration>()>;

// Best throughput of several runs of `fetchOnce`; -1 when a run went wrong.
double bestRate(const TimedFetch &fetchOnce)
{
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto elapsed = fetchOnce();
        if (!elapsed)
            return -1;
        best = std::max(best, megabytesPerSecond(*elapsed));
    }
    return best;
}

std::optional<Clock::duration> fetchWithClient(const QString &url, const QByteArray &expected)
{
    HttpClient client;
    const auto start = Clock::now();
    const int result = client.fetch(url, 1);
    const auto elapsed = Clock::now() - start;
    if (result != 1 || client.getBody() != expected)
        return std::nullopt;
    return elapsed;
}

// curl writes the body to /dev/null and prints the size of what it downloaded (compressed size
// with --compressed), which must match what was served.
std::optional<Clock::duration> fetchWithCurl(const QString &url, bool compressed, qsizetype servedSize)
{
    QStringList arguments{"-s", "-o", "/dev/null", "-w", "%{size_download}"};
    if (compressed)
        arguments << "--compressed";
    arguments << url;
    QProcess curl;
    const auto start = Clock::now();
    curl.start("curl", arguments);
    const bool finished = curl.waitForFinished(60000);
    const auto elapsed = Clock::now() - start;
    if (!finished || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0
        || curl.readAllStandardOutput().trimmed().toLongLong() != servedSize)
        return std::nullopt;
    return elapsed;
}

int report(const char *name, double client, double curl)
{
    if (client < 0 || curl < 0) {
        std::printf("%-6s  failed (client %s, curl %s)\n", name, client < 0 ? "wrong" : "ok", curl < 0 ? "wrong" : "ok");
        return 1;
    }
    std::printf("%-6s  HttpClient %8.1f MB/s   curl %8.1f MB/s   ratio %.2f\n", name, client, curl, client / curl);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gstest::LoopbackHttpServer server;
    if (!server.isListening()) {
        std::printf("skipped: %s\n", qPrintable(server.failureReason()));
        return 0;
    }
    const QByteArray body = makeBody();
    const QByteArray gzip = gstest::gzipBytes(body);
    server.on("/plain", gstest::Answer::status(200, {{"Content-Type", "application/octet-stream"},
                                                      {"Content-Length", QByteArray::number(body.size())}}, body));
    server.on("/gzip", gstest::Answer::compressed(body, "gzip", {{"Content-Length", QByteArray::number(gzip.size())}}));
    std::printf("body %lld bytes, gzip %lld bytes, best of %d rounds, server %s\n",
                static_cast<long long>(body.size()), static_cast<long long>(gzip.size()), kRounds,
                qPrintable(server.host()));

    const QString plainUrl = server.url("/plain");
    const QString gzipUrl = server.url("/gzip");
    // "--client-only plain|gzip": only HttpClient's fetches, many rounds, for a profiler.
    if (argc == 3 && QByteArray(argv[1]) == "--client-only") {
        const bool gzipped = QByteArray(argv[2]) == "gzip";
        for (int round = 0; round < 25 * kRounds; ++round) {
            if (!fetchWithClient(gzipped ? gzipUrl : plainUrl, body))
                return 1;
        }
        return 0;
    }
    int failures = 0;
    failures += report("plain", bestRate([&] { return fetchWithClient(plainUrl, body); }),
                       bestRate([&] { return fetchWithCurl(plainUrl, false, body.size()); }));
    failures += report("gzip", bestRate([&] { return fetchWithClient(gzipUrl, body); }),
                       bestRate([&] { return fetchWithCurl(gzipUrl, true, gzip.size()); }));
    std::printf("target: ratio at least 0.9 for each; load average %s\n", gleanshot::bench::loadAverage().c_str());
    return failures == 0 ? 0 : 1;
}
