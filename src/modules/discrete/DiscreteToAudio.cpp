#include "modules/discrete/DiscreteToAudio.h"

#ifdef NODLET_DISCRETE

#include <algorithm>

namespace tarvik {

DiscreteToAudio::DiscreteToAudio()
{
    declare(kTypeId, "Discrete to Audio").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalDiscrete, 1, 0);
    pins(SignalSample, 0, 1);
    slices_.reserve(kSliceListCapacity);
}

void DiscreteToAudio::process()
{
    const uint32_t n = blockSize();
    sliceBlockByDiscreteEvents(discreteInput(0), slices_, static_cast<int32_t>(n));
    Sample* y = out(0);
    uint32_t p = 0;
    for (const DiscreteTimelineEntry& entry : slices_) {
        if (entry.kind == BlockSlice::Event) {
            heldValue_ = entry.event.value;
            continue;
        }
        // Runs past the block (an event offset beyond it) are cut at its end.
        const uint32_t end = std::min<uint32_t>(n, p + static_cast<uint32_t>(entry.runLength));
        std::fill(y + p, y + end, static_cast<Sample>(heldValue_));
        p = end;
    }
    // A list the slicer refused leaves the rest of the block at the held value.
    std::fill(y + p, y + n, static_cast<Sample>(heldValue_));
}

} // namespace tarvik

#endif
