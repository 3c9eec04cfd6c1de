/*
 * Turns the shared drop count into one log line; taking the count zeroes it, so each drop is
 * reported once.
 */
#include "model/events/EventOverflow.h"

#include "util/Log.h"

namespace tarvik {

void EventOverflow::report()
{
    if (const uint64_t dropped = take())
        Log::error("%llu events did not fit into their lists and were dropped",
                   static_cast<unsigned long long>(dropped));
}

} // namespace tarvik
