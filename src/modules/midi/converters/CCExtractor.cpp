/*
 * Decodes control changes into a controller number and a normalized value, or into one value per
 * controller. Each block is first cut into slices, which are either a MIDI event or a run of
 * samples. In the ordinary forms an event updates the held values and a run copies them to the
 * outputs, so slice order decides where a new value begins. The twins skip the held values and
 * write an event straight to the output for each decoded message.
 */
#include "modules/midi/converters/CCExtractor.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tarvik {

namespace ccextractor {

#ifdef NODLET_DISCRETE
void sendValue(std::vector<DiscreteEvent>& out, int32_t offset, double value)
{
    DiscreteEvent e;
    e.offset = uint32_t(offset);
    e.value = value;
    out.push_back(e);
}
#endif

// The mask drops the channel bits, so control changes of all sixteen channels pass.
bool isControlChange(const BlockSlice& s)
{
    return s.kind == BlockSlice::Event && (s.event.status & 0xF0) == 0xB0;
}

} // namespace ccextractor

MIDICCExtractor::MIDICCExtractor(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "CC Extractor").removeFlags(FlagRandomize);
    pins(SignalMIDI, 1, 0);
    pins(valueSignal(), {}, {"CC Number [0, 127]", "Normalized Value Output [0, 1]"});
    boolParam(FourteenBit, "14bit CCs Mode");
    slices_.reserve(kSliceListCapacity);
}

void MIDICCExtractor::decode(const MIDIEvent& e, bool fourteen)
{
    const uint8_t c = e.data1 & 0x7F;
    const uint8_t d = e.data2 & 0x7F;
    if (!fourteen) {
        number_ = double(c);
        value_ = double(d) / 127.0;
        return;
    }
    // An LSB counts only while its own MSB is waiting, and it uses that MSB up, so a second LSB
    // alone changes nothing. Controller 1 with 38, then controller 33 with 51, gives number 1 and
    // 4915 / 16383, about 0.3. Other controllers from 32 up leave the waiting MSB in place, while
    // a new MSB replaces it. The waiting state outlives the block, so a pair may straddle two
    // blocks.
    if (msbPending_ && c == msbController_ + 32) {
        msbPending_ = false;
        number_ = double(msbController_);
        value_ = double(msbData_ * 128 + d) / 16383.0;
    }
    if (c <= 31) {
        msbPending_ = true;
        msbController_ = c;
        msbData_ = d;
    }
}

void MIDICCExtractor::processTwin(bool fourteen)
{
#ifdef NODLET_DISCRETE
    for (size_t i = 0; i < slices_.size(); ++i) {
        if (!ccextractor::isControlChange(slices_[i]))
            continue;
        const MIDIEvent& e = slices_[i].event;
        const uint8_t c = e.data1 & 0x7F;
        const uint8_t d = e.data2 & 0x7F;
        if (!fourteen) {
            ccextractor::sendValue(discreteOutput(Number), e.offset, double(c));
            ccextractor::sendValue(discreteOutput(Value), e.offset, double(d) / 127.0);
            continue;
        }
        // The LSB must be the very next slice, so a run of samples or another event in between
        // drops the pair. Nothing is remembered from one block to the next, unlike in decode. The
        // LSB's own slice is passed over on the next turn because its controller is above 31.
        if (c > 31 || i + 1 >= slices_.size() || !ccextractor::isControlChange(slices_[i + 1])
            || (slices_[i + 1].event.data1 & 0x7F) != c + 32)
            continue;
        const double v = double(d * 128 + (slices_[i + 1].event.data2 & 0x7F)) / 16383.0;
        ccextractor::sendValue(discreteOutput(Number), e.offset, double(c));
        ccextractor::sendValue(discreteOutput(Value), e.offset, v);
    }
#else
    (void)fourteen;
#endif
}

void MIDICCExtractor::process()
{
    const bool fourteen = param(FourteenBit).flag();
    const int32_t n = int32_t(blockSize());
    sliceBlockByMIDIEvents(midiInput(0), slices_, n, 1);
    if (isDiscrete()) {
        processTwin(fourteen);
        return;
    }
    uint32_t at = 0;
    for (const BlockSlice& s : slices_) {
        if (ccextractor::isControlChange(s)) {
            decode(s.event, fourteen);
        } else if (s.kind == BlockSlice::Run) {
            // The position moves on only with runs, and the clamp keeps the fill inside the block.
            // With a control change at offset 10 of 64 samples, the first 10 samples keep the old
            // value and the other 54 get the new one.
            const int32_t length = std::clamp(s.runLength, 0, n - int32_t(at));
            std::fill_n(out(Number) + at, length, Sample(number_));
            std::fill_n(out(Value) + at, length, Sample(value_));
            at += uint32_t(length);
        }
    }
}

MIDICCExtractorMulti::MIDICCExtractorMulti(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "CC Extractor (Multi)").removeFlags(FlagRandomize).window(GUINone);
    pins(SignalMIDI, 1, 0);
    std::vector<std::string> names;
    char name[48];
    for (unsigned n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "CC %3u Normalized Value Output [0, 1]", n);
        names.emplace_back(name);
    }
    pins(valueSignal(), {}, names);
    slices_.reserve(kSliceListCapacity);
}

// Outputs without a cable are skipped to save the fill, but their held values are still updated in
// process, so an output connected later starts with its controller's latest value.
void MIDICCExtractorMulti::writeRun(uint32_t at, int32_t length)
{
    std::vector<PinInfo>& outputs = getConnectors(Outputs);
    // Output pins follow the MIDI input's absence: one per controller.
    for (size_t c = 0; c < 128 && c < outputs.size(); ++c)
        if (outputs[c].connections > 0)
            std::fill_n(out(int(c)) + at, length, Sample(values_[c]));
}

void MIDICCExtractorMulti::process()
{
    const int32_t n = int32_t(blockSize());
    sliceBlockByMIDIEvents(midiInput(0), slices_, n, 1);
    uint32_t at = 0;
    for (const BlockSlice& s : slices_) {
        if (ccextractor::isControlChange(s)) {
            const uint8_t c = s.event.data1 & 0x7F;
            const double v = double(s.event.data2 & 0x7F) / 127.0;
#ifdef NODLET_DISCRETE
            // The twin leaves the held values alone, and the run branch below excludes it, since
            // its outputs carry events and not samples.
            if (isDiscrete()) {
                ccextractor::sendValue(discreteOutput(c), s.event.offset, v);
                continue;
            }
#endif
            // When several messages for one controller arrive with no run between them, the last
            // one wins, because held values reach the outputs only with the next run.
            values_[c] = v;
        } else if (s.kind == BlockSlice::Run && !isDiscrete()) {
            const int32_t length = std::clamp(s.runLength, 0, n - int32_t(at));
            writeRun(at, length);
            at += uint32_t(length);
        }
    }
}

} // namespace tarvik
