#pragma once
#include <cstdint>

namespace tarvik {

// The random source of processing threads, in place of the C library's
// rand(), whose draws take a process-wide lock. Same range (0 to 2147483647)
// and the same scaling to -1..1 as the modules' use of rand(), but lock-free
// and wait-free: a draw is one atomic add on a shared 64-bit counter, whose
// new value is then mixed into 31 bits (a splitmix64 step). Any number of
// threads draw at once; no draw is lost or repeated.
//
// Start-up seeds it once (seedFromClock, next to the C library's seeding,
// before any processing thread exists); without a seed it follows a fixed
// sequence. Tests replace the source (inject) to feed modules known values.
//
// Threads: next and bipolar from any thread; seed and inject while nothing
// draws (start-up, a test's set-up).
class RealtimeRandom {
public:
    static constexpr int32_t kMax = 2147483647;
    // 2 / 2147483647: a draw times this, minus 1, lies in -1..1.
    static constexpr double kBipolarScale = 9.313225750491594e-10;

    // 0 .. kMax.
    static int32_t next();
    // next() scaled to -1.0 .. 1.0.
    static double bipolar() { return next() * kBipolarScale - 1.0; }

    static void seed(uint64_t seed);
    // Seeds with the current time in seconds.
    static void seedFromClock();

    // Every draw comes from source (which must stay in 0 .. kMax) until
    // inject(nullptr) restores the generator.
    using Source = int32_t (*)();
    static void inject(Source source);
};

} // namespace tarvik
