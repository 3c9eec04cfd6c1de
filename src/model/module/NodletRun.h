#pragma once
#include "model/events/MIDIEvent.h"
#include "model/module/PinInfo.h"
#include "model/module/PinMeter.h"
#include "model/module/Sample.h"
#ifdef NODLET_DISCRETE
#include "model/events/DiscreteEvent.h"
#endif

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

class Nodlet;
struct MIDIActivityFlags;

// What a module asks of the engine's per-block run state: the claim and
// stamps, pull evaluation, processing-mode fades, meters and DSP worker
// ownership. The engine owns the state and the code (engine/NodletRunState.h);
// the module holds one and forwards its evaluation calls to it. Threads are
// those of the forwarding methods of Nodlet.
class NodletRun {
public:
    virtual ~NodletRun() = default;

    virtual void evaluateForStamp(uint64_t stamp) = 0;
    virtual void getSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out) = 0;
    virtual void evaluate(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                          std::vector<MIDIEvent>& midi, float** magnitude, float** frequency) = 0;
    virtual void gatherInputs(uint64_t stamp, bool resetFirst) = 0;
    virtual void gatherInputsCombined(uint64_t stamp) = 0;
    virtual void evaluateSample(const PinInfo& pin, uint64_t stamp, Sample& value,
                                std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                                , std::vector<DiscreteEvent>& discrete
#endif
                                ) = 0;

    virtual void fadeOutputs(int32_t type, bool fadeIn) = 0;
    virtual void addFadedBypass(int32_t type, bool fadeIn) = 0;
    // Any thread, after the mode was stored: a mode request (the fade
    // restarts from the mode applied last) or, after loading, a settle (the
    // mode applies without a fade). Both are counted; the block start takes
    // them, so the fade state stays the processing thread's.
    virtual void modeRequested() = 0;
    virtual void settleMode() = 0;
    // The mode applied in the last block. Processing thread.
    virtual int32_t appliedMode() const = 0;

    // Meter records per sample connector; resized with the connectors.
    virtual void resizeMeters(size_t inputs, size_t outputs) = 0;
    virtual const PinMeter& inputMeter(size_t i) const = 0;
    virtual const PinMeter& outputMeter(size_t i) const = 0;
    // The records a monitor window reads and partly clears (clip, maximum,
    // updated), without a lock: a clear racing a write loses one block's
    // value on screen only. Null past the connectors. GUI thread.
    virtual PinMeter* meterToRead(bool input, size_t i) = 0;
    virtual MIDIActivityFlags* midiActivity(bool input, size_t i) = 0;

    virtual void setThreaded(bool threaded) = 0;
    virtual bool isWorkerOwned() const = 0;
    virtual int32_t workerIndex() const = 0;
    virtual void setWorkerIndex(int32_t index) = 0;
};

// Made by the engine for each module when it is built.
std::unique_ptr<NodletRun> makeNodletRun(Nodlet& module);

} // namespace tarvik
