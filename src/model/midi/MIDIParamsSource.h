#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

class MIDIParamsSourceLifeListener;

// Base of the modules that turn incoming MIDI into values of their own
// parameters (MIDI inputs, controller-to-parameter modules), which other
// parameters can then be linked to. Adds life listeners and the MIDI learn
// exchange: the first poll arms learning, the processing side records the
// parameter an incoming message drives, the next poll hands it out.
// Sources declare their pins and parameters as every module does.
//
// Threads: life listeners and the poll/cancel on the GUI thread; the
// learning flag and the learned id are atomics that the processing thread
// writes (relaxed; the poll may see a recorded id one block late).
class MIDIParamsSource : public DeclaredNodlet {
public:
    MIDIParamsSource() = default;
    // Tells every listener still in the list, once per occurrence, in order.
    ~MIDIParamsSource() override;

    // Appends; null is ignored, duplicates are kept.
    virtual void addLifeListener(MIDIParamsSourceLifeListener* listener);
    // Removes the first occurrence; null or absent is ignored.
    virtual void removeLifeListener(MIDIParamsSourceLifeListener* listener);
    // The learn exchange: false while nothing was learnt (the first call arms
    // learning); true once a parameter was recorded, with out the parameter
    // under the recorded id (null when none), learning then off.
    virtual bool pollLearnedParameter(Parameter*& out);
    // Learning off, recorded id forgotten.
    virtual void cancelLearn();
    // Whether the source has learnable parameters now.
    virtual bool offersParameters() { return true; }

    bool isLearning() const { return learning_.load(std::memory_order_relaxed); }
    int32_t getLearnedParameterId() const { return learnedId_.load(std::memory_order_relaxed); }

protected:
    // While learning: records the id a message drives, replacing an earlier
    // one until polled. Processing thread.
    void recordLearnedParameter(int32_t id);
    // While learning and nothing recorded yet: records the id; false when
    // learning is off or an id is already recorded. Processing thread.
    bool recordFirstLearnedParameter(int32_t id);

private:
    std::vector<MIDIParamsSourceLifeListener*> lifeListeners_;
    std::atomic<int32_t> learnedId_{-1};
    std::atomic<bool> learning_{false};
};

} // namespace tarvik
