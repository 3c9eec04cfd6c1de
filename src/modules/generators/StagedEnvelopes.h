#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterPath.h"

#include <cstdint>

namespace tarvik {

class DSPInfo;

// Stage lengths and steps of a linear (A)(H)DSR envelope. A stage shorter
// than one sample passes in one step.
struct EnvelopeStages {
    int32_t attackLength = 0, holdLength = 0, decayLength = 0, releaseLength = 0;
    double sustainLevel = 0.0;
    double attackStep = 0.0, decayStep = 0.0, releaseStep = 0.0;

    // Times in ms (their magnitudes; NaN counts as 0), sustain in percent
    // (NaN and infinities count as 0), at samplesPerMs.
    static EnvelopeStages from(double attackMs, double holdMs, double decayMs, double sustainPercent,
                               double releaseMs, double samplesPerMs);
    // The release step from a sustain level (0 for a level of 0).
    void setReleaseFromSustain();
    // -(level / release length), or -level for a release under one sample.
    double releaseStepFrom(double level) const;
};

// The stage machine of the envelopes: a gate of exactly 1.0 attacks to 1,
// holds (with the hold stage), decays to the sustain level captured when the
// decay began and sustains; the gate closing releases to 0. A retrigger of
// exactly 1.0 restarts the attack from the current value, from 0, or after a
// fade to 0 along the 6 ms fade table. A release from a sustain level of 0
// (which has no step of its own) runs from the value it starts at to 0 in
// the release time.
//
// Single thread: whoever runs the module's processing.
class EnvelopeMachine {
public:
    enum Stage : int32_t { Idle, Attack, Hold, Decay, Sustain, Release, Fade };

    explicit EnvelopeMachine(bool withHold) : withHold_(withHold) {}

    struct Output {
        double value;
        double activity;
    };
    // One sample.
    Output step(bool gate, bool retrigger, const double* fadeTable, uint32_t fadeLength);
    // n samples: gate and retrigger open at exactly 1.0.
    void run(const DSPInfo& dsp, const Sample* gate, const Sample* retrigger, Sample* value, Sample* activity,
             uint32_t n);
    void reset();

    EnvelopeStages stages;
    bool zeroOnRetrigger = false;
    bool smoothZero = false;
    bool releaseFromCurrent = false;

    double value() const { return value_; }
    Stage stage() const { return stage_; }
    bool withHold() const { return withHold_; }

private:
    Output attackFrom(double start);
    Output releaseStep();
    Output beginRelease();
    Output retrigger(const double* fadeTable, uint32_t fadeLength);
    Output fadeStep(const double* fadeTable, uint32_t fadeLength);

    double value_ = 0.0;
    double target_ = 0.0;
    // The step of a release from a sustain level of 0, from its start value.
    double zeroSustainStep_ = 0.0;
    Stage stage_ = Idle;
    uint32_t fadeIndex_ = 0;
    bool withHold_;
};

// "ADSR" and "AHDSR": the stage times are parameters in ms.
//
// Threads: parameterChanged marks what changed; the processing thread takes
// the marks at its block or step start and recomputes from the parameters.
// dspInfoChanged while no block runs.
class ParameterEnvelope : public DeclaredNodlet {
public:
    enum Pin { GateIn, RetriggerIn };
    enum OutPin { EnvelopeOut, ActivityOut };
    // The AHDSR ids; the ADSR has no Hold, its later ids are one lower.
    enum Param { Attack, Hold, Decay, Sustain, Release, ZeroOnRetrigger, SmoothZero, ReleaseFromCurrent };

    void parameterChanged(int id, Parameter* p) override;
    void dspInfoChanged() override;
    void process() override;
    void processSample() override;

    int idOf(Param p) const { return withHold() || p < Hold ? int(p) : int(p) - 1; }
    const EnvelopeMachine& machine() const { return machine_; }

protected:
    explicit ParameterEnvelope(bool withHold);

private:
    enum ChangeBit : uint32_t { AttackBit = 1, HoldBit = 2, DecaySustainReleaseBit = 4, FlagsBit = 8, FromCurrentBit = 16 };

    bool withHold() const { return machine_.withHold(); }
    double ms(Param p) const { return param(idOf(p)).value(); }
    EnvelopeStages fromParameters() const;
    void takeChanges();

    EnvelopeMachine machine_;
    ChangeFlags changed_;
};

class ADSREnvelope : public ParameterEnvelope {
public:
    static constexpr const char* kTypeId = "com.tarvik.ADSREnvelope";
    ADSREnvelope() : ParameterEnvelope(false) {}
};

class AHDSREnvelope : public ParameterEnvelope {
public:
    static constexpr const char* kTypeId = "com.tarvik.AHDSREnvelope";
    AHDSREnvelope() : ParameterEnvelope(true) {}
};

// "Basic ADSR" and "Basic AHDSR": the stage times (ms) and the sustain (%)
// come from sample inputs, taken at each block start (block path) or before
// each step.
//
// Threads: processing owns the machine; the three switches are read at each
// block or step start.
class InputEnvelope : public DeclaredNodlet {
public:
    enum Param { ZeroOnRetrigger, SmoothZero, ReleaseFromCurrent };
    enum OutPin { EnvelopeOut, ActivityOut };

    void dspInfoChanged() override;
    void process() override;
    void processSample() override;

    const EnvelopeMachine& machine() const { return machine_; }

protected:
    explicit InputEnvelope(bool withHold);

private:
    int gatePin() const { return machine_.withHold() ? 5 : 4; }
    EnvelopeStages fromInputs(const Sample* values) const;
    void takeFlags();

    EnvelopeMachine machine_;
};

class BasicADSREnvelope : public InputEnvelope {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicADSREnvelope";
    BasicADSREnvelope() : InputEnvelope(false) {}
};

class BasicAHDSREnvelope : public InputEnvelope {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicAHDSREnvelope";
    BasicAHDSREnvelope() : InputEnvelope(true) {}
};

} // namespace tarvik
