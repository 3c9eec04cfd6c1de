/*
 * Produces an oscillator signal along one of three paths: random noise, a small basic table, or a
 * band-limited player. The path function makes the choice; process caches it and renews it after a
 * parameter change, while processSample asks at each step. Both use the same plain phase and the
 * same players, so a wave continues when processing switches between them. The players get their
 * table sets in initialize, and until then the band-limited waves use the basic tables.
 */
#include "modules/generators/ToneGenerator.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/common/RealtimeRandom.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarvik {

namespace tone_generator {

// The set a wave plays with "Band Limited" on.
int32_t setOfWave(int32_t wave)
{
    switch (wave) {
    case ToneGenerator::Triangular:
        return TriangleSet;
    case ToneGenerator::Saw:
        return SawSet;
    // Square is the only wave that should land here: path sends sine, noise and ramp elsewhere
    // before a set is chosen.
    default:
        return SquareSet;
    }
}

bool silentAmplitude(double a)
{
    // NaN counts as silence so that it cannot reach the output through the multiplication.
    return a == 0.0 || std::isnan(a);
}

} // namespace tone_generator

ToneGenerator::ToneGenerator()
{
    // Every path writes each sample of the output from the inputs alone.
    declare(kTypeId, "Oscillator").addFlags(FlagStepByStep).writesWholeBlocks();
    pins(SignalSample, {"Frequency Input (Hz)", "Amplitude Input [0, 1]", "Phase Reset", "Phase Offset [0, 1["}, {""});
    // Band limiting means nothing to sine, noise and ramp: its switch is
    // disabled for them, its value kept.
    param(WaveType, "Wave Type").choices({"Sine", "Triangular", "Saw", "Square", "Noise", "Ramp"})
        .onChange([this] {
            pathChanged_.mark();
            Parameter* bandLimited = getParameter(BandLimited);
            const int32_t wave = param(WaveType).choice();
            setParameterState(bandLimited, wave == Triangular || wave == Saw || wave == Square);
        });
    boolParam(BandLimited, "Band Limited").value(1).onChange([this] { pathChanged_.mark(); });
    // The null set pointers stay until initialize binds them; path tests for null before choosing
    // a player.
    players_[SquareSet] = {nullptr, 0.0, 0.0, 1.0 / 0.94348, 1.0, 0.0};
    players_[SawSet] = {nullptr, 0.0, 0.0, 1.0 / 0.9341, 1.0, 0.0};
    players_[TriangleSet] = {nullptr, 0.75, 0.0, 1.0 / 1.23143, 1.0 / 1.23143, 0.75};
}

void ToneGenerator::initialize()
{
    // Start-up fills the basic tables; a module made without it (a tool, a
    // test) fills them here, once.
    static std::once_flag basicTables;
    std::call_once(basicTables, [] {
        if (!SharedTables::filled())
            SharedTables::fill();
    });
    // The tables are shared between modules, while each module keeps its own players and so its
    // own phases.
    for (int32_t s = 0; s < kBandLimitedSetCount; ++s)
        players_[static_cast<size_t>(s)].set = &sharedBandLimitedSet(s);
}

void ToneGenerator::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Frequency Input (Hz)", dsp().nyquist);
}

void ToneGenerator::resetPhases()
{
    // The plain phase restarts at 0, but each player goes to its own reset phase, which need not
    // be 0.
    plainPhase_ = 0.0;
    for (WavetablePlayer& player : players_)
        player.phase = player.resetPhase;
}

void ToneGenerator::stop()
{
    DeclaredNodlet::stop();
    resetPhases();
}

ToneGenerator::Path ToneGenerator::path(int32_t& wave) const
{
    // The result indexes the table array, so an out-of-range choice is pulled in: -1 becomes Sine
    // and 7 becomes Ramp.
    wave = std::clamp(param(WaveType).choice(), 0, 5);
    // Noise is decided first, whatever the band-limiting switch says.
    if (wave == Noise)
        return Path::Noise;
    if (!param(BandLimited).flag() || wave == Sine || wave == Ramp)
        return Path::Plain;
    return players_[static_cast<size_t>(tone_generator::setOfWave(wave))].set ? Path::BandLimited : Path::Plain;
}

namespace tone_generator {

double plainBlockPortable(const Block& b, const BasicWaveTable& table, double increment, double nyquist,
                          double phase)
{
    if (steady(b))
        return steadyBlock(b, table, increment, nyquist, phase);
    return plainBlock(b, table, increment, nyquist, phase);
}

// Has the same body as the portable form, so a change to one belongs in the other too. process
// picks this one when useAVX2Forms is set.
NODLET_AVX2_FORM double plainBlockAVX2(const Block& b, const BasicWaveTable& table, double increment,
                                       double nyquist, double phase)
{
    if (steady(b))
        return steadyBlock(b, table, increment, nyquist, phase);
    return plainBlock(b, table, increment, nyquist, phase);
}

NODLET_FORM_BODY void bandLimitedBlock(const Block& b, WavetablePlayer& player, double halfRate, double period)
{
    for (uint32_t i = 0; i < b.n; ++i) {
        // A negative frequency plays at its magnitude: -440 sounds as 440.
        const double magnitude = std::fabs(static_cast<double>(b.f[i]));
        // Written as a negated range so that a NaN frequency fails it as well. A silenced sample
        // does not step the player, so the phase stands still and a phase reset arriving on it has
        // no effect.
        if (!(magnitude > 0.0 && magnitude < halfRate) || silentAmplitude(b.a[i])) {
            b.y[i] = 0;
            continue;
        }
        // The product is in cycles per sample: 441 Hz at a rate of 44100 gives 0.01.
        b.y[i] = static_cast<Sample>(player.step(magnitude * period, b.r[i], b.o[i]) * b.a[i]);
    }
}

void bandLimitedBlockPortable(const Block& b, WavetablePlayer& player, double halfRate, double period)
{
    bandLimitedBlock(b, player, halfRate, period);
}

NODLET_AVX2_FORM void bandLimitedBlockAVX2(const Block& b, WavetablePlayer& player, double halfRate, double period)
{
    bandLimitedBlock(b, player, halfRate, period);
}

} // namespace tone_generator

double ToneGenerator::plainSample(const BasicWaveTable& table, double advance, double a, double r, double o)
{
    // The reset comes before the advance, so the reset sample is read one advance into the table,
    // not at 0. For 441 Hz at 44100 that is 441 * 512 / 44100 = 5.12 entries.
    if (r == 1.0)
        plainPhase_ = 0.0;
    plainPhase_ = tone_generator::wrapToTable(plainPhase_ + advance);
    // The offset only shifts this read and is not stored, so a changing offset does not accumulate
    // in the phase.
    return tone_generator::plainRead(table, plainPhase_, a, o);
}

void ToneGenerator::process()
{
    // The path and wave_ are renewed together, since the path is valid only for the wave it was
    // chosen with.
    if (pathChanged_.take())
        path_ = path(wave_);
    const int32_t wave = wave_;
    const Path chosen = path_;
    const bool avx2 = dsp().useAVX2Forms;
    const uint32_t n = blockSize();
    const Sample* f = in(Frequency);
    const Sample* a = in(Amplitude);
    const Sample* r = in(PhaseReset);
    const Sample* o = in(PhaseOffset);
    Sample* y = out(Output);
    switch (chosen) {
    case Path::Noise:
        // Only the amplitude input matters here. No phase moves, so a later table wave resumes
        // where it left off.
        for (uint32_t i = 0; i < n; ++i)
            y[i] = static_cast<Sample>(static_cast<float>(RealtimeRandom::bipolar()) * a[i]);
        return;
    case Path::Plain: {
        const tone_generator::Block b{f, a, r, o, y, n};
        const BasicWaveTable& table = SharedTables::smallWaveTables[static_cast<size_t>(wave)];
        const double increment = dsp().tableIncrement512Double;
        const double nyquist = dsp().nyquistFloat;
        // The block functions keep no state of their own; the returned phase must be stored for
        // the next block to continue without a jump.
        plainPhase_ = avx2 ? tone_generator::plainBlockAVX2(b, table, increment, nyquist, plainPhase_)
                           : tone_generator::plainBlockPortable(b, table, increment, nyquist, plainPhase_);
        return;
    }
    case Path::BandLimited: {
        const tone_generator::Block b{f, a, r, o, y, n};
        // Each set has its own phase, so changing the wave continues from where that set's player
        // last stood.
        WavetablePlayer& player = players_[static_cast<size_t>(tone_generator::setOfWave(wave))];
        if (avx2)
            tone_generator::bandLimitedBlockAVX2(b, player, dsp().nyquist, dsp().samplePeriod);
        else
            tone_generator::bandLimitedBlockPortable(b, player, dsp().nyquist, dsp().samplePeriod);
        return;
    }
    }
}

void ToneGenerator::processSample()
{
    int32_t wave = 0;
    // Leaves the cached path and the change mark alone, so a later process call still sees the
    // change.
    const Path chosen = path(wave);
    const double f = stepIn(Frequency), a = stepIn(Amplitude), r = stepIn(PhaseReset), o = stepIn(PhaseOffset);
    Sample& y = stepOut(Output);
    switch (chosen) {
    case Path::Noise:
        y = static_cast<Sample>(static_cast<float>(RealtimeRandom::bipolar()) * a);
        return;
    case Path::Plain: {
        const BasicWaveTable& table = SharedTables::smallWaveTables[static_cast<size_t>(wave)];
        y = static_cast<Sample>(plainSample(table, f * static_cast<double>(dsp().tableIncrement512), a, r, o));
        return;
    }
    case Path::BandLimited: {
        // Only frequencies above 0 play here: a negative or NaN one would
        // read below the first table.
        if (!(f > 0.0 && f <= dsp().nyquist) || tone_generator::silentAmplitude(a)) {
            // The player is not stepped, so its phase waits until the sound returns.
            y = 0;
            return;
        }
        WavetablePlayer& player = players_[static_cast<size_t>(tone_generator::setOfWave(wave))];
        y = static_cast<Sample>(player.step(f * dsp().samplePeriod, r, o) * a);
        return;
    }
    }
}

} // namespace tarvik
