#pragma once
#include "model/context/Clock.h"
#include "model/module/TypeIdFor.h"
#include "modules/param/lists/ValueListNodlet.h"
#include "modules/midi/utilities/MIDIToParams.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Note On To Value List": every note-on (any channel, velocity above 0)
// moves to the next entry of its list ("Values", the value-list text) and
// puts it into "Modulation", clamped into that parameter's user range; a
// sample of exactly 1.0 on the trigger input goes back to the first entry.
// With an empty list a note-on puts out the user minimum. The plain form
// works after every block as a post-clock listener; the passthrough form
// when its MIDI output is pulled, handing its input on unchanged. Input 0
// is the MIDI input, input 1 the trigger.
//
// Threads: "Values" changes (GUI or OSC receive thread) take "MNOVL"
// (waiting) to replace the list; the block work only tries it and leaves
// the block's note-ons unused while it is busy. "Modulation" is set and
// announced on the processing thread, as the other to-parameter modules do.
class MIDINoteOnToValueList : public ValueListNodlet, public ClockListener {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDINoteOnToValueList"},
                                                   {true, "com.tarvik.MIDINoteOnToValueList1"}};
    enum Pin { MIDIIn, TriggerIn };  // after moveMIDIInputFirst
    enum Param { Modulation, Values };

    explicit MIDINoteOnToValueList(bool passthrough = false);
    ~MIDINoteOnToValueList() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void stop() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (runFromClock).
    bool ticksBesideEdits() const override { return true; }

    // The block work of the plain form, also the clock tick's.
    virtual void runFromClock(uint64_t stamp);
    size_t position() const { return position_.load(std::memory_order_relaxed); }

private:
    void moveMIDIInputFirst();
    void step();
    void output(double x);
    bool triggerUpTo(const Sample* trigger, int32_t offset) const;

    std::vector<double> values_;
    MutexOLD lock_{"MNOVL"};
    std::atomic<size_t> position_{0};
    ToParamDriver driver_;
};

} // namespace tarvik
