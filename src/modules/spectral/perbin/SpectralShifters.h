#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// The shifters rotate a frame by N x "Horizontal Shift" bins (bins leaving
// one end re-enter at the other) and add an offset to every value: the
// frequency shifter "Vertical Shift" bin spacings in Hz, kept within
// 0 .. sample rate / 2; the magnitude shifter "Vertical Shift" itself, kept
// within 0 .. 1.
class SpectralShifter : public DeclaredNodlet {
public:
    enum Param : int32_t { ParamHorizontal = 0, ParamVertical = 1 };

    void dspInfoChanged() override;
    void process() override;

    float binShift() const { return binShift_; }
    float offset() const { return offset_; }

protected:
    SpectralShifter(const char* typeId, const char* name, SignalType type);

private:
    void deriveShift();
    void deriveOffset();

    SignalType type_;
    std::atomic<float> binShift_{0.0f};
    std::atomic<float> offset_{0.0f};
};

class FrequencyShifter : public SpectralShifter {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyShifter";
    FrequencyShifter() : SpectralShifter(kTypeId, "Frequency Shifter", SignalFrequency) {}
};

class MagnitudeShifter : public SpectralShifter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeShifter";
    MagnitudeShifter() : SpectralShifter(kTypeId, "Magnitude Shifter", SignalMagnitude) {}
};

} // namespace tarvik
