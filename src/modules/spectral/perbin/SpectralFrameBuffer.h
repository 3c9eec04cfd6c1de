#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// Records a stretch of one spectral stream and loops it: "Capture" stores
// the frames of each block in the next slot and passes them on, "Playback"
// plays slots 0 .. L - 1 over and over, "Bypass" passes the input and stands
// still. Every change of mode starts again at slot 0. The store holds C
// slots (five seconds counted in units of N samples), made at
// initialisation and remade zeroed when the DSP settings change; L follows
// "Buffer Size" and never exceeds C.
class SpectralFrameBuffer : public DeclaredNodlet {
public:
    enum Param : int32_t { ParamMode = 0, ParamSize = 1 };
    enum Mode : int32_t { Bypass = 0, Capture = 1, Playback = 2, NoMode = 3 };

    void dspInfoChanged() override;
    void process() override;
    void initialize() override;

    int32_t capacity() const { return capacity_; }
    int32_t length() const { return length_; }
    int32_t position() const { return position_; }

protected:
    SpectralFrameBuffer(const char* typeId, const char* name, SignalType type);

private:
    void deriveLength();
    float* slot(size_t frame, int32_t k) { return store_.data() + (frame * capacity_ + k) * storeBins_; }

    SignalType type_;
    int32_t capacity_ = 0;
    std::atomic<int32_t> length_{0};
    int32_t position_ = 0;
    uint32_t storeBins_ = 0;
    uint32_t storeFrames_ = 0;
    std::vector<float> store_;  // [frame][slot][bin]; empty when it could not be made
    int32_t previousMode_ = NoMode;
};

class FrequencyBuffer : public SpectralFrameBuffer {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyBuffer";
    FrequencyBuffer() : SpectralFrameBuffer(kTypeId, "Frequency Buffer", SignalFrequency) {}
};

class MagnitudeBuffer : public SpectralFrameBuffer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeBuffer";
    MagnitudeBuffer() : SpectralFrameBuffer(kTypeId, "Magnitude Buffer", SignalMagnitude) {}
};

} // namespace tarvik
