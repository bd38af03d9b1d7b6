// A picture whose answer passes the client's body cap is not written at all.
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/harvest/PictureDownload.h"
#include "support/FixedDownloadContext.h"
#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gstest::Answer;

// Serves two pictures one byte over 256 MiB, one plain and one gzip-coded, checks that neither
// leaves a file, and then fetches a small one into the same folder to show that the failures have
// no after-effect.
TEST(PictureDownloadCap, PictureBeyondTheCapLeavesNoFileAndTheNextOneIsWritten)
{
    IsolatedHome home;
    gstest::LoopbackHttpServer server;
    GS_SKIP_WITHOUT_SERVER(server);
    QTemporaryDir album;
    ASSERT_TRUE(album.isValid());
    FixedDownloadContext context(QStringLiteral("shop.example"), 2, 2);
    AppSettings settings;

    const qsizetype overCap = qsizetype(256) * 1024 * 1024 + 1;
    server.on("/big.jpg", Answer::ok(QByteArray(overCap, 'j'), "image/jpeg"));
    // Equal bytes shrink to a tiny fraction under gzip, so counting only the bytes on the wire
    // would let this body through; the unpacked size has to count.
    server.on("/bomb.jpg", Answer::compressed(QByteArray(overCap, '\0'), "gzip", {{"Content-Type", "image/jpeg"}}));
    server.on("/fine.jpg", Answer::ok("JPEG", "image/jpeg"));

    downloadPicture(1, context, 1, QStringLiteral("a"), QStringLiteral("主图"),
                    PictureEntry{server.url("/big.jpg"), QStringLiteral("a"), album.path(), 0}, settings);
    downloadPicture(2, context, 1, QStringLiteral("a"), QStringLiteral("主图"),
                    PictureEntry{server.url("/bomb.jpg"), QStringLiteral("a"), album.path(), 0}, settings);
    EXPECT_TRUE(QDir(album.path()).isEmpty());

    downloadPicture(3, context, 1, QStringLiteral("a"), QStringLiteral("主图"),
                    PictureEntry{server.url("/fine.jpg"), QStringLiteral("a"), album.path(), 0}, settings);
    // Number 3 and the kind name form the name; the listing also proves that nothing else
    // appeared.
    EXPECT_EQ(QDir(album.path()).entryList(QDir::Files), QStringList{QStringLiteral("3主图.jpg")});
}
