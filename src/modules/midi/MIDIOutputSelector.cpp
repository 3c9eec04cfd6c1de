/*
 * Distributes one MIDI input over several outputs, choosing the output anew for each event from
 * the selection signal. slices_ is scratch space that process refills in every block.
 */
#include "modules/midi/MIDIOutputSelector.h"

#include "model/module/TypeIdForSize.h"
#include "modules/audio/routing/SelectorMath.h"

#include <string>

namespace tarvik {

MIDIOutputSelector::MIDIOutputSelector(uint32_t count) : n_(count)
{
    slices_.reserve(kSliceListCapacity);
    declare(typeIdForSize(kTypeIds, count, 16u, count), "MIDIOutput Selector");
    pins(SignalSample, {SelectorMath::pinName("Output to use [1, %u]", n_)}, {});
    // One MIDI input and count outputs.
    pins(SignalMIDI, 1, count);
}

void MIDIOutputSelector::process()
{
    const auto bs = static_cast<int32_t>(blockSize());
    const Sample* selection = in(Selection);
    sliceBlockByMIDIEvents(midiInput(Events), slices_, bs, 1);
    for (const BlockSlice& slice : slices_) {
        if (slice.kind != BlockSlice::Event)
            continue;
        // Late or early events read the selection at the block's edge.
        const int32_t at = slice.event.offset < 0 ? 0 : (slice.event.offset >= bs ? bs - 1 : slice.event.offset);
        const uint32_t k = SelectorMath::select(selection[at]).k;
        // Selections count from 1 and ports from 0, so 3 goes to output 2. Testing for 0 first
        // keeps the unsigned k - 1 from wrapping; with 8 outputs a selection of 9 drops the event.
        if (k != 0 && k <= n_)
            midiOutput(static_cast<int>(k - 1)).push_back(slice.event);
    }
}

} // namespace tarvik
