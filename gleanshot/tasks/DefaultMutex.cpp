#include "gleanshot/tasks/DefaultMutex.h"

#include <cstdio>
#include <cstdlib>

DefaultMutex::DefaultMutex() : handle(vk::platform::createRecursiveMutex())
{
    if (!handle) {
        std::fputs("gleanshot: cannot create a mutex; the system is out of resources\n", stderr);
        std::abort();
    }
}

DefaultMutex::~DefaultMutex()
{
    vk::platform::closeMutex(handle);
}

void DefaultMutex::lock()
{
    vk::platform::lockMutex(handle);
}

void DefaultMutex::unlock()
{
    vk::platform::unlockMutex(handle);
}
