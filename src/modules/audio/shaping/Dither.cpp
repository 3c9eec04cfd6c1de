#include "modules/audio/shaping/Dither.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvik {

namespace {

Sample uniform(int32_t draw)
{
    return static_cast<Sample>(static_cast<float>(draw * 4.656612875245797e-10));
}

// floor(x) as a whole number; NaN gives 0 and the range is kept well inside
// 64 bits, so no input can make the conversion undefined.
int64_t floorToInt(Sample x)
{
    if (std::isnan(x))
        return 0;
    const double limit = 4611686018427387904.0;  // 2^62
    const double f = std::floor(static_cast<double>(x));
    return static_cast<int64_t>(std::clamp(f, -limit, limit));
}

} // namespace

Dither::Dither() : Dither(std::rand()) {}

Dither::Dither(int32_t firstDraw)
    : r_(uniform(firstDraw)), random_(std::make_unique<UniformRandom>(static_cast<unsigned>(firstDraw)))
{
    typeId = "com.tarvik.Dither";
    displayName = "Dither";
    setChannels(SignalSample, 1, 1);
    static constexpr int kExponents[kDepthCount] = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23};
    for (int k = 0; k < kDepthCount; ++k)
        steps_[k] = static_cast<Sample>(std::ldexp(1.0, -kExponents[k]));

    auto* depth = new Parameter(this, 0, "Final Bit Depth", 12.0, 0.0, 12.0, 1.0, toGUIKind(Control::Choice), true,
                                "", 0, Parameter::CurveLinear);
    depth->addChoices({"1 bit", "2 bits", "4 bits", "6 bits", "8 bits", "10 bits", "12 bits", "14 bits", "16 bits",
                       "18 bits", "20 bits", "22 bits", "24 bits"});
    addParameter(depth);
    addParameter(new Parameter(this, 1, "Noise Shaping", 0.5, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "", 3,
                               Parameter::CurveLinear));
    addParameter(new Parameter(this, 2, "No Dither (truncate only)", false, toGUIKind(Control::Checkbox), true));
    capabilityFlags |= FlagStepByStep;
}

void Dither::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    const bool all = id == AllParameters;
    if (all || id == 0) {
        int k = 0;
        getParameter(0)->getValue(k);
        choice_ = std::clamp(k, 0, kDepthCount - 1);
        bits_ = choice_ == 0 ? 1 : 2 * choice_;
    }
    if (all || id == 1)
        getParameter(1)->getValue(shaping_);
    if (all || id == 2)
        getParameter(2)->getValue(truncate_);
}

Sample Dither::tick(Sample x)
{
    const Sample step = steps_[choice_];
    const Sample scale = static_cast<Sample>(std::ldexp(1.0, bits_ - 1));
    if (truncate_)
        return static_cast<Sample>(floorToInt(scale * x)) * step;

    rPrevious_ = r_;
    r_ = uniform(random_->next());
    const Sample v = x + static_cast<Sample>((2.0 * e1_ - e2_) * shaping_);
    const int64_t q = floorToInt(((r_ - rPrevious_ + Sample(0.5)) * step + v) * scale);
    const Sample quantised = static_cast<Sample>(q) * step;
    e2_ = e1_;
    e1_ = v - quantised;
    // A NaN input must not stay in the error feedback.
    if (!std::isfinite(e1_))
        e1_ = 0;
    return std::clamp(quantised, Sample(-1), Sample(1));
}

void Dither::process()
{
    const Sample* x = sampleInPtr[0];
    Sample* y = sampleOut[0];
    const uint32_t n = dspInfo->bufferSize;
    for (uint32_t i = 0; i < n; ++i)
        y[i] = tick(x[i]);
}

void Dither::processSample()
{
    sampleOutStep[0] = tick(sampleInStep[0]);
}

} // namespace tarvik
