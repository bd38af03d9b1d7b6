/*
 * Serves connections one after another on a background thread: accept, read the request, record
 * it, send an answer, close. The constructor starts that thread only when the socket is listening,
 * so a failed bind leaves an object without a thread. The script, the position in it and the
 * recorded requests are shared with the caller under one mutex, which is not held during network
 * reads and writes.
 */
#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gsfuzz {

namespace {

constexpr int kPollSliceMs = 50;
constexpr int kRequestWaitMs = 2000;
constexpr qsizetype kRequestByteLimit = 64 * 1024;
const QByteArray kNothingLeft = "HTTP/1.0 404 Not Found\r\n\r\n";

// Reads until the empty line that ends the request, the byte limit, the peer's close or a pause.
QByteArray readRequest(int connection)
{
    QByteArray request;
    char buffer[4096];
    // The size is tested before each read, so the result can pass the limit: 65535 bytes still
    // allow another read of up to 4096.
    while (!request.contains("\r\n\r\n") && request.size() < kRequestByteLimit) {
        pollfd ready{connection, POLLIN, 0};
        if (poll(&ready, 1, kRequestWaitMs) <= 0)
            break;
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, qsizetype(got));
    }
    return request;
}

void sendAll(int connection, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        // send may take only part of the bytes, hence the offset; MSG_NOSIGNAL makes a closed peer
        // an error return instead of a SIGPIPE.
        const ssize_t put = send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (put <= 0)
            return;
        sent += put;
    }
}

} // namespace

ScriptedServer::ScriptedServer()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    inet_pton(AF_INET, kHost, &address.sin_addr);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(fd, 16) == 0) {
        // Set before the thread starts, because serve() reads it without the lock.
        m_listener = fd;
        m_thread = std::thread([this] { serve(); });
    } else if (fd >= 0) {
        close(fd);
    }
}

ScriptedServer::~ScriptedServer()
{
    // The thread ends before the listener is closed, so serve() never polls a closed descriptor.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

void ScriptedServer::script(std::vector<QByteArray> answers)
{
    const std::lock_guard lock(m_mutex);
    m_answers = std::move(answers);
    m_requests.clear();
    m_next = 0;
}

std::vector<QByteArray> ScriptedServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void ScriptedServer::serve()
{
    while (!m_stop) {
        pollfd ready{m_listener, POLLIN, 0};
        // The short timeout lets an idle server notice m_stop within about 50 ms.
        if (poll(&ready, 1, kPollSliceMs) <= 0)
            continue;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answerOne(connection);
        close(connection);
    }
}

void ScriptedServer::answerOne(int connection)
{
    const QByteArray request = readRequest(connection);
    QByteArray answer;
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        answer = m_next < m_answers.size() ? m_answers[m_next++] : kNothingLeft;
    }
    sendAll(connection, answer);
    shutdown(connection, SHUT_WR);
}

} // namespace gsfuzz
