/*
 * Lists the node types of this group as constant rows that transportTypes() hands out as a
 * read-only span, in the order written here.
 */
#include "model/registry/TypeRow.h"
#include "modules/transport/MIDIToSync.h"
#include "modules/transport/NodletClock.h"
#include "modules/transport/SyncCreator.h"
#include "modules/transport/SyncToDINSync.h"
#include "modules/transport/SyncToMIDI.h"
#include "modules/transport/SyncTransport.h"

#include <span>

namespace tarvik {

// The sync and transport modules: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> transportTypes()
{
    // Static storage keeps the rows alive after the return, since the span only points at them; a
    // local array would leave it dangling.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<SyncCreator>("Sync Creator", "Building Blocks\t"),
        typeRow<MIDIToSync>("MIDI Clock To Sync", "MIDI\t"),
        typeRow<SyncToMIDI>("Sync To MIDI Clock", "MIDI\t"),
        typeRow<SyncToDINSync>("Sync to DIN Sync", "Misc\t"),
        typeRow<SyncTransport>("Sync Transport", "Misc\t"),
        typeRow<NodletClock>("Clock", "Misc\t"),
    };
    return kRows;
}

} // namespace tarvik
