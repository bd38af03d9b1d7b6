/*
 * Serves prepared HTTP answers on port 80 of a loopback address and records what the clients sent.
 * The constructor binds and starts an accept thread, which gives each connection its own thread;
 * that one reads a request, looks up the answer by target, records the request, sends the bytes
 * and closes. Routes, records and the connection count are shared under one mutex, and its
 * condition variable wakes waiting tests and pausing connections. The destructor raises a stop
 * flag that the polling loops check between short waits, then joins the threads before it closes
 * the listening socket.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace gstest {

namespace {

constexpr int kPollSliceMs = 50;              // every wait is cut into slices that check for stop
constexpr int kRequestIdleLimitMs = 3000;     // a client silent this long has sent its request
// Checked before each read, so a request can pass this limit by less than one 4096-byte buffer.
constexpr qsizetype kRequestByteLimit = 1 << 20;
constexpr int kDrainLimitMs = 2000;           // after the answer, wait this long for the client's close

// Compresses in a single call and returns an empty array on failure. windowBits also selects the
// wrapping: 15 gives a zlib header and checksum, 15 + 16 a gzip one, and -15 the bare deflate
// stream.
QByteArray deflateWith(const QByteArray &plain, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound() gives the worst-case size, so Z_FINISH can complete in one call without a
    // loop that enlarges the output.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

QByteArray reasonPhrase(int code)
{
    switch (code) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Cuts the target, query included, out of the request line. In "GET /a?x=1 HTTP/1.0" the spaces
// are at 3 and 10, so six characters from position 4 are taken: "/a?x=1". Without a second space
// the rest of the line counts; without any space the target is empty.
QByteArray targetOf(const QByteArray &request)
{
    const qsizetype lineEnd = request.indexOf("\r\n");
    const QByteArray line = lineEnd < 0 ? request : request.left(lineEnd);
    const qsizetype first = line.indexOf(' ');
    if (first < 0)
        return {};
    const qsizetype second = line.indexOf(' ', first + 1);
    return second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
}

} // namespace

QByteArray gzipBytes(const QByteArray &plain) { return deflateWith(plain, 15 + 16); }
QByteArray zlibDeflateBytes(const QByteArray &plain) { return deflateWith(plain, 15); }
QByteArray rawDeflateBytes(const QByteArray &plain) { return deflateWith(plain, -15); }

// ---- Answer -------------------------------------------------------------------------------------

Answer Answer::raw(const QByteArray &bytes)
{
    Answer answer;
    answer.bytes = bytes;
    return answer;
}

// Adds no Content-Length. Unless the caller passes one, an HTTP/1.0 client finds the end of the
// body by the close of the connection.
Answer Answer::status(int code, const HeaderList &headers, const QByteArray &body)
{
    QByteArray bytes = "HTTP/1.0 " + QByteArray::number(code) + ' ' + reasonPhrase(code) + "\r\n";
    for (const auto &[name, value] : headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "\r\n";
    bytes += body;
    return raw(bytes);
}

Answer Answer::ok(const QByteArray &body, const QByteArray &contentType)
{
    HeaderList headers;
    if (!contentType.isEmpty())
        headers.emplace_back("Content-Type", contentType);
    return status(200, headers, body);
}

// "raw-deflate" is a name for callers only: the header says "deflate" while the body lacks the
// zlib wrapping. An encoding other than "gzip" and "raw-deflate" gets a zlib body under its own
// name.
Answer Answer::compressed(const QByteArray &plain, const QByteArray &encoding, const HeaderList &extraHeaders)
{
    QByteArray body;
    QByteArray label = encoding;
    if (encoding == "gzip") {
        body = gzipBytes(plain);
    } else if (encoding == "raw-deflate") {
        body = rawDeflateBytes(plain);
        label = "deflate";
    } else {
        body = zlibDeflateBytes(plain);
    }
    HeaderList headers{{"Content-Encoding", label}};
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    return status(200, headers, body);
}

Answer Answer::redirect(const QByteArray &location, const HeaderList &extraHeaders, int code)
{
    HeaderList headers{{"Location", location}};
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    return status(code, headers, {});
}

// This and the next three modifiers work on a temporary and pass the same object on, so they can
// be chained as in Answer::ok(body).delayed(100).keptOpen(). The result must be stored or used
// before the full expression ends.
Answer &&Answer::delayed(int ms) &&
{
    delayMs = ms;
    return std::move(*this);
}

Answer &&Answer::inChunks(int size, int pauseMs) &&
{
    chunkSize = size;
    chunkDelayMs = pauseMs;
    return std::move(*this);
}

// The count starts at the status line, not at the body, so a small number cuts inside the headers.
Answer &&Answer::cutAt(qsizetype byteCount) &&
{
    cutAfter = byteCount;
    return std::move(*this);
}

Answer &&Answer::keptOpen() &&
{
    neverClose = true;
    return std::move(*this);
}

// ---- server state -------------------------------------------------------------------------------

struct LoopbackHttpServer::State {
    // Lives on the heap so that its address stays the same while its thread holds a pointer to it.
    // finished is set as the thread's last step, which keeps the later join short.
    struct Connection {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;   // stop requested, request recorded
    // Atomic because the polling loops read it without taking the mutex.
    std::atomic<bool> stopping{false};

    int listenFd = -1;
    QString host;
    QString failure;

    // Answers are shared, never copied, with the connection threads: the bytes of an answer are
    // only read there, and released by whoever lets go of the answer last.
    using SharedAnswer = std::shared_ptr<const Answer>;
    std::map<QByteArray, SharedAnswer> routes;
    SharedAnswer fallback = std::make_shared<const Answer>(
        Answer::status(404, {{"Content-Type", "text/plain"}}, "not found"));
    std::vector<QByteArray> requests;
    std::vector<QByteArray> targets;
    int connections = 0;

    std::thread acceptThread;
    std::list<std::unique_ptr<Connection>> open;  // touched by the accept thread only, then by ~

    bool bindSomewhere();
    void acceptLoop();
    void reapFinished();
    void serve(int fd);
    QByteArray readRequest(int fd);
    void sendAnswer(int fd, const Answer &answer);
    bool waitWritable(int fd);
    void pause(int ms);
    void closeGracefully(int fd);
    SharedAnswer answerFor(const QByteArray &request);
};

// Looks for a free loopback address instead of a free port, since url() names no port and clients
// therefore come to 80. Test processes running side by side mostly start at different addresses
// because the process id is part of them.
bool LoopbackHttpServer::State::bindSomewhere()
{
    static std::atomic<unsigned> counter{0};
    const unsigned pid = unsigned(getpid());
    int lastErrno = 0;
    for (int attempt = 0; attempt < 512; ++attempt) {
        const unsigned serial = counter.fetch_add(1);
        // 127.a.b.c: a, b from the process id, c from a per-process counter; never 127.0.x.x.
        const unsigned a = 1 + ((pid >> 8) + serial / 254) % 254;
        const unsigned b = pid & 0xFF;
        const unsigned c = 1 + serial % 254;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            failure = QStringLiteral("socket(): %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(80);
        address.sin_addr.s_addr = htonl((127u << 24) | (a << 16) | (b << 8) | c);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 128) == 0) {
            listenFd = fd;
            host = QStringLiteral("127.%1.%2.%3").arg(a).arg(b).arg(c);
            return true;
        }
        // Saved before close(), which may overwrite errno.
        lastErrno = errno;
        ::close(fd);
        // Only an occupied address is worth another attempt. A refusal such as a missing right to
        // use port 80 would meet the next address too.
        if (lastErrno != EADDRINUSE)
            break;
    }
    failure = QStringLiteral("bind(127.x.y.z:80): %1").arg(QString::fromLocal8Bit(strerror(lastErrno)));
    return false;
}

void LoopbackHttpServer::State::acceptLoop()
{
    while (!stopping) {
        pollfd waiting{listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollSliceMs) > 0 && (waiting.revents & POLLIN)) {
            // Non-blocking, so that a send() to a slow client returns at once and the thread gets
            // back to a loop that checks for stop.
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                {
                    std::lock_guard lock(mutex);
                    ++connections;
                }
                auto connection = std::make_unique<Connection>();
                // Taken before the pointer is moved into the list. The thread may even finish
                // before that move, since the object itself stays where it is.
                Connection *raw = connection.get();
                connection->thread = std::thread([this, fd, raw] {
                    serve(fd);
                    raw->finished = true;
                });
                open.push_back(std::move(connection));
            }
        }
        reapFinished();
    }
}

// Joins only threads that have reported their end, so a slow connection does not hold up accepting
// new ones.
void LoopbackHttpServer::State::reapFinished()
{
    for (auto it = open.begin(); it != open.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = open.erase(it);
        } else {
            ++it;
        }
    }
}

void LoopbackHttpServer::State::serve(int fd)
{
    const QByteArray request = readRequest(fd);
    // Chosen before the request is recorded: a test that wakes from waitForRequests() and changes
    // the route no longer affects this answer.
    const SharedAnswer shared = answerFor(request);
    const Answer &answer = *shared;
    {
        // Both lists grow under one lock, so the same index means the same request in each. A
        // client that sent nothing is recorded too, with an empty request and target.
        std::lock_guard lock(mutex);
        requests.push_back(request);
        targets.push_back(targetOf(request));
    }
    changed.notify_all();
    // The delay comes after recording, so a test can see the request while its answer is still
    // pending.
    pause(answer.delayMs);
    sendAnswer(fd, answer);
    if (answer.neverClose) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopping.load(); });
    }
    closeGracefully(fd);
}

// Reads up to the blank line that ends the headers. It also stops when the client closes, when the
// server stops, at the size limit, or after 3000 ms of silence, which is 60 empty slices of 50 ms;
// what has arrived by then is the request.
QByteArray LoopbackHttpServer::State::readRequest(int fd)
{
    QByteArray request;
    int idleMs = 0;
    char buffer[4096];
    while (!stopping && idleMs < kRequestIdleLimitMs && request.size() < kRequestByteLimit) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollSliceMs) <= 0) {
            idleMs += kPollSliceMs;
            continue;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, got);
        idleMs = 0;
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end >= 0) {
            // Keeps the blank line and drops what follows it, so the recorded text holds no
            // request body.
            request.truncate(end + 4);
            break;
        }
    }
    return request;
}

LoopbackHttpServer::State::SharedAnswer LoopbackHttpServer::State::answerFor(const QByteArray &request)
{
    std::lock_guard lock(mutex);
    // The whole target must match, query included: a route for "/a" does not answer "/a?x=1".
    const auto found = routes.find(targetOf(request));
    return found != routes.end() ? found->second : fallback;
}

void LoopbackHttpServer::State::pause(int ms)
{
    if (ms <= 0)
        return;
    std::unique_lock lock(mutex);
    // A newly recorded request also notifies this condition; the predicate sends the thread back
    // to waiting, so only a stop shortens the pause.
    changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
}

bool LoopbackHttpServer::State::waitWritable(int fd)
{
    while (!stopping) {
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, kPollSliceMs);
        // An error or hang-up ends the sending even if the socket is reported writable as well.
        if (ready > 0)
            return (waiting.revents & (POLLERR | POLLHUP)) == 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

void LoopbackHttpServer::State::sendAnswer(int fd, const Answer &answer)
{
    // With 100 bytes, cutAfter 70 and chunkSize 30, pieces of 30, 30 and 10 bytes go out with two
    // pauses between them. A negative cutAfter means no cut, and a chunkSize of 0 sends everything
    // as one piece.
    const qsizetype total = answer.cutAfter >= 0 ? std::min(answer.cutAfter, answer.bytes.size())
                                                 : answer.bytes.size();
    const qsizetype piece = answer.chunkSize > 0 ? answer.chunkSize : total;
    qsizetype sent = 0;
    while (sent < total && !stopping) {
        const qsizetype pieceEnd = std::min(total, sent + piece);
        // The kernel may take less than a whole piece; the inner loop sends the rest without a
        // pause, so pauses fall only on piece borders.
        while (sent < pieceEnd) {
            if (!waitWritable(fd))
                return;
            const ssize_t written = ::send(fd, answer.bytes.constData() + sent, size_t(pieceEnd - sent), MSG_NOSIGNAL);
            if (written < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (written <= 0)
                return;
            sent += written;
        }
        if (sent < total)
            pause(answer.chunkDelayMs);
    }
}

void LoopbackHttpServer::State::closeGracefully(int fd)
{
    // Half-close, then read until the client closes too, so that unread bytes never turn the
    // close into a reset that would destroy data still in flight.
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    // Only silent slices count towards the limit, so a quiet client is given up after 40 of them.
    for (int waitedMs = 0; waitedMs < kDrainLimitMs && !stopping;) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollSliceMs) <= 0) {
            waitedMs += kPollSliceMs;
            continue;
        }
        const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            break;
    }
    ::close(fd);
}

// ---- LoopbackHttpServer -------------------------------------------------------------------------

LoopbackHttpServer::LoopbackHttpServer()
    : m_state(std::make_shared<State>())
{
    // The thread holds a bare pointer to the state, which is enough because the destructor joins
    // it before the state is released. If binding failed, no thread starts and failureReason()
    // tells why.
    if (m_state->bindSomewhere())
        m_state->acceptThread = std::thread([state = m_state.get()] { state->acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Set under the mutex so that a thread which has just checked the flag, but does not sleep
        // yet, cannot miss the notification.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    // The accept thread has to end first: it alone adds to and removes from the list of
    // connections walked through next, and it polls the descriptor that is closed last.
    if (m_state->acceptThread.joinable())
        m_state->acceptThread.join();
    for (auto &connection : m_state->open)
        connection->thread.join();
    if (m_state->listenFd >= 0)
        ::close(m_state->listenFd);
}

bool LoopbackHttpServer::isListening() const { return m_state->listenFd >= 0; }
QString LoopbackHttpServer::failureReason() const { return m_state->failure; }
QString LoopbackHttpServer::host() const { return m_state->host; }
QString LoopbackHttpServer::url(const QString &path) const { return QStringLiteral("http://") + m_state->host + path; }

// May be called while the server runs. An existing route is replaced, while connections that
// already picked the old answer keep it alive and finish with it.
void LoopbackHttpServer::on(const QByteArray &target, const Answer &answer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->routes[target] = std::make_shared<const Answer>(answer);
}

void LoopbackHttpServer::setDefault(const Answer &answer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->fallback = std::make_shared<const Answer>(answer);
}

std::vector<QByteArray> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

std::vector<QByteArray> LoopbackHttpServer::targets() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->targets;
}

int LoopbackHttpServer::connectionCount() const
{
    // Counted on accepting, before anything is read, so the number can be ahead of
    // requests().size().
    std::lock_guard lock(m_state->mutex);
    return m_state->connections;
}

bool LoopbackHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    // The count covers all requests since the server started, not just new ones, so it returns at
    // once if enough have been recorded.
    return m_state->changed.wait_for(lock, timeout, [&] { return int(m_state->requests.size()) >= count; });
}

} // namespace gstest
