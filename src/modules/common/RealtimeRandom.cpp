/*
 * Draws random numbers by stepping one shared atomic counter and mixing its new value, unless an
 * injected source answers instead.
 */
#include "modules/common/RealtimeRandom.h"

#include <atomic>
#include <ctime>

namespace tarvik {

namespace realtime_random {

// Being odd, this step takes the counter through all 2^64 values before one recurs.
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

std::atomic<uint64_t> counter{0x853C49E6748FEA9Bull};
std::atomic<RealtimeRandom::Source> injected{nullptr};

} // namespace realtime_random

int32_t RealtimeRandom::next()
{
    if (const Source source = realtime_random::injected.load(std::memory_order_acquire))
        return source();
    using realtime_random::kGolden;
    // fetch_add returns the old value, so the step is added again to get this draw's own counter
    // value.
    uint64_t z = realtime_random::counter.fetch_add(kGolden, std::memory_order_relaxed) + kGolden;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Dropping 33 of 64 bits leaves 31, so the result is never negative.
    return static_cast<int32_t>(z >> 33);
}

void RealtimeRandom::seed(uint64_t seed)
{
    realtime_random::counter.store(seed, std::memory_order_relaxed);
}

void RealtimeRandom::seedFromClock()
{
    seed(static_cast<uint64_t>(std::time(nullptr)));
}

void RealtimeRandom::inject(Source source)
{
    realtime_random::injected.store(source, std::memory_order_release);
}

} // namespace tarvik
