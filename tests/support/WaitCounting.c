// The allocation guard's count of waits: the C library's waiting calls,
// each counted and handed on to the next definition (the C library's).
//
// In C, not C++: a JACK client thread is cancelled asynchronously, which
// unwinds it from wherever it is, a lock it waits for included. C++ must
// declare these functions as the C library's headers do, noexcept, and an
// unwind that meets a noexcept frame ends the process (std::terminate). A C
// frame has unwind tables and no exception rules, so the cancelled thread
// unwinds through it as through the C library's own.
#include "support/GuardSanitized.h"

#ifndef NODLET_GUARD_SANITIZED
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <stddef.h>
#include <time.h>

void nodlet_count_wait(void);

// Read by the allocation guard (AllocationGuard::countsWaitsAndFiles).
const _Bool nodlet_waits_counted = 1;

// The next definition of name (the C library's), looked up once (threads
// that race only look it up twice, to the same address).
#define NODLET_REAL(name)                                                                                      \
    static __typeof__(name)* real = NULL;                                                                       \
    if (!real)                                                                                                  \
    real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

int pthread_mutex_lock(pthread_mutex_t* m)
{
    NODLET_REAL(pthread_mutex_lock);
    nodlet_count_wait();
    return real(m);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* l)
{
    NODLET_REAL(pthread_rwlock_rdlock);
    nodlet_count_wait();
    return real(l);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* l)
{
    NODLET_REAL(pthread_rwlock_wrlock);
    nodlet_count_wait();
    return real(l);
}

int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    NODLET_REAL(pthread_cond_wait);
    nodlet_count_wait();
    return real(c, m);
}

int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    NODLET_REAL(pthread_cond_timedwait);
    nodlet_count_wait();
    return real(c, m, t);
}

int sem_wait(sem_t* s)
{
    NODLET_REAL(sem_wait);
    nodlet_count_wait();
    return real(s);
}

int sem_timedwait(sem_t* s, const struct timespec* t)
{
    NODLET_REAL(sem_timedwait);
    nodlet_count_wait();
    return real(s, t);
}
#endif
