#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/math/MathNodlet.h"

#include <vector>

namespace tarvik {

// "Unit Converter": one of 16 conversions ("ms to samples" ... "Normalized
// [-1,1] to MIDI 14bit") on every sample (audio form: blocks and single
// steps) or on the value of every value event (discrete form, 64-bit
// build). Choosing a conversion renames the module to its short name.
//
// The paths differ where noted: "linear to dB" of a value at or below 0
// gives the most negative finite sample value on steps and events and follows log10 in
// blocks; "cent to freq ratio" is single precision on the audio paths.
// Notes and 7-bit values are taken from inputs without undefined
// conversions (NaN and out-of-range values give defined results).
//
// Threads: parameterChanged on the thread that sets the parameter (the
// rename is queued); initialize and dspInfoChanged while no block runs (the
// rates and the two block buffers); process and processSample on the
// processing thread.
class UnitConverter : public MathNodlet {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.UnitConverter"},
                                                  {1, "com.tarvik.discrete.UnitConverter"}};
    enum Pin { Input };
    enum OutPin { Output };
    enum Param { Operator };
    enum Op {
        MsToSamples, SamplesToMs, PeriodToMs, MsToPeriod, DbToLinear, LinearToDb, NoteToFreq, FreqToNote,
        CentToRatio, RatioToCent, Midi7ToUnit, UnitToMidi7, Midi14ToUnit, Midi14ToBipolar, UnitToMidi14,
        BipolarToMidi14, kOperatorCount
    };
    enum class Path { Block, Step, Event };

    explicit UnitConverter(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

    // Conversion op of x on one path, with the given rates.
    static double convert(int op, double x, Path path, double samplesPerMs, double msPerSample);
    // The name the module takes for op; null outside 0..15.
    static const char* label(int op);

private:
    double samplesPerMs_ = 0.0;
    double msPerSample_ = 0.0;
    std::vector<Sample> exponents_;
    std::vector<Sample> bases_;
    int discrete_;
};

} // namespace tarvik
