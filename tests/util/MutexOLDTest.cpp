/*
 * Checks a pthread mutex wrapper and its scope guard by the results they return and the error
 * lines they log. Whether a mutex is free is asked from a second thread, since a recursive mutex
 * grants its own holder another lock. A deliberately invalid mutex drives the failure paths.
 */
#include "util/threads/MutexLocker.h"
#include "util/threads/MutexOLD.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace tarvik {
namespace {

// Tells whether the mutex is free and leaves it as found: the thread that takes it also unlocks
// it, as ownership requires. The join comes before the result is read, so the plain bool needs no
// protection.
bool tryLockFromOtherThread(MutexOLD& mutex)
{
    bool taken = false;
    std::thread([&] {
        taken = mutex.tryLock();
        if (taken)
            mutex.unlock();
    }).join();
    return taken;
}

// A mutex whose initialisation "failed": the real one is torn down again.
struct BrokenMutex : MutexOLD {
    BrokenMutex() : MutexOLD("Broken", false)
    {
        // The base constructor has just made this mutex and nobody holds it, which pthread
        // requires for destroying it.
        pthread_mutex_destroy(&mutex_);
        valid_ = false;
    }
};

TEST(MutexOLD, TryLockIsRefusedSilentlyWhileAnotherThreadHolds)
{
    test::LogCapture log;
    MutexOLD mutex("Graph0x1", false);
    ASSERT_TRUE(mutex.isValid());
    ASSERT_TRUE(mutex.lock());
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    ASSERT_TRUE(mutex.unlock());
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.unlock());
    // Being refused because the mutex is busy is an ordinary answer and logs no error.
    EXPECT_TRUE(log.errors().empty());
}

TEST(MutexOLD, RecursiveMutexNeedsAsManyUnlocksAsLocks)
{
    MutexOLD mutex("PPMutex", true);
    ASSERT_TRUE(mutex.lock());
    ASSERT_TRUE(mutex.lock());
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    // Two locks and one successful tryLock make three levels. After two unlocks one is left, so
    // another thread is still refused.
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

TEST(MutexOLD, InvalidMutexFailsEveryOperationWithTheEinvalLine)
{
    test::LogCapture log;
    BrokenMutex mutex;
    EXPECT_FALSE(mutex.isValid());
    struct Case {
        std::function<bool()> op;
        const char* line;
    } cases[] = {
        {[&] { return mutex.lock(); }, "pthread_mutex_lock failed with EINVAL"},
        {[&] { return mutex.tryLock(); }, "pthread_mutex_trylock failed with EINVAL"},
        {[&] { return mutex.unlock(); }, "pthread_mutex_unlock failed with EINVAL"},
    };
    for (const Case& c : cases) {
        // The captured errors pile up over the cases, so the check is that one line was added, not
        // that one exists.
        size_t before = log.errors().size();
        EXPECT_FALSE(c.op()) << c.line;
        auto errors = log.errors();
        ASSERT_EQ(errors.size(), before + 1) << c.line;
        EXPECT_EQ(errors.back(), c.line);
    }
}

#if !defined(__SANITIZE_THREAD__) // the thread sanitizer reports the misuse itself
TEST(MutexOLD, OtherErrorsNameTheLock)
{
    test::LogCapture log;
    MutexOLD mutex("PPMutex", true);
    EXPECT_FALSE(mutex.unlock()); // a recursive mutex knows it is not held
    ASSERT_EQ(log.errors().size(), 1u);
    // Unlike the EINVAL lines above, this one carries the error as a number and the name given to
    // the mutex.
    EXPECT_EQ(log.errors()[0], "pthread_mutex_unlock failed with " + std::to_string(EPERM) +
                                   " for PPMutex");
}
#endif

TEST(MutexLocker, HoldsForItsScopeAndReportsTheResult)
{
    MutexOLD mutex("EventQAdd0x2", false);
    {
        MutexLocker locker(mutex);
        EXPECT_TRUE(locker.isLocked());
        EXPECT_TRUE(bool(locker));
        EXPECT_FALSE(tryLockFromOtherThread(mutex));
    }
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

TEST(MutexLocker, FailedLockIsNotUnlocked)
{
    test::LogCapture log;
    BrokenMutex broken;
    {
        MutexLocker locker(broken);
        EXPECT_FALSE(locker.isLocked());
        // A locker given a null pointer reports that it is not locked and logs nothing, so the
        // count below stays at one.
        MutexLocker none(static_cast<MutexOLD*>(nullptr));
        EXPECT_FALSE(none.isLocked());
    }
    // Only the lock's own line: the destructor did not try to unlock.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "pthread_mutex_lock failed with EINVAL");
}

} // namespace
} // namespace tarvik
