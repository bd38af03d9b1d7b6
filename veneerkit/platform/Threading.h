#pragma once
// Operating-system threads, recursive mutexes, thread identifiers, sleeping and the clock: the few
// kernel services the task layer of the program rests on.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QtGlobal>

namespace vk::platform {

// ---- threads ------------------------------------------------------------------------------------
// A thread is created held at a start gate: its identifier is known at once, but its body does
// not begin before resumeThread(). The creator can therefore store the handle and the identifier
// in the object the body works on before that object may be deleted by the body. Threads are
// detached: nobody joins them; each ends when its body returns.
using ThreadBody = void (*)(void *argument);
struct ThreadRecord;
using ThreadHandle = ThreadRecord *;

// Creates a thread held at its gate; nullptr when the system cannot create one.
VENEERKIT_API ThreadHandle createGatedThread(ThreadBody body, void *argument);
// The kernel identifier of the thread (as gettid() gives it on that thread).
VENEERKIT_API quint32 threadIdOf(ThreadHandle handle);
// Opens the gate; the body runs from now on. Call once.
VENEERKIT_API void resumeThread(ThreadHandle handle);
// Releases the caller's hold on the handle; the thread itself is not affected.
VENEERKIT_API void closeThreadHandle(ThreadHandle handle);

// Fault injection for tests: the next `count` thread creations fail as if the system were out of
// threads. 0 ends the injection.
VENEERKIT_API void failNextThreadCreations(int count);

// The kernel identifier of the calling thread (gettid()).
VENEERKIT_API quint32 currentThreadId();
VENEERKIT_API void sleepMilliseconds(quint32 milliseconds);

// ---- mutexes ------------------------------------------------------------------------------------
// A recursive mutex: the holder may take it again and must release it as often. Taken without
// time-out.
struct MutexRecord;
using MutexHandle = MutexRecord *;

// nullptr when the system cannot create one.
VENEERKIT_API MutexHandle createRecursiveMutex();
// Fault injection for tests: the next `count` mutex creations fail. 0 ends the injection.
VENEERKIT_API void failNextMutexCreations(int count);
VENEERKIT_API void lockMutex(MutexHandle mutex);
VENEERKIT_API void unlockMutex(MutexHandle mutex);
VENEERKIT_API void closeMutex(MutexHandle mutex);

// ---- clock --------------------------------------------------------------------------------------
// Seconds since 1970-01-01 00:00 UTC.
VENEERKIT_API qint64 currentTime();
// Replaces the clock, for tests that need chosen creation times; nullptr restores the system clock.
using TimeSource = qint64 (*)();
VENEERKIT_API void setTimeSource(TimeSource source);

} // namespace vk::platform
