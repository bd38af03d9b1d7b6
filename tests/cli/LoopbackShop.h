#pragma once
// A small category shop on the in-process loopback server, for the command-line tests that need
// to script answers: one listing page per `pages`, `entriesPerPage` entries each, every item
// page the typical item (six pictures, two of them in its description script, all served by the
// same server).
#include "crawl/ShopPages.h"
#include "item/ItemPages.h"
#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace clishop {

// The bytes the server answers a picture path with.
inline QByteArray pictureBytes(const char *path)
{
    return QByteArray("\xFF\xD8\xFF\xE0-picture-") + path + QByteArray(2000, 'p');
}

// The listing address to type (category mode).
inline QString listAddress(const gstest::LoopbackHttpServer &server)
{
    return server.url(QStringLiteral("/list.htm?pageNo=1"));
}

inline void serveShop(gstest::LoopbackHttpServer &server, int pages, int entriesPerPage,
                      int pictureDelayMs = 0)
{
    for (int page = 1; page <= pages; ++page) {
        const std::optional<QString> next =
            page < pages ? std::optional(QStringLiteral("/list.htm?pageNo=%1").arg(page + 1)) : std::nullopt;
        server.on("/list.htm?pageNo=" + QByteArray::number(page),
                  gstest::Answer::ok(shoppages::gbk(shoppages::listingPage(server.host(), page, entriesPerPage, next)),
                                     "text/html; charset=gbk"));
        for (int entry = 1; entry <= entriesPerPage; ++entry) {
            const QString address = shoppages::itemAddress(server.host(), page, entry);
            const QByteArray target = address.mid(address.indexOf(QLatin1Char('/'), 7)).toLatin1();
            server.on(target, gstest::Answer::ok(shoppages::gbk(itempages::withHost(itempages::kTypicalItem, server.host())),
                                                 "text/html; charset=gbk"));
        }
    }
    server.on("/i1/12345678/desc.js?var=desc",
              gstest::Answer::ok(shoppages::gbk(itempages::withHost(itempages::kTypicalDescription, server.host())),
                                 "application/javascript; charset=gbk"));
    for (const itempages::SavedPicture &picture : itempages::kTypicalPictures)
        server.on(picture.path, gstest::Answer::ok(pictureBytes(picture.path), "image/jpeg").delayed(pictureDelayMs));
}

// How many requests asked for one of the typical item's pictures.
inline int pictureRequests(const gstest::LoopbackHttpServer &server)
{
    int count = 0;
    for (const QByteArray &target : server.targets())
        for (const itempages::SavedPicture &picture : itempages::kTypicalPictures)
            count += target == picture.path;
    return count;
}

} // namespace clishop
