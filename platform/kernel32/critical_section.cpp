// Critical sections: recursive mutexes kept inside the caller's CRITICAL_SECTION record.
#include <pthread.h>

#include "platform/kernel32/kernel32.h"

namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION));
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION));

pthread_mutex_t* mutex_of(LPCRITICAL_SECTION cs) {
    return reinterpret_cast<pthread_mutex_t*>(cs);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex_of(cs), &attr);
    pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutex_destroy(mutex_of(cs));
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutex_lock(mutex_of(cs));
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    return pthread_mutex_trylock(mutex_of(cs)) == 0 ? TRUE : FALSE;
}

// A recursive mutex refuses an unlock by a thread that does not own it, so a stray
// LeaveCriticalSection cannot release another thread's lock.
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutex_unlock(mutex_of(cs));
}
