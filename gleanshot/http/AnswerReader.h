#pragma once
// The receiving side of one answer: bytes are added as they arrive, the header block is split off
// as soon as its empty line is there, and the body is held within a fixed cap. The result depends
// only on the bytes, never on how they were split into blocks.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace gleanshot::http {

// Header lines of an answer in arrival order: the name, and everything after the first ":".
using AnswerHeaders = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header whose name equals `name` ignoring ASCII case; "" if none.
QByteArray findHeader(const AnswerHeaders &headers, const QByteArray &name);

class AnswerReader
{
public:
    // Adds received bytes. Returns false once the body has grown past kMaxBodyBytes (or memory for
    // it ran out): the answer is then dropped whole (empty body, no headers) and later bytes are
    // ignored.
    bool append(QByteArrayView block);

    bool tooLarge() const { return m_tooLarge; }
    bool headerBlockFound() const { return m_headerBlockFound; }
    // The number at the tenth character of the status line; 0 before the header block or without one.
    int statusCode() const { return m_statusCode; }

    // Until the header block is found every byte received; afterwards the bytes behind it.
    const QByteArray &body() const { return m_body; }
    QByteArray takeBody() { return std::move(m_body); }
    const AnswerHeaders &headers() const { return m_headers; }
    AnswerHeaders takeHeaders() { return std::move(m_headers); }

private:
    void findHeaderBlock();
    void parseHeaderLines(const QByteArray &block);
    void reserveAnnouncedLength();
    void dropAnswer();

    QByteArray m_body;
    AnswerHeaders m_headers;
    int m_statusCode = 0;
    bool m_headerBlockFound = false;
    bool m_tooLarge = false;
    qsizetype m_searchedUpTo = 0;   // body bytes known to hold no end of a header block
};

} // namespace gleanshot::http
