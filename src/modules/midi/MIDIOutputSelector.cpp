#include "modules/midi/MIDIOutputSelector.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/routing/SelectorMath.h"

namespace tarvik {

MIDIOutputSelector::MIDIOutputSelector(uint32_t count) : n_(count)
{
    slices_.reserve(32);
    displayName = "MIDIOutput Selector";
    setChannels(SignalSample, 1, 0);
    setChannels(SignalMIDI, 1, count);
    typeId = "com.tarvik.MIDIOutputSelector_" + std::to_string(count);
}

void MIDIOutputSelector::nameConnectors()
{
    for (PinInfo& pin : inputPins)
        if (pin.type == SignalSample)
            pin.name = SelectorMath::pinName("Output to use [1, %u]", n_);
}

void MIDIOutputSelector::process()
{
    const auto bs = static_cast<int32_t>(dspInfo->bufferSize);
    const Sample* selection = sampleInPtr[0];
    sliceBlockByMIDIEvents(midiIn[0], slices_, bs, 1);
    for (const BlockSlice& slice : slices_) {
        if (slice.kind != BlockSlice::Event)
            continue;
        // Late or early events read the selection at the block's edge.
        const int32_t at = slice.event.offset < 0 ? 0 : (slice.event.offset >= bs ? bs - 1 : slice.event.offset);
        const uint32_t k = SelectorMath::select(selection[at]).k;
        if (k != 0 && k <= n_)
            midiOut[k - 1].push_back(slice.event);
    }
}

} // namespace tarvik
