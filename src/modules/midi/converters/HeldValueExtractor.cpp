/*
 * Turns a block's MIDI events into held signals or discrete events. The block is cut into slices:
 * an event slice goes through the subclass's decode and replaces held_, and a run slice fills the
 * outputs with held_, so slice order decides which samples get which value.
 */
#include "modules/midi/converters/HeldValueExtractor.h"

#include <algorithm>

namespace tarvik {

HeldValueExtractor::HeldValueExtractor(int discrete, const TypeIdFor<int> (&ids)[2], const char* name,
                                       std::vector<std::string> outputs)
    : MIDIDiscreteTwin(discrete), outputs_(std::min(outputs.size(), kMaxOutputs))
{
    declare(typeIdFor(ids, isDiscrete() ? 1 : 0), name).removeFlags(FlagRandomize | FlagPresets).window(GUINone);
    pins(SignalMIDI, 1, 0);
    // outputs_ took its count in the initializer list, before this move empties the vector.
    pins(valueSignal(), {}, std::move(outputs));
    slices_.reserve(kSliceListCapacity);
}

void HeldValueExtractor::process()
{
    const int32_t n = int32_t(blockSize());
    sliceBlockByMIDIEvents(midiInput(0), slices_, n, 1);
    uint32_t at = 0;
    for (const BlockSlice& s : slices_) {
        if (s.kind == BlockSlice::Event) {
            std::array<double, kMaxOutputs> values{};
            // A message that decode turns down leaves the held values as they were.
            if (!decode(s.event, values.data()))
                continue;
            held_ = values;
#ifdef NODLET_DISCRETE
            if (isDiscrete()) {
                for (size_t k = 0; k < outputs_; ++k) {
                    DiscreteEvent e;
                    e.offset = uint32_t(s.event.offset);
                    e.value = values[k];
                    discreteOutput(int(k)).push_back(e);
                }
            }
#endif
        } else if (s.kind == BlockSlice::Run && !isDiscrete()) {
            // Clamping to the room left keeps the fills inside the buffers: with 64 samples and 20
            // written, a run fills at most 44.
            const int32_t length = std::clamp(s.runLength, 0, n - int32_t(at));
            for (size_t k = 0; k < outputs_; ++k)
                std::fill_n(out(int(k)) + at, length, Sample(held_[k]));
            at += uint32_t(length);
        }
    }
}

} // namespace tarvik
