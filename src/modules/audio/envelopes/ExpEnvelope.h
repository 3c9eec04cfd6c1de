#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/envelopes/DecayEnvelope.h"

namespace tarvik {

// "Exponential Envelope": every non-zero trigger sample (input 0) sets the
// envelope to 1, from where it decays to 1 % in "Decay" + 1 milliseconds;
// output 1 is the activity gate. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged stores the coefficient (a relaxed atomic the next block or
// step takes) on the thread that sets "Decay"; start and dspInfoChanged on
// the GUI thread while processing is stopped.
class ExpEnvelope : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.ExpEnvelope";
    enum Pin { Trigger };
    enum OutPin { Level, Gate };
    enum Param { Decay };

    ExpEnvelope();

    void dspInfoChanged() override;
    void process() override;
    void start() override;
    void processSample() override;

    const DecayEnvelope& envelope() const { return envelope_; }

private:
    void updateCoefficient();

    DecayEnvelope envelope_;
};

} // namespace tarvik
