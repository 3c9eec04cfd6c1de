/*
 * Mixes two stereo pairs into one, or spreads one over two, with gains computed afresh from the
 * fade input at each sample. The constructor fixes the form through fanOut_, which sets the pin
 * layout that both processing paths then branch on. No gain is carried from one sample to the
 * next.
 */
#include "modules/audio/crossfade/BasicCrossFader.h"

#include "modules/audio/crossfade/CrossfadeCurves.h"

namespace tarvik {

BasicCrossFader::BasicCrossFader() : BasicCrossFader(kTypeId, false) {}

BasicCrossFader::BasicCrossFader(const char* typeId, bool fanOut) : fanOut_(fanOut)
{
    declare(typeId, fanOut ? "FaderCross" : "CrossFader").addFlags(FlagStepByStep);
    if (fanOut)
        pins(SignalSample, {"", "", "Fade value [0,1]"}, {"", "", "", ""});
    else
        pins(SignalSample, {"Left Signal L", "Left Signal R", "Right Signal L", "Right Signal R", "Fade value [0,1]"},
             {"", ""});
    // The choice index goes straight to CrossfadeCurves::gains, so the names must stay in the
    // order of its cases.
    param(CrossfadeType, "Crossfade Type").choices(CrossfadeCurves::typeNames());
}

void BasicCrossFader::process()
{
    const uint32_t n = blockSize();
    const int32_t type = param(CrossfadeType).choice();
    double a = 0.0;
    double b = 0.0;
    if (fanOut_) {
        const Sample* l = in(FirstL);
        const Sample* r = in(FirstR);
        // Input 2 is the fade position in this form; SecondL and SecondR serve only as output
        // indexes here.
        const Sample* v = in(FanOutPosition);
        for (uint32_t k = 0; k < n; ++k) {
            CrossfadeCurves::gains(type, v[k], a, b);
            out(FirstL)[k] = static_cast<Sample>(a * l[k]);
            out(FirstR)[k] = static_cast<Sample>(a * r[k]);
            out(SecondL)[k] = static_cast<Sample>(b * l[k]);
            out(SecondR)[k] = static_cast<Sample>(b * r[k]);
        }
    } else {
        const Sample* v = in(Position);
        for (uint32_t k = 0; k < n; ++k) {
            // With type 1, v = 0.25 gives gains 0.75 and 0.25, so inputs 1.0 and 0.5 mix to 0.875;
            // v = 1.5 gives -0.5 and 1.5, which inverts the first pair.
            CrossfadeCurves::gains(type, v[k], a, b);
            out(FirstL)[k] = static_cast<Sample>(a * in(FirstL)[k] + b * in(SecondL)[k]);
            out(FirstR)[k] = static_cast<Sample>(a * in(FirstR)[k] + b * in(SecondR)[k]);
        }
    }
}

void BasicCrossFader::processSample()
{
    const int32_t type = param(CrossfadeType).choice();
    double a = 0.0;
    double b = 0.0;
    if (fanOut_) {
        CrossfadeCurves::gains(type, stepIn(FanOutPosition), a, b);
        const double l = stepIn(FirstL);
        const double r = stepIn(FirstR);
        stepOut(FirstL) = static_cast<Sample>(a * l);
        stepOut(FirstR) = static_cast<Sample>(a * r);
        stepOut(SecondL) = static_cast<Sample>(b * l);
        stepOut(SecondR) = static_cast<Sample>(b * r);
    } else {
        CrossfadeCurves::gains(type, stepIn(Position), a, b);
        stepOut(FirstL) = static_cast<Sample>(a * stepIn(FirstL) + b * stepIn(SecondL));
        stepOut(FirstR) = static_cast<Sample>(a * stepIn(FirstR) + b * stepIn(SecondR));
    }
}

} // namespace tarvik
