#pragma once
#include "model/module/Sample.h"

#include <cstdint>

namespace tarvik {

// The routing core of the audio switchers: one input (or input pair) goes
// to exactly one of n outputs (or output pairs), the active one; the others
// are silent. A switch either takes effect at the next block start (the old
// output silent for that whole block) or, with fades, fades the new output
// in and the old one out over the DSP settings' fade table.
//
// Threads: switchTo, setUseFades and the resets run on the thread that
// changes the module's parameters and write plain fields that process reads
// at its next block (the switchers take no lock); process runs on the
// processing thread.
class OutputSwitch {
public:
    static constexpr int32_t kMaxOutputs = 128;

    // outputs limited to 1..128.
    explicit OutputSwitch(int32_t outputs);

    int32_t outputs() const { return n_; }
    int32_t active() const { return active_; }
    int32_t previous() const { return previous_; }

    // Cancels running fades (fade direction and position of every output).
    void resetFades();
    // resetFades and drops pending silences (initialise, new DSP settings).
    void reset();

    void setUseFades(bool on) { useFades_ = on; }
    bool useFades() const { return useFades_; }

    // Makes output j (limited to 0..n-1) the active one; starts its fade in
    // and the old output's fade out when they differ.
    void switchTo(int32_t j);

    // One block of n samples. in[c] for c < channels (1 or 2); output k,
    // channel c is out[k * channels + c]. fadeTable rises over fadeLength
    // samples.
    void process(const Sample* const* in, Sample* const* out, uint32_t channels, uint32_t n,
                 const double* fadeTable, uint32_t fadeLength);

private:
    void copyScaled(const Sample* const* in, Sample* const* out, int32_t k, uint32_t channels,
                    uint32_t from, uint32_t to, const double* fade, bool rising);
    void copy(const Sample* const* in, Sample* const* out, int32_t k, uint32_t channels, uint32_t from,
              uint32_t to);
    void clear(Sample* const* out, int32_t k, uint32_t channels, uint32_t from, uint32_t to);

    int32_t n_;
    int32_t active_ = 0;
    int32_t previous_ = 0;
    bool useFades_ = false;
    bool silencePending_[kMaxOutputs] = {};
    int32_t fadeDirection_[kMaxOutputs] = {};
    uint32_t fadePosition_[kMaxOutputs] = {};
};

} // namespace tarvik
