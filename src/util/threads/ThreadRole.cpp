/*
 * Holds the role in a thread-local variable, so setCurrent affects the calling thread alone.
 */
#include "util/threads/ThreadRole.h"

namespace tarvik {

namespace {
thread_local ThreadRole::Role tRole = ThreadRole::RealTime;
} // namespace

void ThreadRole::setCurrent(Role role)
{
    tRole = role;
}

ThreadRole::Role ThreadRole::current()
{
    return tRole;
}

} // namespace tarvik
