#pragma once
#include "W1Arithmetic.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvik::w1 {

constexpr double kSampleRate = 48000.0;

// The same arithmetic as plain loops: one scratch block per stage, the sum
// copied from the first voice and added from the others in order.
struct Limit {
    Limit(uint32_t voices, uint32_t block)
        : n(block), phase(voices, 0), increment(voices), c(voices), state(voices, 0),
          tone(block), low(block), sum(block)
    {
        for (uint32_t i = 0; i < voices; ++i) {
            increment[i] = phaseIncrement(voiceFrequency(i), kSampleRate);
            c[i] = onePoleCoefficient(voiceCorner(i), kSampleRate);
        }
    }
    void runBlock()
    {
        for (size_t i = 0; i < phase.size(); ++i) {
            sineBlock(phase[i], increment[i], tone.data(), n);
            onePoleBlock(c[i], state[i], tone.data(), low.data(), n);
            if (i == 0)
                std::memcpy(sum.data(), low.data(), sizeof(Sample) * n);
            else
                for (uint32_t k = 0; k < n; ++k)
                    sum[k] += low[k];
        }
        kept.insert(kept.end(), sum.begin(), sum.end());
    }

    uint32_t n;
    std::vector<uint32_t> phase, increment;
    std::vector<Sample> c, state, tone, low, sum;
    std::vector<Sample> kept;
};


// Runs `blocks` blocks of the limit: built for the baseline instruction set,
// and for x86-64-v3 (bench/common/PlainLoopBuilds.h).
void runLimitPortable(Limit& limit, uint64_t blocks);
void runLimitNative(Limit& limit, uint64_t blocks);

} // namespace tarvik::w1
