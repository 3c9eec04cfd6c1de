/*
 * Rotates the bins of a frame and adds a constant to every value, for either frequency or
 * magnitude streams. Parameter callbacks and changed DSP settings turn the two sliders into a
 * shift in bins and an offset in the stream's unit, kept in atomics. process reads each of them
 * once per block, so all frames of a block move alike.
 */
#include "modules/spectral/perbin/SpectralShifters.h"

#include "model/context/DSPInfo.h"

#include <algorithm>

namespace tarvik {

SpectralShifter::SpectralShifter(const char* typeId, const char* name, SignalType type) : type_(type)
{
    declare(typeId, name);
    pins(type, 1, 1);
    param(ParamHorizontal, "Horizontal Shift").range(-1.0, 1.0).value(0).step(0.01).unit("x").decimals(3).curve(
        Parameter::CurveLinear).control(Control::Slider)
        .onChange([this] { deriveShift(); });
    param(ParamVertical, "Vertical Shift").range(-1.0, 1.0).value(0).step(0.01).unit("").decimals(3).curve(
        Parameter::CurveLinear).control(Control::Slider)
        .onChange([this] { deriveOffset(); });
}

void SpectralShifter::deriveShift()
{
    const double n = getDSPInfo() ? dsp().fftBins : 0;
    binShift_ = static_cast<float>(n * param(ParamHorizontal).value());
}

void SpectralShifter::deriveOffset()
{
    const double v = param(ParamVertical).value();
    if (type_ == SignalFrequency) {
        const double spacing = getDSPInfo() && dsp().fftSize ? dsp().sampleRate / dsp().fftSize : 0.0;
        offset_ = static_cast<float>(spacing * v);
    } else {
        offset_ = static_cast<float>(v);
    }
}

void SpectralShifter::dspInfoChanged()
{
    deriveShift();
    deriveOffset();
}

void SpectralShifter::process()
{
    const int32_t n = static_cast<int32_t>(dsp().fftBins);
    // The shift lies within -N .. N; one wrap each way then suffices.
    const float shift = std::clamp(binShift_.load(), static_cast<float>(-n), static_cast<float>(n));
    // NaN survives the clamp and must not be converted to an integer, so it becomes no shift.
    // Fractions are cut towards zero: 5.12 gives 5.
    const int32_t c = shift == shift ? static_cast<int32_t>(shift) : 0;
    const float o = offset_;
    const double nyquist = dsp().sampleRate / 2.0;
    const bool frequency = type_ == SignalFrequency;
    auto& ports = frequency ? frequencyPorts() : magnitudePorts();
    const auto& inFrames = ports.in(0);
    auto& outFrames = ports.out(0);
    for (size_t i = 0; i < outFrames.size(); ++i) {
        const float* in = inFrames[i];
        float* out = outFrames[i];
        for (int32_t j = 0; j < n; ++j) {
            // With 8 bins and a shift of -3, bin 1 goes to -2 and wraps to 6. Each input bin has
            // its own target, so the whole output frame is written.
            int32_t d = j + c;
            if (d < 0)
                d += n;
            if (d >= n)
                d -= n;
            float v = in[j] + o;
            if (frequency) {
                // The order of the arguments matters: std::max returns the first when the
                // comparison with NaN fails.
                v = std::max(0.0f, v);  // a NaN sum gives 0
                if (static_cast<double>(v) > nyquist)
                    v = static_cast<float>(nyquist);
            } else {
                if (!(v >= 0.0f))
                    v = 0.0f;
                if (v > 1.0f)
                    v = 1.0f;
            }
            out[d] = v;
        }
    }
}

} // namespace tarvik
