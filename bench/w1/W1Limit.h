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


// A chain of gain stages (the project's Gain at its default factor, both of
// its channels, the second silent) after one sine voice, as plain loops.
struct ChainLimit {
    ChainLimit(uint32_t stages, uint32_t block)
        : n(block), stages(stages), increment(phaseIncrement(voiceFrequency(0), kSampleRate)), left(block),
          right(block, 0), nextLeft(block), nextRight(block)
    {
    }
    void runBlock()
    {
        sineBlock(phase, increment, left.data(), n);
        std::fill(right.begin(), right.end(), Sample(0));
        for (uint32_t s = 0; s < stages; ++s) {
            for (uint32_t k = 0; k < n; ++k) {
                nextLeft[k] = static_cast<Sample>(gain * left[k]);
                nextRight[k] = static_cast<Sample>(gain * right[k]);
            }
            left.swap(nextLeft);
            right.swap(nextRight);
        }
        kept.insert(kept.end(), left.begin(), left.end());
    }

    uint32_t n, stages;
    uint32_t phase = 0, increment;
    double gain = 1.0;
    std::vector<Sample> left, right, nextLeft, nextRight;
    std::vector<Sample> kept;
};

// Runs `blocks` blocks of the limit: built for the baseline instruction set,
// and for x86-64-v3 (bench/common/PlainLoopBuilds.h).
void runLimitPortable(Limit& limit, uint64_t blocks);
void runLimitNative(Limit& limit, uint64_t blocks);
void runLimitPortable(ChainLimit& limit, uint64_t blocks);
void runLimitNative(ChainLimit& limit, uint64_t blocks);

} // namespace tarvik::w1
