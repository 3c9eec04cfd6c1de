#include "modules/audio/filters/Filter.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

Filter::Filter()
{
    typeId = "com.tarvik.BiquadFilter";
    displayName = "Biquad Filter";
    setChannels(SignalSample, 4, 1);
    auto* type = new Parameter(this, 0, "Filter Type", 0.0, 0.0, 7.0, 1.0, AudioModuleText::kChoice, true, "", 0,
                               Parameter::CurveLinear);
    type->addChoices({"Low pass", "High pass", "Band pass", "Notch", "Peaking band", "Low shelf", "High shelf",
                      "Allpass"});
    addParameter(type);
    capabilityFlags |= FlagStepByStep;
}

void Filter::initialize()
{
    c_ = Coefficients();
    clearHistory();
    frequency_ = 440.0;
    gain_ = 0.0;
    bandwidth_ = 1.0;
}

void Filter::dspInfoChanged()
{
    initialize();
}

void Filter::nameConnectors()
{
    inputPins[0].name = "Sample Input";
    inputPins[1].name = AudioModuleText::withRange("Frequency Input (Hz)", dspInfo->nyquist);
    inputPins[2].name = "Q/Bandwidth Input [0, 10]";
    inputPins[3].name = "Gain Input (dB)";
}

void Filter::clearHistory()
{
    x1_ = x2_ = y1_ = y2_ = 0.0;
}

bool Filter::computeCoefficients(int32_t type, double fc, double bw, double g, double fs, Coefficients& out)
{
    // At the Nyquist frequency sin(w0) is 0 and the formulas divide by it.
    fc = ModuleMath::clampOr(fc, 0.25, 0.999 * 0.5 * fs, 0.25);
    const double A = std::pow(10.0, 0.025 * g);
    const double w0 = 2.0 * M_PI * fc / fs;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    const double alpha = sn * std::sinh(0.34657359027997264 * bw * w0 / sn);
    const double beta = std::sqrt(2.0 * A) * sn;

    double b0, b1, b2, a0, a1, a2;
    switch (type) {
    case HighPass:
        b0 = (1.0 + cs) / 2.0, b1 = -(1.0 + cs), b2 = (1.0 + cs) / 2.0;
        a0 = 1.0 + alpha, a1 = -2.0 * cs, a2 = 1.0 - alpha;
        break;
    case BandPass:
        b0 = alpha, b1 = 0.0, b2 = -alpha;
        a0 = 1.0 + alpha, a1 = -2.0 * cs, a2 = 1.0 - alpha;
        break;
    case Notch:
        b0 = 1.0, b1 = -2.0 * cs, b2 = 1.0;
        a0 = 1.0 + alpha, a1 = -2.0 * cs, a2 = 1.0 - alpha;
        break;
    case PeakingBand:
        b0 = 1.0 + alpha * A, b1 = -2.0 * cs, b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A, a1 = -2.0 * cs, a2 = 1.0 - alpha / A;
        break;
    case LowShelf:
        b0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
        b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
        b2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
        a0 = (A + 1.0) + (A - 1.0) * cs + beta;
        a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
        a2 = (A + 1.0) + (A - 1.0) * cs - beta;
        break;
    case HighShelf:
        b0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
        b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
        b2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
        a0 = (A + 1.0) - (A - 1.0) * cs + beta;
        a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
        a2 = (A + 1.0) - (A - 1.0) * cs - beta;
        break;
    case AllPass:
        b0 = 1.0 - alpha, b1 = -2.0 * cs, b2 = 1.0 + alpha;
        a0 = 1.0 + alpha, a1 = -2.0 * cs, a2 = 1.0 - alpha;
        break;
    default:
        b0 = (1.0 - cs) / 2.0, b1 = 1.0 - cs, b2 = (1.0 - cs) / 2.0;
        a0 = 1.0 + alpha, a1 = -2.0 * cs, a2 = 1.0 - alpha;
        break;
    }
    const Coefficients c{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    if (!std::isfinite(c.b0) || !std::isfinite(c.b1) || !std::isfinite(c.b2) || !std::isfinite(c.a1) ||
        !std::isfinite(c.a2))
        return false;
    out = c;
    return true;
}

void Filter::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    int type = 0;
    getParameter(0)->getValue(type);
    type_ = std::clamp(type, 0, 7);
    if (id == AllParameters)
        historyType_ = type_;
    if (dspInfo)
        computeCoefficients(type_, frequency_, bandwidth_, gain_, dspInfo->sampleRate, c_);
    if (type_ != historyType_)
        clearHistory();
    historyType_ = type_;
}

void Filter::readControls(double fc, double bw, double g)
{
    frequency_ = std::isnan(fc) ? 0.25 : std::max(fc, 0.25);
    bandwidth_ = 1.0;
    if (inputPins[2].connections > 0)
        bandwidth_ = bw > 0.0 ? bw : 0.001;
    gain_ = inputPins[3].connections > 0 ? g : 0.0;
    // Coefficients that would not be finite keep the previous ones.
    computeCoefficients(type_, frequency_, bandwidth_, gain_, dspInfo->sampleRate, c_);
    if (type_ != historyType_)
        clearHistory();
    historyType_ = type_;
}

void Filter::process()
{
    readControls(sampleInPtr[1][0], sampleInPtr[2][0], sampleInPtr[3][0]);
    const Sample* x = sampleInPtr[0];
    Sample* y = sampleOut[0];
    const uint32_t n = dspInfo->bufferSize;
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(tick(static_cast<double>(x[i])));
    // A NaN or denormal from the input must not stay in the state.
    x1_ = ModuleMath::flushState(x1_);
    x2_ = ModuleMath::flushState(x2_);
    y1_ = ModuleMath::flushState(y1_);
    y2_ = ModuleMath::flushState(y2_);
}

void Filter::processSample()
{
    readControls(sampleInStep[1], sampleInStep[2], sampleInStep[3]);
    sampleOutStep[0] = static_cast<Sample>(tick(static_cast<double>(sampleInStep[0])));
}

void Filter::start()
{
    clearHistory();
}

void Filter::stop()
{
    Nodlet::stop();
    clearHistory();
}

void Filter::setProcessingMode(int32_t mode, bool notify)
{
    const int32_t last = blockMode;
    Nodlet::setProcessingMode(mode, notify);
    if (mode == ModeProcess && (last == ModeMute || last == ModeBypass))
        clearHistory();
}

} // namespace tarvik
