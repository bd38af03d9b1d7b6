#pragma once
// A server for fuzz targets on port 80 of 127.0.0.1 inside the private network namespace: the
// n-th connection gets the n-th scripted answer (after the last one, an empty "404" answer) and is
// closed; every request's raw bytes are kept.
#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace gsfuzz {

class ScriptedServer
{
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    bool isListening() const { return m_listener >= 0; }
    static constexpr const char *kHost = "127.0.0.1";

    // Replaces the script and forgets the requests seen so far.
    void script(std::vector<QByteArray> answers);
    // The raw requests since the last script(), each up to its empty line.
    std::vector<QByteArray> requests() const;

private:
    void serve();
    void answerOne(int connection);

    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_answers;
    std::vector<QByteArray> m_requests;
    std::size_t m_next = 0;
    std::thread m_thread;
};

} // namespace gsfuzz
