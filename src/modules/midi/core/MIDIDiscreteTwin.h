#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cmath>
#include <cstdint>
#include <limits>

#ifdef NODLET_DISCRETE
#include "model/events/DiscreteEventGroup.h"
#endif

namespace tarvik {

#ifdef NODLET_DISCRETE
// One moment of a block at which discrete inputs carry events.
using DiscreteTimeStep = DiscreteEventGroup;
#endif

// The base of the MIDI creators, extractors and reporters that exist as an
// ordinary module (sample pins) and as a discrete twin (discrete pins at the
// same positions, MIDI pins unchanged). The form is fixed at construction.
//
// Threads: the constructor and declareTwin on the GUI thread; the walk over
// time steps inside process() on the processing thread, allocating nothing.
class MIDIDiscreteTwin : public DeclaredNodlet {
public:
    // Largest number of value inputs a creator twin reads (the time step has
    // one slot per input, the trigger included).
    static constexpr int kMaxTwinInputs = 15;

    bool isDiscrete() const { return discrete_ != 0; }

protected:
    // discrete: 0 ordinary, 1 the twin (taken as 0 in a build without
    // discrete signals).
    explicit MIDIDiscreteTwin(int discrete);

    // Declares id and display name from the form, and the value pins: the
    // given counts of sample pins, or as many discrete pins for the twin.
    void declareTwin(const TypeIdFor<int> (&ids)[2], const char* name, int valueIns, int valueOuts);
    // The signal type of this form's value pins.
    SignalType valueSignal() const;

#ifdef NODLET_DISCRETE
    // The creator twin's walk over the block: inputs 0..valueInputs-1 are
    // held (each time step copies an event it carries into the input's held
    // event); the next triggerInputs inputs are not held. Once every value
    // input has held an event, step(offset, values, triggers) runs for each
    // time step with the held values and, per trigger input, the value of
    // its event at that step (NaN without one); at most kMaxTwinInputs in
    // all.
    template <class Step>
    void walkTimeSteps(int valueInputs, int triggerInputs, Step step)
    {
        collectDiscreteInputs();
        auto& held = discretePorts().extra().last;
        double values[kMaxTwinInputs] = {};
        double triggers[kMaxTwinInputs] = {};
        for (const DiscreteTimeStep& s : getDiscreteEventGroups()) {
            bool ready = true;
            for (int k = 0; k < valueInputs; ++k) {
                if (s.slots[k] >= 0)
                    held[size_t(k)] = discreteInput(k)[size_t(s.slots[k])];
                ready = ready && held[size_t(k)].kind != DiscreteEvent::kNoEvent;
                values[k] = held[size_t(k)].value;
            }
            for (int k = valueInputs; k < valueInputs + triggerInputs; ++k)
                triggers[k - valueInputs] = s.slots[k] >= 0 ? discreteInput(k)[size_t(s.slots[k])].value
                                                            : std::numeric_limits<double>::quiet_NaN();
            if (ready)
                step(s.offset, static_cast<const double*>(values), static_cast<const double*>(triggers));
        }
    }

    // The same with at most one trigger (input valueInputs): step(offset,
    // values, fire), fire 1 where the trigger's event truncates to 1, else 0.
    template <class Step>
    void forEachTimeStep(int valueInputs, bool trigger, Step step)
    {
        walkTimeSteps(valueInputs, trigger ? 1 : 0, [&](uint32_t offset, const double* values, const double* t) {
            step(offset, values, trigger && std::trunc(t[0]) == 1.0 ? 1 : 0);
        });
    }
#endif

private:
    int discrete_;
};

} // namespace tarvik
