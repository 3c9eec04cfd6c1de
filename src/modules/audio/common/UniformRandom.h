#pragma once
#include <cstdint>
#include <cstdlib>

namespace tarvik {

// One module's own uniform generator of the C library's kind: draws 0 to
// 2147483647 in the C library's sequence for the seed, but from a state of
// its own, so that a draw takes no process-wide lock (the C library's rand()
// does). A module seeds it with one draw of the process-wide rand() when it
// is made, so modules made one after the other still follow that sequence
// at their start.
//
// Threads: the module's processing thread, or whichever thread owns the
// module while no block runs; not shared.
class UniformRandom {
public:
    explicit UniformRandom(unsigned seed);
    UniformRandom(const UniformRandom&) = delete;
    UniformRandom& operator=(const UniformRandom&) = delete;

    int32_t next();

private:
    // The library's state lives in state_, which data_ points into.
    char state_[128] = {};
    random_data data_ = {};
};

} // namespace tarvik
