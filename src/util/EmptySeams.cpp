/*
 * Logs an empty seam by name once, gated first by an atomic flag, then by a mutex-guarded set of
 * names already noted.
 */
#include "util/EmptySeams.h"

#include "util/Log.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace tarvik {

namespace {

std::atomic<bool> seamsExpected{false};

struct NotedSeams {
    std::mutex lock;
    std::set<std::string> names;
};

NotedSeams& notedSeams()
{
    static NotedSeams noted;
    return noted;
}

} // namespace

void EmptySeams::expectFilled(bool on)
{
    seamsExpected.store(on, std::memory_order_release);
}

bool EmptySeams::filledExpected()
{
    return seamsExpected.load(std::memory_order_acquire);
}

bool EmptySeams::note(const char* seam, const char* fallback)
{
    // Checked before the name is recorded, so a seam noted too early can still be logged later.
    if (!filledExpected())
        return false;
    NotedSeams& noted = notedSeams();
    {
        std::lock_guard<std::mutex> guard(noted.lock);
        if (!noted.names.insert(seam).second)
            return false;
    }
    // Runs after the guard's block, so this lock is not held while Log takes its own.
    Log::error("%s is not installed: %s", seam, fallback);
    return true;
}

void EmptySeams::reset()
{
    NotedSeams& noted = notedSeams();
    std::lock_guard<std::mutex> guard(noted.lock);
    noted.names.clear();
}

} // namespace tarvik
