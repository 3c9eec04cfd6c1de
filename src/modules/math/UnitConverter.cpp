/*
 * Converts values between units of time, level, pitch and MIDI range, with the formulas gathered
 * in the static convert. process handles blocks and events, processSample single steps, and each
 * names its path because a few formulas depend on it. initialize derives the two time factors from
 * the sample rate and sizes the block buffers, so it has to run again when either the rate or the
 * block size changes. Blocks of the two dB conversions bypass convert for vector routines when the
 * buffers are long enough.
 */
#include "modules/math/UnitConverter.h"

#include "model/context/DSPInfo.h"
#include "model/tables/NoteFrequencyTable.h"
#include "modules/audio/common/ModuleMath.h"
#include "platform/vecmath/PVecMath.h"

#include <cmath>
#include <limits>

namespace tarvik {

namespace {

constexpr const char* kConverterChoices[UnitConverter::kOperatorCount] = {
    "ms to samples", "samples to ms", "period of freq to ms", "ms to period of freq", "dB to linear",
    "linear to dB", "MIDI note to freq", "freq to MIDI note", "cent to freq ratio", "freq ratio to cent",
    "MIDI 7bit to normalized [0,1]", "Normalized [0,1] to MIDI 7bit", "MIDI 14bit to normalized [0,1]",
    "MIDI 14bit to normalized [-1,1]", "Normalized [0,1] to MIDI 14bit", "Normalized [-1,1] to MIDI 14bit"};
// Indexed by Op like the choices above. The two 14-bit conversions of each direction share a
// label, so the module's name does not tell which range is selected.
constexpr const char* kConverterLabels[UnitConverter::kOperatorCount] = {
    "ms to samples", "samples to ms", "period of freq to ms", "ms to period of freq", "dB to linear",
    "linear to dB", "MIDI note to freq", "freq to MIDI note", "cent to freq ratio", "freq ratio to cent",
    "MIDI to normalized", "Normalized to MIDI", "MIDI 14bit to normalized", "MIDI 14bit to normalized",
    "Normalized to MIDI 14bit", "Normalized to MIDI 14bit"};

constexpr double kSemitonesPerLn = 17.312340490667548;  // 12 / ln 2

// The nearest MIDI note of a frequency (ties upward, 440 Hz is 69), within
// 0..127; zero, negative, infinite and NaN frequencies give 0.
double nearestNoteOf(double hz)
{
    if (!(hz > 0.0) || !std::isfinite(hz))
        return 0.0;
    // The factor is 1 / 6.875, and the 2.5 is an offset of 3 less the half that rounds: 440 Hz
    // gives 12 * log2(64) = 72, less 2.5 is 69.5, and floor makes it 69.
    const double m = std::floor(std::log(hz * 0.14545454545454545) * kSemitonesPerLn - 2.5);
    return m < 0.0 ? 0.0 : (m > 127.0 ? 127.0 : m);
}

// x * 127 + 0.5 cut toward zero, as a signed 8-bit value: 0..127 for x in
// 0..1; outside, the low 8 bits of the saturated whole number.
double midi7Of(double x)
{
    // An input of 1 gives 127.5 and so 127; an input of 2 gives 254, whose low 8 bits read as
    // signed are -2.
    return double(int8_t(uint8_t(uint32_t(ModuleMath::toInt32(x * 127.0 + 0.5)) & 0xFF)));
}

} // namespace

UnitConverter::UnitConverter(int discrete) : discrete_(discrete)
{
    discrete_ = declareForm(discrete, kTypeIds, "Unit Converter", {""}, {""},
                            {.sample = FlagStepByStep, .discrete = FlagStepByStep});
    param(Operator, "Operator").choices({std::begin(kConverterChoices), std::end(kConverterChoices)});
}

const char* UnitConverter::label(int op)
{
    return op >= 0 && op < kOperatorCount ? kConverterLabels[op] : nullptr;
}

double UnitConverter::convert(int op, double x, Path path, double samplesPerMs, double msPerSample)
{
    switch (op) {
    case MsToSamples: return x * samplesPerMs;
    case SamplesToMs: return x * msPerSample;
    case PeriodToMs:
    // One formula serves both directions because 1000 / x is its own inverse: 50 Hz gives 20 ms
    // and 20 ms gives 50 Hz. The sign is dropped, and 0 gives 0.
    case MsToPeriod: return x != 0.0 ? 1000.0 / std::fabs(x) : 0.0;
    case DbToLinear: return std::pow(10.0, x * 0.05);
    case LinearToDb:
        // NaN fails the comparison, so on steps and events it gives the lowest value below instead
        // of passing through.
        if (path == Path::Block || x > 0.0)
            return 20.0 * std::log10(x);
        // The most negative finite sample value.
        return double(std::numeric_limits<Sample>::lowest());
    case NoteToFreq: {
        const int32_t n = ModuleMath::toInt32(x);
        // The table is read only for indices 0..127, and other notes give 0 Hz. Fractions are cut
        // first, so 69.9 reads entry 69.
        return n >= 0 && n <= 127 ? double(noteFrequencyTable()[size_t(n)]) : 0.0;
    }
    case FreqToNote: return nearestNoteOf(x);
    case CentToRatio:
        if (path == Path::Event)
            return std::pow(2.0, x * 0.0008333333333333334);
        return double(std::pow(2.0f, float(x) * 0.0008333333535119891f));
    // The factor is 1200 / log10(2), so a ratio of 2 gives 1200 cents.
    case RatioToCent: return std::log10(x) * 3986.313713864835;
    case Midi7ToUnit: return x * 0.007874015748031496;
    case UnitToMidi7: return midi7Of(x);
    case Midi14ToUnit: return x * 6.103888176768602e-05;
    // The factor is 2 / 16383, so 0 maps to -1 and 16383 to 1.
    case Midi14ToBipolar: return x * 0.00012207776353537203 - 1.0;
    case UnitToMidi14: return x * 16383.0;
    // Maps -1 to 0 and 1 to 16383. Unlike the 7-bit case, neither 14-bit output is rounded or
    // limited.
    case BipolarToMidi14: return x * 8191.5 + 8191.5;
    default: return x;
    }
}

void UnitConverter::initialize()
{
    const double rate = getDSPInfo() ? dsp().sampleRate : 0.0;
    samplesPerMs_ = rate * 0.001;
    // A rate of 0, as when there is no DSP info, gives factor 0 instead of a division by zero. At
    // 48000 Hz the factors are 48 and about 0.0208.
    msPerSample_ = rate > 0.0 ? (1.0 / rate) * 1000.0 : 0.0;
    const size_t n = getDSPInfo() ? blockSize() : 0;
    exponents_.assign(n, Sample(0));
    // The vector power takes a base for each element, so this buffer holds 10 throughout and is
    // not written by process.
    bases_.assign(n, Sample(10));
}

void UnitConverter::dspInfoChanged()
{
    initialize();
}

void UnitConverter::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    renameAfterChoice(id, label(param(Operator).choice()));
}

void UnitConverter::process()
{
    const int op = param(Operator).choice();
    if (op < 0 || op >= kOperatorCount)
        return;
#ifdef NODLET_DISCRETE
    if (discrete_) {
        mapValueEvents(Input, Output, true, [&](double x) {
            return convert(op, x, Path::Event, samplesPerMs_, msPerSample_);
        });
        return;
    }
#endif
    const uint32_t n = blockSize();
    const Sample* x = in(Input);
    Sample* y = out(Output);
    // Both buffers get the same length in initialize, so testing one covers the other. Shorter
    // buffers leave the dB conversions to the loop at the end.
    if (exponents_.size() >= n && (op == DbToLinear || op == LinearToDb)) {
        Sample* scratch = exponents_.data();
        if (op == DbToLinear) {
            for (uint32_t i = 0; i < n; ++i)
                scratch[i] = static_cast<Sample>(x[i] * 0.05);
            PVecMath::power(bases_.data(), scratch, y, n);
        } else {
            PVecMath::log10(x, scratch, n);
            for (uint32_t i = 0; i < n; ++i)
                y[i] = static_cast<Sample>(20.0 * scratch[i]);
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(convert(op, x[i], Path::Block, samplesPerMs_, msPerSample_));
}

void UnitConverter::processSample()
{
    const int op = param(Operator).choice();
    if (discrete_ || op < 0 || op >= kOperatorCount)
        return;
    stepOut(Output) = static_cast<Sample>(convert(op, stepIn(Input), Path::Step, samplesPerMs_, msPerSample_));
}

} // namespace tarvik
