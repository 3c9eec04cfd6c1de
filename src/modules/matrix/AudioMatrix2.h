#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/matrix/Matrix2.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tarvik {

// "Audio Matrix" of 16, 32 or 64 inputs and outputs, mono or stereo (pairs
// routed as one, left to left, right to right): every output is the sum of
// the inputs whose crosspoint to it is on, in ascending input order. With
// "Use fade windows" on, a crosspoint switched on fades its input in over
// the 6 ms fade window of the DSP settings, one switched off fades it out;
// switching again during a fade starts the opposite fade from its start.
// Runs block by block and one sample at a time with the same result. Only
// the outputs written in the previous block (or step) are cleared.
//
// Threads: parameterChanged on any thread (publishes a routing entry and a
// fade state per crosspoint, no lock); process and processSample on the
// processing thread, which advances running fades; initialize and
// dspInfoChanged while no block runs.
class AudioMatrix2 : public Matrix2 {
public:
    // By size and whether it is stereo, in catalogue order.
    static constexpr TypeIdFor<std::pair<int32_t, bool>> kTypeIds[] = {
        {{8, true}, "com.tarvik.AudioMatrix2S_8"},   {{16, false}, "com.tarvik.AudioMatrix2_16"},
        {{16, true}, "com.tarvik.AudioMatrix2S_16"}, {{32, false}, "com.tarvik.AudioMatrix2_32"},
        {{32, true}, "com.tarvik.AudioMatrix2S_32"}, {{64, false}, "com.tarvik.AudioMatrix2_64"},
        {{64, true}, "com.tarvik.AudioMatrix2S_64"}};

    explicit AudioMatrix2(int32_t n, bool stereo = false);

    // Id of "Use fade windows": the first after the crosspoints.
    int32_t fadeParameterId() const { return crosspointCount(); }

    void dspInfoChanged() override;
    void nameConnectors() override;
    void process() override;
    void processSample() override;
    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    void setProcessingMode(int32_t mode, bool notify) override;
    void stop() override;

protected:
    // The fixed 8 x 8 mono matrix: its own type id, every output cleared.
    AudioMatrix2(const char* typeId, int32_t n);

private:
    enum Fade : int32_t { NoFade = 0, FadeIn = 1, FadeOut = 2 };
    static int32_t packFade(Fade fade, int32_t position) { return (position << 2) | fade; }

    void build(const std::string& typeId);
    void endFades();
    // One block (or one step, count 1) of mixing from the lanes given.
    void mix(const Sample* const* in, Sample* const* out, uint32_t count);
    void clearOutputs(Sample* const* out, uint32_t count);

    bool clearAll_ = false;
    uint32_t channels_;  // 1 mono, 2 stereo
    std::atomic<bool> fadeWindows_{false};
    // Per crosspoint: the running fade and its position, packFade.
    std::unique_ptr<std::atomic<int32_t>[]> fades_;
    // Per output channel: written in the previous block or step (processing thread).
    std::vector<int32_t> written_;
    // Outputs may hold what the engine left there (bypass, mode fades): the
    // next block clears every output.
    std::atomic<bool> clearEverything_{true};
    std::vector<const Sample*> inLanes_;
    std::vector<Sample*> outLanes_;
};

// "Audio Matrix": the fixed 8 x 8 mono matrix.
class AudioMatrix : public AudioMatrix2 {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioMatrix";
    AudioMatrix() : AudioMatrix2(kTypeId, 8) {}
};

} // namespace tarvik
