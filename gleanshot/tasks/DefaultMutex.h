#pragma once
// The system's lock: one unnamed recursive operating-system mutex, taken without time-out. A
// thread that holds it may take it again and must release it as often.
#include "veneerkit/platform/Threading.h"

class DefaultMutex
{
public:
    // Ends the program with a message on standard error if the system cannot create the mutex:
    // every lock of the task layer is taken unchecked, so there is no sane way on without it.
    DefaultMutex();
    virtual ~DefaultMutex();

    DefaultMutex(const DefaultMutex &) = delete;
    DefaultMutex &operator=(const DefaultMutex &) = delete;

    void lock();
    void unlock();

private:
    vk::platform::MutexHandle m_handle;
};

// Holds a DefaultMutex for the lifetime of a scope.
class DefaultMutexLocker
{
public:
    explicit DefaultMutexLocker(DefaultMutex &mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~DefaultMutexLocker() { m_mutex.unlock(); }

    DefaultMutexLocker(const DefaultMutexLocker &) = delete;
    DefaultMutexLocker &operator=(const DefaultMutexLocker &) = delete;

private:
    DefaultMutex &m_mutex;
};
