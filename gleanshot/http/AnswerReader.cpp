#include "gleanshot/http/AnswerReader.h"

#include "gleanshot/http/BodyDecoder.h"

#include <algorithm>
#include <new>

namespace gleanshot::http {

namespace {

const QByteArray kHeaderBlockEnd = "\r\n\r\n";
const QByteArray kLineEnd = "\r\n";
// A "Content-Length" only sizes the body's first allocation (the answer still ends when the server
// closes); larger claims are not trusted with more than this.
constexpr qsizetype kMaxPreallocation = 64 * 1024 * 1024;

// The decimal number at the start of `text` (no sign, no blanks); 0 when there is none.
int leadingNumber(const QByteArray &text)
{
    int value = 0;
    for (qsizetype i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace

QByteArray findHeader(const AnswerHeaders &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (equalsIgnoringAsciiCase(header.first, name))
            return header.second;
    }
    return {};
}

bool AnswerReader::append(QByteArrayView block)
{
    if (m_tooLarge)
        return false;
    try {
        if (!appendWithinCap(m_body, block)) {
            dropAnswer();
            return false;
        }
        if (!m_headerBlockFound)
            findHeaderBlock();
    } catch (const std::bad_alloc &) {
        dropAnswer();
        return false;
    }
    return true;
}

// Empty lines before the header block are skipped, so an answer that starts with one reads the
// same whether they arrive alone or with the rest. The bytes already searched are not searched
// again (less the three that may begin a match across the boundary).
void AnswerReader::findHeaderBlock()
{
    qsizetype start = 0;
    qsizetype end = m_body.indexOf(kHeaderBlockEnd, std::max<qsizetype>(0, m_searchedUpTo - 3));
    while (end == start) {
        start = end + kHeaderBlockEnd.size();
        end = m_body.indexOf(kHeaderBlockEnd, start);
    }
    if (end < 0) {
        m_body.remove(0, start);
        m_searchedUpTo = m_body.size();
        return;
    }
    const QByteArray headerBlock = m_body.sliced(start, end - start);
    m_body.remove(0, end + kHeaderBlockEnd.size());
    m_headerBlockFound = true;
    parseHeaderLines(headerBlock);
    reserveAnnouncedLength();
}

void AnswerReader::parseHeaderLines(const QByteArray &block)
{
    const qsizetype statusEnd = block.indexOf(kLineEnd);
    const QByteArray statusLine = statusEnd < 0 ? block : block.left(statusEnd);
    m_statusCode = leadingNumber(statusLine.mid(9));
    if (statusEnd < 0)
        return;
    for (qsizetype start = statusEnd + 2; start <= block.size();) {
        qsizetype lineEnd = block.indexOf(kLineEnd, start);
        if (lineEnd < 0)
            lineEnd = block.size();
        const QByteArray line = block.mid(start, lineEnd - start);
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0)
            m_headers.append({line.left(colon), line.mid(colon + 1)});
        start = lineEnd + 2;
    }
}

void AnswerReader::reserveAnnouncedLength()
{
    bool valid = false;
    const qsizetype announced = findHeader(m_headers, "Content-Length").trimmed().toLongLong(&valid);
    if (valid && announced > m_body.size())
        reserveBody(m_body, std::min({announced, kMaxPreallocation, kMaxBodyBytes}));
}

void AnswerReader::dropAnswer()
{
    m_tooLarge = true;
    m_body = QByteArray();
    m_headers.clear();
    m_statusCode = 0;
}

} // namespace gleanshot::http
