// The loopback test server itself: routing, recording, and the ways of sending an answer.
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>

namespace {

using namespace std::chrono;

// Talks to the loopback server over plain sockets, without the HTTP client, so the server is
// tested on its own. A test registers answers by request target, calls exchange for each
// connection, then compares the bytes received, the way the connection ended and, where it
// matters, the timing. Compressed bodies are checked apart from the server, by inflating them with
// zlib again.
struct RawExchange {
    QByteArray received;
    // True only after an orderly close; a passed limit, a receive error and a failed connect all
    // leave it false.
    bool closedByServer = false;
    // Stays at -1 when no byte arrived, so a lower bound on the delay also fails for an empty
    // answer.
    milliseconds firstByteAfter{-1};
};

// Sends `request` to port 80 of `host` and reads until the server closes or `limit` passes.
RawExchange exchange(const QString &host, const QByteArray &request, milliseconds limit = seconds(5))
{
    RawExchange result;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return result;
    }
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    // The clock starts once the request is sent, so connecting does not count towards the limit or
    // the first byte's delay.
    const auto start = steady_clock::now();
    char buffer[4096];
    while (steady_clock::now() - start < limit) {
        pollfd waiting{fd, POLLIN, 0};
        // Waiting in 20 ms slices brings the loop back to its limit check even when the server
        // stays silent; a plain recv would block for as long as the connection stayed open.
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            // recv returns 0 for an orderly close and -1 for an error such as a reset.
            result.closedByServer = got == 0;
            break;
        }
        if (result.received.isEmpty())
            result.firstByteAfter = duration_cast<milliseconds>(steady_clock::now() - start);
        result.received.append(buffer, got);
    }
    ::close(fd);
    return result;
}

QByteArray inflateAll(const QByteArray &compressed, int windowBits)
{
    z_stream stream{};
    // The window bits also choose the wrapping zlib expects: 15 for a zlib header, 15 + 16 for
    // gzip, -15 for raw deflate with no header.
    inflateInit2(&stream, windowBits);
    // Room for 1 MiB of output. Anything longer would not reach Z_STREAM_END and would come back
    // as the broken marker.
    QByteArray out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // One call with Z_FINISH is enough because the whole input and the output room are supplied up
    // front.
    const int result = inflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray("<broken>");
}

const QByteArray kGet = "GET /a?b=1 HTTP/1.0\r\nHost:x\r\n\r\n";

} // namespace

TEST(LoopbackHttpServer, AddressIsOwnLoopbackAddressAndUniquePerObject)
{
    gstest::LoopbackHttpServer first;
    gstest::LoopbackHttpServer second;
    GS_SKIP_WITHOUT_SERVER(first);
    // Once the first server could bind, the second must too: both use port 80, but on different
    // loopback addresses.
    ASSERT_TRUE(second.isListening());
    EXPECT_TRUE(first.host().startsWith("127."));
    EXPECT_NE(first.host(), "127.0.0.1");
    EXPECT_NE(first.host(), second.host());
    EXPECT_EQ(first.url("/x?y=1"), "http://" + first.host() + "/x?y=1");
}

TEST(LoopbackHttpServer, RoutesByExactTargetAndRecordsRawRequests)
{
    gstest::LoopbackHttpServer server;
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/a?b=1", gstest::Answer::raw("exact"));
    server.setDefault(gstest::Answer::raw("other"));

    EXPECT_EQ(exchange(server.host(), kGet).received, "exact");
    // The query is part of the target, so "/a" does not match the route "/a?b=1" and gets the
    // default answer.
    EXPECT_EQ(exchange(server.host(), "GET /a HTTP/1.0\r\n\r\n").received, "other");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], kGet);
    EXPECT_EQ(server.targets(), (std::vector<QByteArray>{"/a?b=1", "/a"}));
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST(LoopbackHttpServer, BuildsStatusLineHeadersAndBody)
{
    // Header names keep the case they were given, and an empty value still yields its line, "X: ".
    EXPECT_EQ(gstest::Answer::status(404, {{"set-cookie", "a=1"}, {"X", ""}}, "body").bytes,
              "HTTP/1.0 404 Not Found\r\nset-cookie: a=1\r\nX: \r\n\r\nbody");
    EXPECT_EQ(gstest::Answer::ok("hi", "text/plain").bytes,
              "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhi");
    EXPECT_EQ(gstest::Answer::redirect("/next", {{"Set-Cookie", "t=1; path=/"}}).bytes,
              "HTTP/1.0 302 Found\r\nLocation: /next\r\nSet-Cookie: t=1; path=/\r\n\r\n");
}

TEST(LoopbackHttpServer, CompressedBodiesInflateBackWithTheirOwnWrapping)
{
    const QByteArray plain = QByteArray("picture bytes ").repeated(1000);
    EXPECT_EQ(inflateAll(gstest::gzipBytes(plain), 15 + 16), plain);
    EXPECT_EQ(inflateAll(gstest::zlibDeflateBytes(plain), 15), plain);
    EXPECT_EQ(inflateAll(gstest::rawDeflateBytes(plain), -15), plain);
    // Raw deflate data lacks the zlib header that 15 asks for, which shows the two helpers really
    // differ in wrapping.
    EXPECT_EQ(inflateAll(gstest::rawDeflateBytes(plain), 15), "<broken>");

    const auto answer = gstest::Answer::compressed(plain, "raw-deflate");
    // The raw form is announced as plain "deflate", so the header does not tell a reader which
    // wrapping follows.
    EXPECT_TRUE(answer.bytes.startsWith("HTTP/1.0 200 OK\r\nContent-Encoding: deflate\r\n\r\n"));
}

TEST(LoopbackHttpServer, DelaysChunksAndCutsAnswers)
{
    gstest::LoopbackHttpServer server;
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/slow", gstest::Answer::raw("late").delayed(300));
    // Ten bytes in threes go out as 3, 3, 3 and 1.
    server.on("/chunks", gstest::Answer::raw("abcdefghij").inChunks(3, 20));
    server.on("/cut", gstest::Answer::raw("0123456789").cutAt(4));

    const RawExchange slow = exchange(server.host(), "GET /slow HTTP/1.0\r\n\r\n");
    EXPECT_EQ(slow.received, "late");
    // The bound is below the 300 ms delay because the server may get the request slightly before
    // exchange starts its clock.
    EXPECT_GE(slow.firstByteAfter.count(), 250);
    const RawExchange chunks = exchange(server.host(), "GET /chunks HTTP/1.0\r\n\r\n");
    EXPECT_EQ(chunks.received, "abcdefghij");
    EXPECT_TRUE(chunks.closedByServer);
    const RawExchange cut = exchange(server.host(), "GET /cut HTTP/1.0\r\n\r\n");
    EXPECT_EQ(cut.received, "0123");
    EXPECT_TRUE(cut.closedByServer);
}

TEST(LoopbackHttpServer, NeverClosingAnswerStaysOpenAndServerStillServesOthers)
{
    gstest::LoopbackHttpServer server;
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/open", gstest::Answer::raw("head").keptOpen());
    server.setDefault(gstest::Answer::raw("fine"));

    // The server never closes this connection, so exchange runs its full 600 ms and then closes
    // its own end; the short limit keeps the test from taking the default five seconds.
    const RawExchange open = exchange(server.host(), "GET /open HTTP/1.0\r\n\r\n", milliseconds(600));
    EXPECT_EQ(open.received, "head");
    EXPECT_FALSE(open.closedByServer);
    EXPECT_EQ(exchange(server.host(), kGet).received, "fine");
    // Both requests count, the one left open and the one answered after it.
    EXPECT_TRUE(server.waitForRequests(2, seconds(1)));
}
