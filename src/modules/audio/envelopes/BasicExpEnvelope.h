#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/envelopes/DecayEnvelope.h"

namespace tarvik {

// "Basic Exponential Envelope": the exponential envelope with its decay time
// (ms, its magnitude counts) taken from input 1: once per block at the
// block's first sample, or every step. No parameters, presets or window.
//
// Threads: process and processSample on the processing thread; start and
// dspInfoChanged on the GUI thread while processing is stopped.
class BasicExpEnvelope : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicExpEnvelope";
    enum Pin { Trigger, DecayTime };
    enum OutPin { Level, Gate };

    BasicExpEnvelope();

    void dspInfoChanged() override;
    void process() override;
    void start() override;
    void processSample() override;

    const DecayEnvelope& envelope() const { return envelope_; }

private:
    void takeDecayTime(Sample input);

    DecayEnvelope envelope_;
    double cachedDecay_ = 0.0;
    bool cacheValid_ = false;
};

} // namespace tarvik
