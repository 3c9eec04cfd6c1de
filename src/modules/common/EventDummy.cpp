/*
 * Carries events through a module in one of two forms fixed at construction. The pass-through form
 * does its work in process(), copying input to output; the terminal form does nothing there and
 * instead hands each clock tick to its sink, which is attached in initialize() and detached in the
 * destructor.
 */
#include "modules/common/EventDummy.h"

#include "engine/NodletRunState.h"

namespace tarvik {

EventDummy::EventDummy(SignalType signal, bool terminal) : signal_(signal), terminal_(terminal), sink_(*this, *this)
{
}

EventDummy::~EventDummy()
{
    if (terminal_)
        sink_.detach();
}

void EventDummy::dummyPins()
{
    pins(signal_, 1, terminal_ ? 0 : 1);
}

void EventDummy::initialize()
{
    if (terminal_)
        sink_.attach();
}

void EventDummy::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void EventDummy::dspInfoChanged()
{
    if (terminal_)
        sink_.afterSettingsChange();
}

void EventDummy::process()
{
    if (terminal_)
        return;
#ifdef NODLET_DISCRETE
    if (signal_ == SignalDiscrete) {
        const auto& events = discreteInput(Events);
        // Events are appended, so whatever the output list already holds stays in front of them.
        discreteOutput(Events).insert(discreteOutput(Events).end(), events.begin(), events.end());
        return;
    }
#endif
    const auto& events = midiInput(Events);
    midiOutput(Events).insert(midiOutput(Events).end(), events.begin(), events.end());
}

void EventDummy::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // As AudioDummy::clockTick: fenced, it passes no events for the blocks
    // a step of an edit lasts.
    if (NodletRunState::fencedNow(*this))
        return;
    sink_.tick(stamp);
}

} // namespace tarvik
