#include "modules/midi/MIDIInputSelector.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/routing/SelectorMath.h"

namespace tarvik {

MIDIInputSelector::MIDIInputSelector(uint32_t count) : n_(count)
{
    slices_.reserve(32);
    displayName = "MIDI Input Selector";
    setChannels(SignalSample, 1, 0);
    setChannels(SignalMIDI, count, 1);
    typeId = "com.tarvik.MIDIInputSelector_" + std::to_string(count);
}

void MIDIInputSelector::nameConnectors()
{
    for (PinInfo& pin : inputPins) {
        if (pin.type == SignalSample)
            pin.name = SelectorMath::pinName("Input to use [1, %u]", n_);
        else if (pin.type == SignalMIDI)
            pin.name = SelectorMath::pinName("%s%u", "Input ", pin.indexInType + 1);
    }
}

void MIDIInputSelector::process()
{
    const auto bs = static_cast<int32_t>(dspInfo->bufferSize);
    const Sample* selection = sampleInPtr[0];
    std::vector<MIDIEvent>& out = midiOut[0];
    for (uint32_t p = 1; p <= n_; ++p) {
        sliceBlockByMIDIEvents(midiIn[p - 1], slices_, bs, 1);
        for (const BlockSlice& slice : slices_) {
            if (slice.kind != BlockSlice::Event)
                continue;
            // Late or early events read the selection at the block's edge.
            const int32_t at = slice.event.offset < 0 ? 0 : (slice.event.offset >= bs ? bs - 1 : slice.event.offset);
            const uint32_t k = SelectorMath::select(selection[at]).k;
            if (k != 0 && k == p && k <= n_)
                out.push_back(slice.event);
        }
    }
}

} // namespace tarvik
