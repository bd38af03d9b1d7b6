/*
 * Holds an error number and its message as given, and joins them into one line only when asked.
 */
#include "veneerkit/socket/RootException.h"

#include <utility>

RootException::RootException(int errorCode, QString message)
    : m_errorCode(errorCode), m_message(std::move(message))
{
}

RootException::RootException(const RootException &other) = default;
RootException &RootException::operator=(const RootException &other) = default;
RootException::~RootException() = default;

QString RootException::GetMessageW() const { return m_message; }

int RootException::GetErrorCode() const { return m_errorCode; }

QString RootException::what() const
{
    // The message goes in last, so a percent sign inside it is not taken for a placeholder.
    return QStringLiteral("ErrorCode:%1 [%2]").arg(m_errorCode).arg(m_message);
}
