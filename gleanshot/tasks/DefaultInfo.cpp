/*
 * Stores the values of a status record and gives them back unchanged, except for the number, which
 * is kept as text and parsed again at each getNumber(). Text set through setNumberText() therefore
 * need not be numeric.
 */
#include "gleanshot/tasks/DefaultInfo.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads an integer as C's atoi does, but saturates instead of overflowing.
qint32 leadingInteger(const QByteArray &text)
{
    // For " -12ab" the blank is skipped, the sign sets negative, the digits build 1 and then 12,
    // and "a" ends the loop, giving -12.
    qsizetype position = 0;
    while (position < text.size() && isBlank(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    qint64 magnitude = 0;
    // The limit is 2147483648, one above the largest qint32, so that -2147483648 can still be
    // reached. Capping after each digit also keeps the next multiplication by 10 well inside
    // qint64.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
        magnitude = std::min(limit, magnitude * 10 + (text[position] - '0'));
    const qint64 result = negative ? -magnitude : magnitude;
    // Only the positive side needs this second cap: 2147483648 without a minus sign becomes
    // 2147483647.
    return static_cast<qint32>(std::min<qint64>(result, std::numeric_limits<qint32>::max()));
}

} // namespace

DefaultInfo::DefaultInfo(const QByteArray &name, qint32 number, qint32 value, bool flag,
                         qint32 threadId, bool threadPaused)
    : m_name(name), m_threadId(threadId), m_numberText(QByteArray::number(number)), m_value(value),
      m_flag(flag), m_threadPaused(threadPaused)
{
}

const QByteArray &DefaultInfo::getName() const { return m_name; }
qint32 DefaultInfo::getThreadId() const { return m_threadId; }
void DefaultInfo::setThreadId(qint32 threadId) { m_threadId = threadId; }
QByteArray DefaultInfo::getNumberText() const { return m_numberText; }
qint32 DefaultInfo::getNumber() const { return leadingInteger(m_numberText); }
qint32 DefaultInfo::getValue() const { return m_value; }
bool DefaultInfo::getFlag() const { return m_flag; }
bool DefaultInfo::isThreadPaused() const { return m_threadPaused; }
void DefaultInfo::setThreadPaused(bool paused) { m_threadPaused = paused; }
bool DefaultInfo::isThreadMarked() const { return m_threadMarked; }
void DefaultInfo::setThreadMarked(bool marked) { m_threadMarked = marked; }
void DefaultInfo::setName(const QByteArray &name) { m_name = name; }
void DefaultInfo::setNumberText(const QByteArray &numberText) { m_numberText = numberText; }
