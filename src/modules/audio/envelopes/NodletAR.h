#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/envelopes/AttackReleaseEnvelope.h"

namespace tarvik {

// "Attack Release": a sample-accurate attack-release envelope driven by
// signals. Inputs: attack and release times in samples, gate, trigger;
// outputs: envelope, activity gate, end-of-attack and end-of-release pulses.
// The state survives stop, start and DSP changes (times are in samples).
//
// Threads: process and processSample on the processing thread, which owns
// the envelope and takes changed curve types and cycle mode into it at its
// block or step start; parameterChanged only marks them changed, on the
// thread that sets a parameter.
class NodletAR : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.NodletAR";
    enum Pin { AttackTime, ReleaseTime, GateIn, Trigger };
    enum OutPin { Level, Active, EndOfAttack, EndOfRelease };
    enum Param { AttackCurve, ReleaseCurve, CycleMode };

    NodletAR();

    void process() override;
    void processSample() override;
    void parameterChanged(int id, Parameter* p) override;

    // Processing thread (or tests between blocks).
    const AttackReleaseEnvelope& envelope() const { return envelope_; }

private:
    enum Change : uint32_t { AttackChanged = 1, ReleaseChanged = 2, CycleChanged = 4, AllChanged = 8 };

    void takeChanges();

    AttackReleaseEnvelope envelope_;
    ChangeFlags changed_;
};

} // namespace tarvik
