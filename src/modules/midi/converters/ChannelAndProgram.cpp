/*
 * Reads and writes the channel and program numbers of MIDI messages. The remapper copies a block's
 * events and rewrites their channel; the two extractors only supply decode, and their base class
 * holds and writes out the values. The creator runs step for each sample, or for each time step in
 * the discrete form, against the last number sent. A parameter change only raises a flag, which
 * process takes up at the start of a block.
 */
#include "modules/midi/converters/ChannelAndProgram.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

MIDIBasicChannelRemapper::MIDIBasicChannelRemapper()
{
    declare(kTypeId, "Basic Channel Remapper").removeFlags(FlagRandomize | FlagPresets).window(GUINone);
    pins(SignalSample, {"MIDI Channel [0, 15]"}, {});
    pins(SignalMIDI, 1, 1);
}

void MIDIBasicChannelRemapper::process()
{
    const Sample* channel = in(Channel);
    const int32_t n = int32_t(blockSize());
    std::vector<MIDIEvent>& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        out.push_back(e);
        if (!e.isChannelMessage())
            continue;
        // The clamp keeps the index inside the block's samples; the copied event keeps its own
        // offset.
        const double c = std::trunc(double(channel[std::clamp(e.offset, 0, n - 1)]));
        // Only NaN differs from itself; it becomes channel 0, as converting NaN to int is
        // undefined.
        const int ch = c != c ? 0 : int(std::clamp(c, 0.0, 15.0));
        // The high nibble keeps the kind: 0x93 with channel 5 becomes 0x95.
        out.back().status = uint8_t((e.status & 0xF0) | ch);
    }
}

MIDIChannelExtractor::MIDIChannelExtractor(int discrete)
    : HeldValueExtractor(discrete, kTypeIds, "Channel Extractor", {"Channel Number [0, 15]"})
{
}

bool MIDIChannelExtractor::decode(const MIDIEvent& e, double* values) const
{
    values[0] = double(e.status & 0x0F);
    return true;
}

MIDIProgramChangeExtractor::MIDIProgramChangeExtractor(int discrete)
    : HeldValueExtractor(discrete, kTypeIds, "Program Change Extractor", {"Program Number [0, 127]"})
{
}

bool MIDIProgramChangeExtractor::decode(const MIDIEvent& e, double* values) const
{
    if ((e.status & 0xF0) != 0xC0)
        return false;
    values[0] = double(e.data1 & 0x7F);
    return true;
}

MIDIProgramChangeCreator::MIDIProgramChangeCreator(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "Program Change Creator").removeFlags(FlagRandomize);
    pins(valueSignal(), {"Program Change Number [0,127]", "Trigger"}, {});
    pins(SignalMIDI, 0, 1);
    boolParam(AutoDetect, "Auto-detect value changes in inputs").value(1)
        .onChange([this] { resetPending_.store(true, std::memory_order_release); });
}

void MIDIProgramChangeCreator::step(double program, int trigger, int32_t offset, bool autoDetect)
{
    const double t = std::trunc(program);
    // The clamp brings infinities and huge numbers into the range of int64_t before the
    // conversion.
    const int64_t p = t != t ? 0 : int64_t(std::clamp(t, -1e9, 1e9));
    if (!(trigger == 1 || (autoDetect && p != last_)))
        return;
    MIDIEvent e;
    e.status = 0xC0;
    // Number 130 goes out as 2 while last_ keeps 130, so a following 2 counts as a change.
    e.data1 = uint8_t(p & 0x7F);
    e.offset = offset;
    midiOutput(0).push_back(e);
    last_ = p;
}

void MIDIProgramChangeCreator::process()
{
    // The plain load spares most blocks the exchange; -1 differs from every number from 0 up, so
    // the present one is due again.
    if (resetPending_.load(std::memory_order_relaxed) && resetPending_.exchange(false))
        last_ = -1;
    const bool autoDetect = param(AutoDetect).flag();
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        forEachTimeStep(1, true, [&](uint32_t offset, const double* v, int trigger) {
            step(v[0], trigger, int32_t(offset), autoDetect);
        });
        return;
    }
#endif
    const Sample* program = in(Program);
    const Sample* trigger = in(Trigger);
    const int32_t n = int32_t(blockSize());
    for (int32_t i = 0; i < n; ++i)
        step(double(program[i]), std::trunc(double(trigger[i])) == 1.0 ? 1 : 0, i, autoDetect);
}

} // namespace tarvik
