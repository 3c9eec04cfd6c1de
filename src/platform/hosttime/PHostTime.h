#pragma once
#include <cstdint>

namespace tarvik {

// Host clock: CLOCK_MONOTONIC in nanoseconds. Any thread; never blocks.
uint64_t PHostTimeNanos();

// Sleeps the calling thread for the given number of milliseconds.
void PmilliSleep(int milliseconds);

} // namespace tarvik
