#include "modules/midi/MIDIDummy.h"

namespace tarvik {

MIDIDummy::MIDIDummy(bool terminal) : terminal_(terminal), sink_(*this, *this)
{
    declare(typeIdFor(kTypeIds, terminal), "MIDI Dummy").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalMIDI, 1, terminal ? 0 : 1);
}

MIDIDummy::~MIDIDummy()
{
    if (terminal_)
        sink_.detach();
}

void MIDIDummy::initialize()
{
    if (terminal_)
        sink_.attach();
}

void MIDIDummy::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void MIDIDummy::dspInfoChanged()
{
    if (terminal_)
        sink_.afterSettingsChange();
}

void MIDIDummy::process()
{
    if (terminal_)
        return;
    const auto& events = midiInput(Events);
    midiOutput(Events).insert(midiOutput(Events).end(), events.begin(), events.end());
}

void MIDIDummy::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    sink_.tick(stamp);
}

} // namespace tarvik
