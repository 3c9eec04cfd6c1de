#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/common/ClockAttachment.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Trigger": one sample of 1.0 (or a discrete value event of 1.0) when
// "Send Trigger" is pressed, at each start of processing, at each bar start
// of its sync source or once after loading, as "Trigger at" says. A trigger
// of its own making also presses "Send Trigger" once for its link targets.
// A press whose output leads nowhere is undone at the next block start (the
// pre-clock tick). While a step of an edit changes the trigger beside the
// blocks (a cable out of it), the blocks leave it: a press made before or
// during the step stays pending and fires once, in the first block after it.
//
// Threads: parameterChanged, start and postLoad may run on any thread (GUI,
// OSC receive, a processing thread through links) and only store the
// pending request (atomics, relaxed: a request racing a block lands in that
// block or the next); process, processSample and the pre-clock tick run on
// the processing thread; attachment and settings hooks on the GUI thread.
class Trigger : public DeclaredNodlet, public ClockListener {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.Trigger"}, {1, "com.tarvik.discrete.Trigger"}};
    enum OutPin { Output };
    enum Param { TriggerAt, SendTrigger };
    enum Mode { ManualOnly = 0, StartOfProcessing = 1, EachMeasure = 2, AtLoad = 3 };

    explicit Trigger(int discrete = 0);
    ~Trigger() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void start() override;
    void postLoad() override;
    void process() override;
    void processSample() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }

    // Pre-clock work: drops a press whose output has no cable.
    virtual void runFromClock();

private:
    void release();

    ClockAttachment clock_;
    std::atomic<int32_t> pending_{-1};
    std::atomic<bool> manual_{false};
    bool outputWritten_ = false;
    int discrete_;
};

// "Trigger To Gate": each trigger (exactly 1.0) on input 0 opens a gate of
// 1.0 for as many samples as input 1 says (read at every sample, truncated;
// NaN or below 1 opens none). A trigger during the gate restarts it; one on
// the very sample where the gate closes is not taken.
//
// Threads: processing thread only.
class TriggerToGate : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.TriggerToGate";
    enum Pin { TriggerIn, GateTime };
    enum OutPin { GateOut };

    TriggerToGate();

    void process() override;
    void processSample() override;

    // The gate length of a signal value: truncated, saturated to 32 bits,
    // NaN 0.
    static int32_t gateLength(Sample value);

private:
    Sample run(Sample trigger, Sample length);

    bool open_ = false;
    int32_t counter_ = 0;
};

} // namespace tarvik
