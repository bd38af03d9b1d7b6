#include "gleanshot/tasks/DefaultMutex.h"

#include <cstdio>
#include <cstdlib>

DefaultMutex::DefaultMutex() : handle(veneer::platform::createRecursiveMutex())
{
    if (!handle) {
        std::fputs("gleanshot: cannot create a mutex; the system is out of resources\n", stderr);
        std::abort();
    }
}

DefaultMutex::~DefaultMutex()
{
    veneer::platform::closeMutex(handle);
}

void DefaultMutex::lock()
{
    veneer::platform::lockMutex(handle);
}

void DefaultMutex::unlock()
{
    veneer::platform::unlockMutex(handle);
}
