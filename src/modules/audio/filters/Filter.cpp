/*
 * Runs a second-order recursion whose coefficients follow three control inputs. Both processing
 * paths begin with readControls, which applies pending marks, normalises the controls and
 * refreshes c_ when one has moved. process then filters on local copies and writes the history
 * back at the end, while processSample goes through tick. Both use the same members, so the
 * history carries over from one path to the other.
 */
#include "modules/audio/filters/Filter.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

Filter::Filter()
{
    declare(kTypeId, "Biquad Filter").addFlags(FlagStepByStep);
    // The second name is empty because its text quotes the Nyquist frequency; nameConnectors fills
    // it in.
    pins(SignalSample, {"Sample Input", "", "Q/Bandwidth Input [0, 10]", "Gain Input (dB)"}, {""});
    param(FilterType, "Filter Type")
        .choices({"Low pass", "High pass", "Band pass", "Notch", "Peaking band", "Low shelf", "High shelf", "Allpass"})
        .decimals(0)
        .onChange([this] { changed_.mark(kType); });
}

// Clearing haveControls_ makes the next readControls compute. If that first computation is
// refused, the zero coefficients stay and finite input gives silence. Pending marks are dropped,
// since the type has just been read and the history cleared.
void Filter::initialize()
{
    c_ = Coefficients();
    haveControls_ = false;
    clearHistory();
    type_ = historyType_ = std::clamp(param(FilterType).choice(), 0, 7);
    changed_.take();
}

// The coefficients depend on the sample rate and the history holds samples taken at the old one,
// so both start over.
void Filter::dspInfoChanged()
{
    initialize();
}

void Filter::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Frequency Input (Hz)", dsp().nyquist);
}

void Filter::clearHistory()
{
    x1_ = x2_ = y1_ = y2_ = 0.0;
}

bool Filter::computeCoefficients(int32_t type, double fc, double bw, double g, double fs, Coefficients& out)
{
    // At the Nyquist frequency sin(w0) is 0 and the formulas divide by it.
    fc = ModuleMath::clampOr(fc, 0.25, 0.999 * 0.5 * fs, 0.25);
    // A is the square root of the linear gain, because the peaking and shelf formulas reach A
    // squared: 6 dB gives A = 1.413 and a peak of 1.995.
    const double A = std::pow(10.0, 0.025 * g);
    const double w0 = 2.0 * M_PI * fc / fs;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    // A wider bandwidth raises alpha and damps the poles. At a quarter of the sample rate with one
    // octave, sn is 1 and alpha is 0.572, so the low pass gets a0 = 1.572 and a2 = 0.428 before
    // the division.
    const double alpha = sn * std::sinh(0.34657359027997264 * bw * w0 / sn);
    // The shelves use beta in place of alpha, so the bandwidth does not affect them.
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
        // The numerator is the denominator in reverse order, so the magnitude stays 1 and only the
        // phase changes.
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

void Filter::readControls(double fc, double bw, double g)
{
    const uint32_t changed = changed_.take();
    if (changed & kHistory)
        clearHistory();
    if (changed & kType)
        type_ = std::clamp(param(FilterType).choice(), 0, 7);
    // std::max would pass a NaN through, hence the separate test. A NaN kept here would also
    // compare unequal below and force a computation every time.
    const double frequency = std::isnan(fc) ? 0.25 : std::max(fc, 0.25);
    double bandwidth = 1.0;
    // An unconnected input means one octave. Zero, negative or NaN values become 0.001, because a
    // bandwidth of 0 makes alpha 0 and leaves the poles undamped.
    if (connections(Bandwidth) > 0)
        bandwidth = bw > 0.0 ? bw : 0.001;
    const double gain = connections(GainDB) > 0 ? g : 0.0;
    const double rate = dsp().sampleRate;
    // Coefficients that would not be finite keep the previous ones. The same
    // controls give the same coefficients (or the same refusal), so they are
    // computed only when a control moved. NaN compares unequal and computes.
    if (!haveControls_ || type_ != controls_.type || frequency != controls_.frequency ||
        bandwidth != controls_.bandwidth || gain != controls_.gain || rate != controls_.rate) {
        computeCoefficients(type_, frequency, bandwidth, gain, rate, c_);
        controls_ = {type_, frequency, bandwidth, gain, rate};
        haveControls_ = true;
    }
    // Compares types instead of testing the mark, so choosing the same type again keeps the
    // history.
    if (type_ != historyType_)
        clearHistory();
    historyType_ = type_;
}

void Filter::process()
{
    readControls(in(Frequency)[0], in(Bandwidth)[0], in(GainDB)[0]);
    const Sample* x = in(Signal);
    Sample* y = out(Output);
    const uint32_t n = blockSize();
    // tick() with the coefficients and history in locals: the output may not
    // alias them, so the loop carries only the history.
    const Coefficients c = c_;
    double x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    for (uint32_t i = 0; i < n; ++i) {
        const double xi = static_cast<double>(x[i]);
        const double yi = c.b0 * xi + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = xi;
        y2 = y1;
        y1 = yi;
        y[i] = static_cast<Sample>(yi);
    }
    // A NaN or denormal from the input must not stay in the state.
    x1_ = ModuleMath::flushState(x1);
    x2_ = ModuleMath::flushState(x2);
    y1_ = ModuleMath::flushState(y1);
    y2_ = ModuleMath::flushState(y2);
}

void Filter::processSample()
{
    readControls(stepIn(Frequency), stepIn(Bandwidth), stepIn(GainDB));
    stepOut(Output) = static_cast<Sample>(tick(static_cast<double>(stepIn(Signal))));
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
    // Read before the base call is given the new mode, since the test below needs the mode being
    // left.
    const int32_t last = getProcessingMode();
    Nodlet::setProcessingMode(mode, notify);
    // Back from mute or bypass the old history would ring: the next block
    // or step clears it on the processing thread.
    if (mode == ModeProcess && (last == ModeMute || last == ModeBypass))
        changed_.mark(kHistory);
}

} // namespace tarvik
