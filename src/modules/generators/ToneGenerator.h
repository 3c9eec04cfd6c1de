#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/tables/SharedTables.h"
#include "modules/generators/BandLimitedWavetables.h"
#include "modules/generators/PlainToneBlocks.h"

#include <array>
#include <cstdint>

namespace tarvik {

// "Oscillator": sine, triangular, saw, square, noise or ramp at the
// frequency, amplitude, phase reset and phase offset of its inputs. Sine and
// ramp always read the small basic tables (linear interpolation); the
// triangular, saw and square waves read them too with "Band Limited" off,
// and with it on a player of the shared band-limited set of that wave, which
// keeps every partial below the Nyquist frequency. Noise draws from the
// real-time random source.
//
// Threads: process and processSample on the processing thread, process
// taking both parameters again at a block start after they changed,
// processSample at each step; the rest on the GUI thread.
class ToneGenerator : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Oscillator";
    enum Pin { Frequency, Amplitude, PhaseReset, PhaseOffset };
    enum OutPin { Output };
    enum Param { WaveType, BandLimited };
    enum Wave : int32_t { Sine = 0, Triangular = 1, Saw = 2, Square = 3, Noise = 4, Ramp = 5 };

    ToneGenerator();

    void initialize() override;
    void nameConnectors() override;
    void stop() override;
    void process() override;
    void processSample() override;

    // The player of one set (BandLimitedSetIndex).
    const WavetablePlayer& player(int32_t set) const { return players_[static_cast<size_t>(set)]; }

private:
    enum class Path { Noise, Plain, BandLimited };
    Path path(int32_t& wave) const;
    void resetPhases();
    // One sample of the plain path; advance is f times 512/sr.
    double plainSample(const BasicWaveTable& table, double advance, double a, double r, double o);

    std::array<WavetablePlayer, kBandLimitedSetCount> players_;
    double plainPhase_ = 0.0;
    // The block path and wave, taken again when a parameter they depend on
    // changed (processing thread; the marks from the setting thread).
    ChangeFlags pathChanged_;
    Path path_ = Path::Plain;
    int32_t wave_ = Sine;
};

} // namespace tarvik
