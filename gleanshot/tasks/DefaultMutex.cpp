/*
 * Wraps one recursive platform mutex, created and closed with the object; a failed creation aborts
 * the program, so lock() and unlock() use the handle without testing it.
 */
#include "gleanshot/tasks/DefaultMutex.h"

#include <cstdio>
#include <cstdlib>

DefaultMutex::DefaultMutex() : m_handle(vk::platform::createRecursiveMutex())
{
    if (!m_handle) {
        std::fputs("gleanshot: cannot create a mutex; the system is out of resources\n", stderr);
        std::abort();
    }
}

DefaultMutex::~DefaultMutex()
{
    vk::platform::closeMutex(m_handle);
}

void DefaultMutex::lock()
{
    vk::platform::lockMutex(m_handle);
}

void DefaultMutex::unlock()
{
    vk::platform::unlockMutex(m_handle);
}
