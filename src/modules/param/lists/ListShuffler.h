#pragma once
#include <cstdint>
#include <vector>

namespace tarvik {

// The one generator behind every shuffle of the list modules: a 32-bit
// Mersenne Twister with its standard seed 5489, never reseeded, so the
// orders drawn repeat from one run of the program to the next.
//
// Threads: any non-real-time thread (parameter changes on the GUI or the
// OSC receive thread); the generator is guarded by a process-wide mutex.
class ListShuffler {
public:
    // Swap pass over entries: for i from 0 to n-2 a uniform j in 0..n-1-i
    // (whole 32-bit outputs, those above the bound under the smallest mask
    // that covers it rejected), entries i and i+j swapped when j is not 0.
    static void shuffle(std::vector<double>& entries);
    // Tests: the generator starts again from its seed.
    static void restartForTests();
};

} // namespace tarvik
