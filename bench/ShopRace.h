#pragma once
// What the harvest benchmarks share: the generated shop served by the benchmark's own loopback
// servers with a fixed latency before every answer, aria2c fetching a list of addresses from the
// same servers, and the figures they print.
#include "support/LoopbackHttpServer.h"
#include "support/ShopSite.h"

#include <QString>
#include <QStringList>

namespace gsbench {

// Every file of the site answers "/" + its path on its host, and the routes nginx would take (the
// search pages by page number, the redirected item) are added; every answer waits `latencyMs`.
void serveShop(gstest::LoopbackHttpServer &shop, gstest::LoopbackHttpServer &description,
               const gstest::ShopSite &site, int latencyMs);

// Every address a server has been asked for, in order.
QStringList requestedAddresses(const gstest::LoopbackHttpServer &server);

// The picture addresses of the shop's items, in order.
QStringList pictureAddresses(const gstest::ShopSite &site);

// Runs a program to its end with HOME (and XDG_CONFIG_HOME) in `home`; the wall-clock seconds,
// negative when it did not start or end within ten minutes.
double timedRun(const QString &program, const QStringList &arguments, const QString &home, int &exitCode);

// aria2c -j<workers> fetching every address into `folder` (one numbered file each); the seconds.
double runAria2(const QStringList &addresses, const QString &folder, const QString &home, int workers,
                int &exitCode);
bool hasAria2();

// Loopback bytes per second for one HttpClient fetch of a 16 MB answer from `server` (the best of
// three), for the transfer part of a floor.
double loopbackBytesPerSecond(gstest::LoopbackHttpServer &server);

int countFiles(const QString &folder);
// The peak resident memory of this process so far (VmHWM), in MB; -1 when unknown.
double peakResidentMegabytes();
const char *verdict(bool met);

} // namespace gsbench
