// New pins after the unit's latency gained or lost its pin.
#include "hosts/au/NodletAU.h"

#include "hosts/common/PluginRelink.h"

namespace tarvik {

// Rebuilds the sample and MIDI pins inside relinkAroundRebuild when relinkPending is set, and
// clears the flag last, so process() keeps writing silence until the new layout is complete.
void NodletAU::relinkAfterIOChange()
{
    if (!unit || !relinkPending.load(std::memory_order_acquire))
        return;
    relinkAroundRebuild(
        *this,
        [this] {
            const uint32_t sampleIns = getNumInputs(SignalSample);
            const uint32_t midiIns = getNumInputs(SignalMIDI);
            const uint32_t midiOuts = getNumOutputs(SignalMIDI);
            freeBuffers();
            // Two unit channels with latency give three sample outputs, without it two; the other
            // pin counts carry over.
            setChannels(SignalSample, sampleIns, unitOutputChannels + (latencySamples > 0 ? 1 : 0));
            setChannels(SignalMIDI, midiIns, midiOuts);
            allocateConnectors();
            for (uint32_t j = 0; j < midiOuts; ++j)
                getMIDIOutputEvents(j).reserve(kMidiOutCapacity);
        },
        [this] { return unitOutputChannels; });
    relinkPending.store(false, std::memory_order_release);
}

} // namespace tarvik
