#include "util/threads/MutexOLD.h"

#include "util/Log.h"

#include <cerrno>

namespace tarvik {

namespace {

// One failed call: the fixed EINVAL text (what an invalid mutex yields), or
// the code and the lock's name for anything else.
void logFailure(const char* call, int code, const std::string& name)
{
    if (code == EINVAL)
        Log::error("%s failed with EINVAL", call);
    else
        Log::error("%s failed with %d for %s", call, code, name.c_str());
}

} // namespace

MutexOLD::MutexOLD(const std::string& name, bool recursive) : name_(name)
{
    int rc;
    if (recursive) {
        pthread_mutexattr_t attr;
        rc = pthread_mutexattr_init(&attr);
        if (rc == 0) {
            rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
            if (rc == 0)
                rc = pthread_mutex_init(&mutex_, &attr);
            pthread_mutexattr_destroy(&attr);
        }
    } else {
        rc = pthread_mutex_init(&mutex_, nullptr);
    }
    valid_ = rc == 0;
    if (!valid_)
        Log::error("pthread_mutex_init failed with %d for %s", rc, name_.c_str());
}

MutexOLD::~MutexOLD()
{
    if (valid_)
        pthread_mutex_destroy(&mutex_);
}

bool MutexOLD::isValid() const
{
    return valid_;
}

// An uninitialised pthread mutex is undefined behaviour on Linux rather than
// a clean EINVAL, so an invalid mutex answers EINVAL without calling in.
bool MutexOLD::lock()
{
    int rc = valid_ ? pthread_mutex_lock(&mutex_) : EINVAL;
    if (rc == 0)
        return true;
    logFailure("pthread_mutex_lock", rc, name_);
    return false;
}

bool MutexOLD::tryLock()
{
    int rc = valid_ ? pthread_mutex_trylock(&mutex_) : EINVAL;
    if (rc == 0)
        return true;
    if (rc != EBUSY)
        logFailure("pthread_mutex_trylock", rc, name_);
    return false;
}

bool MutexOLD::unlock()
{
    int rc = valid_ ? pthread_mutex_unlock(&mutex_) : EINVAL;
    if (rc == 0)
        return true;
    logFailure("pthread_mutex_unlock", rc, name_);
    return false;
}

} // namespace tarvik
