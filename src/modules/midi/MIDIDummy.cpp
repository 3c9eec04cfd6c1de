#include "modules/midi/MIDIDummy.h"

namespace tarvik {

MIDIDummy::MIDIDummy(bool terminal) : terminal_(terminal), sink_(*this, *this)
{
    typeId = terminal ? "com.tarvik.MIDIDummyTerminal" : "com.tarvik.MIDIDummy";
    displayName = "MIDI Dummy";
    setChannels(SignalMIDI, 1, terminal ? 0 : 1);
    guiType = GUINone;
    capabilityFlags &= ~(FlagRandomize | FlagPresets);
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
    const auto& in = midiIn[0];
    midiOut[0].insert(midiOut[0].end(), in.begin(), in.end());
}

void MIDIDummy::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    sink_.tick(stamp);
}

} // namespace tarvik
