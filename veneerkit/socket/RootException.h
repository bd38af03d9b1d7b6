#pragma once
// The error raised by every failed connect, send or receive of CTimeSocket: a Windows Sockets error
// number and the fixed English message of the failed operation.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QString>

class VENEERKIT_API RootException
{
public:
    RootException(int errorCode, QString message);
    RootException(const RootException &other);
    RootException &operator=(const RootException &other);
    virtual ~RootException();

    // A copy of the message, e.g. "Receive WSAEINTR WSACancelBlockingCall".
    virtual QString GetMessageW() const;
    virtual int GetErrorCode() const;
    // "ErrorCode:%d [%s]" filled with the error code and the message.
    virtual QString what() const;

private:
    int m_errorCode;
    QString m_message;
};
