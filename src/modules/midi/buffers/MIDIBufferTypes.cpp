#include "model/registry/TypeRow.h"
#include "modules/midi/buffers/MIDIBuffer.h"
#include "modules/midi/buffers/MIDISyncedBuffer.h"

#include <span>

namespace tarvik {

// The MIDI loop recorders: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiBufferTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIBuffer>("Buffer", "MIDI\t"),
        typeRow<MIDISyncedBuffer>("Buffer (Synced)", "MIDI\t"),
    };
    return kRows;
}

} // namespace tarvik
