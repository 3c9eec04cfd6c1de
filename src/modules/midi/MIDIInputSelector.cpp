/*
 * Merges MIDI inputs into one output, letting through the events of the port selected at each
 * event's own sample. process walks the ports in turn and cuts the block at each port's events,
 * reusing slices_ as scratch space.
 */
#include "modules/midi/MIDIInputSelector.h"

#include "model/module/TypeIdForSize.h"
#include "modules/audio/routing/SelectorMath.h"

#include <string>

namespace tarvik {

MIDIInputSelector::MIDIInputSelector(uint32_t count) : n_(count)
{
    // Reserved up front so that filling the list in process need not allocate up to this capacity.
    slices_.reserve(kSliceListCapacity);
    declare(typeIdForSize(kTypeIds, count, 16u, count), "MIDI Input Selector");
    pins(SignalSample, {SelectorMath::pinName("Input to use [1, %u]", n_)}, {});
    std::vector<std::string> inputs;
    for (uint32_t k = 1; k <= n_; ++k)
        inputs.push_back(SelectorMath::pinName("%s%u", "Input ", k));
    pins(SignalMIDI, std::move(inputs), {""});
}

void MIDIInputSelector::process()
{
    const auto bs = static_cast<int32_t>(blockSize());
    const Sample* selection = in(Selection);
    std::vector<MIDIEvent>& passed = midiOutput(Events);
    for (uint32_t p = 1; p <= n_; ++p) {
        sliceBlockByMIDIEvents(midiInput(p - 1), slices_, bs, 1);
        for (const BlockSlice& slice : slices_) {
            // Slices that are not events carry nothing to pass on.
            if (slice.kind != BlockSlice::Event)
                continue;
            // Late or early events read the selection at the block's edge.
            const int32_t at = slice.event.offset < 0 ? 0 : (slice.event.offset >= bs ? bs - 1 : slice.event.offset);
            // Ports count from 1 here: a selection of 3.7 truncates to 3 and passes events while p
            // is 3, which is midiInput(2).
            const uint32_t k = SelectorMath::select(selection[at]).k;
            if (k != 0 && k == p && k <= n_)
                passed.push_back(slice.event);
        }
    }
}

} // namespace tarvik
