#pragma once
#include "W2Arithmetic.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvik::w2 {

// The workload's voices; --voices changes it for the one-thread cases.
constexpr uint32_t kVoices = 64;
constexpr uint32_t kMaxVoices = 1024;

// A voice's note stream within one cycle: sample, note (-1: off).
struct Cue {
    uint32_t at;
    int note;
};

// The same arithmetic as plain loops: the voices' note streams as lists of
// cues, each voice run up to its next cue, the sum copied from the first
// voice and added from the others in order. The sequencer spreads a block's
// window over the block's samples 0 to B - 1, so a cue inside a block goes
// out one sample early; one on the block's first sample, or where a new
// cycle starts inside the block (the cycle's first cue), keeps its sample.
struct Limit {
    explicit Limit(uint32_t block, uint32_t voiceCount = kVoices)
        : n(block), voices(voiceCount), cues(voiceCount), next(voiceCount, 0), tone(block), sum(block)
    {
        for (uint32_t v = 0; v < voiceCount; ++v)
            for (uint32_t j = 0; j < 16; ++j) {
                const int note = voiceNote(v, j) + kTranspose;
                if (note < kLowest || note > kHighest)
                    continue;
                cues[v].push_back({j * kNoteSamples, note});
                // A note-off falls one sample before the next step.
                cues[v].push_back({j * kNoteSamples + kStepSamples - 1, -1});
            }
    }
    void runBlock()
    {
        for (uint32_t v = 0; v < voices.size(); ++v) {
            Voice& voice = voices[v];
            const std::vector<Cue>& list = cues[v];
            size_t& c = next[v];
            uint32_t at = 0;
            while (at < n) {
                uint32_t due = n;
                if (!list.empty() && cycleBase[v] + list[c].at < clock + n) {
                    due = uint32_t(cycleBase[v] + list[c].at - clock);
                    if (due > 0 && list[c].at > 0)
                        --due;
                }
                if (due == at) {
                    if (list[c].note >= 0)
                        voice.noteOn(list[c].note);
                    else
                        voice.noteOff();
                    if (++c == list.size()) {
                        c = 0;
                        cycleBase[v] += kCycleSamples;
                    }
                    continue;
                }
                voice.run(tone.data(), at, due, increment, nyquist);
                at = due;
            }
            if (v == 0)
                std::memcpy(sum.data(), tone.data(), sizeof(Sample) * n);
            else
                for (uint32_t k = 0; k < n; ++k)
                    sum[k] += tone[k];
        }
        clock += n;
        kept.insert(kept.end(), sum.begin(), sum.end());
    }

    uint32_t n;
    uint64_t clock = 0;
    double increment = 512.0 / kSampleRate;
    double nyquist = double(float(kSampleRate / 2));
    std::vector<Voice> voices;
    std::vector<std::vector<Cue>> cues;
    std::vector<size_t> next;
    std::vector<uint64_t> cycleBase = std::vector<uint64_t>(voices.size(), 0);
    std::vector<Sample> tone, sum;
    std::vector<Sample> kept;
};

// Runs `blocks` blocks of the limit: built for the baseline instruction set,
// and for x86-64-v3 (bench/common/PlainLoopBuilds.h).
void runLimitPortable(Limit& limit, uint64_t blocks);
void runLimitNative(Limit& limit, uint64_t blocks);

} // namespace tarvik::w2
