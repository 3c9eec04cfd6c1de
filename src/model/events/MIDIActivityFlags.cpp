/*
 * Collects channel flags in mark() and hands them over in fetchAndClear(), where seen alone
 * decides whether there is anything to copy.
 */
#include "model/events/MIDIActivityFlags.h"

namespace tarvik {

void MIDIActivityFlags::mark(const MIDIEvent* first, const MIDIEvent* end)
{
    for (const MIDIEvent* e = first; e != end; ++e)
        channels[e->isChannelMessage() ? e->channel() : 0] = true;
    seen = true;
}

bool MIDIActivityFlags::fetchAndClear(bool out[16])
{
    if (!seen)
        return false;
    for (int i = 0; i < 16; ++i) {
        out[i] = channels[i];
        channels[i] = false;
    }
    seen = false;
    return true;
}

} // namespace tarvik
