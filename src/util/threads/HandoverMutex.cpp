#include "util/threads/HandoverMutex.h"

#include <thread>

namespace tarvik {

bool HandoverMutex::lock()
{
    // An asker tries for a short while only: waiting for it is short too.
    while (asked())
        std::this_thread::yield();
    return MutexOLD::lock();
}

} // namespace tarvik
