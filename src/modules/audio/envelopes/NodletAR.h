#pragma once
#include "model/module/Nodlet.h"
#include "modules/audio/envelopes/AttackReleaseEnvelope.h"

namespace tarvik {

// "Attack Release": a sample-accurate attack-release envelope driven by
// signals. Inputs: attack and release times in samples, gate, trigger;
// outputs: envelope, activity gate, end-of-attack and end-of-release pulses.
// The state survives stop, start and DSP changes (times are in samples).
//
// Threads: process and processSample on the processing thread;
// parameterChanged writes the curve types, the cycle flags, the state and
// the phase (plain members) on the thread that sets a parameter.
class NodletAR : public Nodlet {
public:
    NodletAR();

    void nameConnectors() override;
    void process() override;
    void processSample() override;
    void parameterChanged(int id, Parameter* p) override;

    const AttackReleaseEnvelope& envelope() const { return envelope_; }

private:
    AttackReleaseEnvelope envelope_;
};

} // namespace tarvik
