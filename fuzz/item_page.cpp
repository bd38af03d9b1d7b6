// The item page markers: processItem reads a fuzzed item page and a fuzzed description script
// (two parts of the input), served one per connection in the private network namespace. The scan
// finds the main, detail and description pictures; the run is cancelled once the first picture
// download starts, so an input costs at most one picture fetch.
#include "gleanshot/harvest/ItemProcessor.h"
#include "support/FixedDownloadContext.h"
#include "support/FuzzInputs.h"
#include "support/PrivateNetwork.h"
#include "support/RecordingStatusMonitor.h"
#include "support/ScriptedServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kParts = 2;   // the item page, the description script

gsfuzz::ScriptedServer *server()
{
    static std::unique_ptr<gsfuzz::ScriptedServer> instance = [] {
        std::unique_ptr<gsfuzz::ScriptedServer> made;
        if (gsfuzz::enterPrivateNetwork())
            made = std::make_unique<gsfuzz::ScriptedServer>();
        return made;
    }();
    return instance && instance->isListening() ? instance.get() : nullptr;
}

QByteArray served(const QByteArray &page)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n" + page;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gsfuzz::ensureCoreApplication();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    gsfuzz::ScriptedServer *scripted = server();
    if (!scripted)
        return 0;
    static QTemporaryDir runFolder;
    const std::vector<QByteArray> parts = gsfuzz::splitParts(gsfuzz::inputBytes(data, size), kParts);
    std::vector<QByteArray> answers;
    for (const QByteArray &part : parts)
        answers.push_back(served(part));
    scripted->script(answers);

    RecordingStatusMonitor monitor;
    monitor.cancelWhen([](const StatusCall &call) {
        return call.operation == QLatin1String("reportProgress") && call.message().startsWith(QStringLiteral(" 正在下载图"));
    });
    FixedDownloadContext context(QString::fromLatin1(gsfuzz::ScriptedServer::kHost), 3, 2);
    processItem(1, QStringLiteral("http://%1/item.htm?id=1").arg(QLatin1String(gsfuzz::ScriptedServer::kHost)),
                QStringLiteral("连衣裙"), runFolder.path(), context, monitor,
                QString::fromLatin1(gsfuzz::ScriptedServer::kHost));
    for (const QString &entry : QDir(runFolder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(runFolder.path() + QLatin1Char('/') + entry).removeRecursively();
    return 0;
}
