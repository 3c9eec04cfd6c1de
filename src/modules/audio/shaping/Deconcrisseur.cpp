#include "modules/audio/shaping/Deconcrisseur.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

Deconcrisseur::Deconcrisseur()
{
    typeId = "com.tarvik.Deconcrisseur";
    displayName = "Deconcrisseur";
    setChannels(SignalSample, 2, 2);
    addParameter(new Parameter(this, 0, "Sample Rate", 1.0, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "", 3,
                               Parameter::CurveLinear));
    addParameter(new Parameter(this, 1, "Bit Depth", 1.0, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "", 3,
                               Parameter::CurveLinear));
}

void Deconcrisseur::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == 0 || id == AllParameters) {
        double v = 1.0;
        if (Parameter* q = getParameter(0))
            q->getValue(v);
        v = ModuleMath::clampOr(v, 0.0, 1.0, 1.0);
        holdCount_ = static_cast<int32_t>(std::trunc((1.0 - v) * 100.0));
    }
    if (id == 1 || id == AllParameters) {
        double v = 1.0;
        if (Parameter* q = getParameter(1))
            q->getValue(v);
        v = ModuleMath::clampOr(v, 0.0, 1.0, 1.0);
        const int32_t e = static_cast<int32_t>(std::trunc(v * 10.0));
        int32_t q = static_cast<int32_t>(std::trunc(std::pow(2.0, e)));
        if (q == 0)
            q = 1;
        gridStep_ = 1.0f / static_cast<float>(q);
        levels_ = q;
    }
}

void Deconcrisseur::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const Sample* xl = sampleInPtr[0];
    const Sample* xr = sampleInPtr[1];
    Sample* yl = sampleOut[0];
    Sample* yr = sampleOut[1];
    const int32_t hold = holdCount_;
    const double q = levels_;
    const double step = gridStep_;
    for (uint32_t i = 0; i < n; ++i) {
        if (holdCounter_ < hold) {
            ++holdCounter_;
        } else {
            // Adding one half and cutting toward zero: halves round up, and
            // negative values lean toward zero.
            heldLeft_ = static_cast<Sample>(std::trunc(q * xl[i] + 0.5) * step);
            heldRight_ = static_cast<Sample>(std::trunc(q * xr[i] + 0.5) * step);
            holdCounter_ = 0;
        }
        yl[i] = heldLeft_;
        yr[i] = heldRight_;
    }
}

} // namespace tarvik
