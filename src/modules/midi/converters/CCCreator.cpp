/*
 * Converts value signals into control change messages, sending one when a value differs from the
 * last sent for its controller or, in the single form, when a trigger fires. Both classes scale
 * the value to an integer, compare it with their last-sent table and write that table only when a
 * message really goes out. The ordinary forms stop at a per-block message limit computed from
 * sample rate and block size, so dspInfoChanged has to run before that limit fits the current
 * settings.
 */
#include "modules/midi/converters/CCCreator.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {

namespace cccreator {

// Adding one half before truncating rounds to the nearest step, so 0.5 becomes 64. Values outside
// the range are clamped and NaN becomes 0, which keeps the integer cast defined.
int32_t sevenBit(double x)
{
    const double v = std::trunc(127.0 * x + 0.5);
    return v != v ? 0 : int32_t(std::clamp(v, 0.0, 127.0));
}

// -1 when the value leaves 0..16383.
int32_t fourteenBit(double x)
{
    // NaN fails both comparisons and so also gives -1. Rounding comes before the range test, so a
    // value a hair below 0 still counts as 0.
    const double v = std::trunc(16383.0 * x + 0.5);
    return v >= 0.0 && v <= 16383.0 ? int32_t(v) : -1;
}

void sendCC(std::vector<MIDIEvent>& out, int controller, int value, int32_t offset)
{
    MIDIEvent e;
    e.status = 0xB0;
    e.data1 = uint8_t(controller & 0x7F);
    e.data2 = uint8_t(value & 0x7F);
    e.offset = offset;
    out.push_back(e);
}

} // namespace cccreator

int32_t midiCreatorMessageLimit(double sampleRate, uint32_t blockSize, int32_t scale)
{
    int32_t m = 1;
    // The limit follows the number of blocks per second: 48000 Hz with 512 samples gives 93.75
    // blocks, 1042 / 93.75 is about 11.1, and the limit is 12, or 48 with a scale of 4. Without a
    // usable rate or block size it is just the scale.
    if (sampleRate > 0.0 && blockSize > 0)
        m = std::max(1, int32_t(std::ceil(1042.0 / (sampleRate / double(blockSize)))));
    return m * scale;
}

MIDICCCreator::MIDICCCreator(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "CC Creator").removeFlags(FlagRandomize);
    pins(valueSignal(), {"CC Number [0,127]", "CC Normalized Value [0,1]", "Trigger"}, {});
    pins(SignalMIDI, 0, 1);
    boolParam(FourteenBit, "14bit CCs Mode");
    boolParam(AutoDetect, "Auto-detect value changes in inputs").value(1);
    // The callback only raises a flag, because the table belongs to the processing thread; process
    // does the clearing. Both modes keep their values in the same slots on different scales, so
    // old entries mean nothing after a mode change.
    onChange({FourteenBit, AutoDetect}, [this] { tableReset_.store(true, std::memory_order_release); });
    resetTable();
}

void MIDICCCreator::resetTable()
{
    // No converted value equals -1, so with auto-detect the twin sends even a first value of 0.
    // The ordinary form starts from 0 and stays quiet until a value differs from that.
    last_.fill(isDiscrete() ? -1 : 0);
}

void MIDICCCreator::initialize()
{
    resetTable();
    dspInfoChanged();
}

void MIDICCCreator::dspInfoChanged()
{
    if (const DSPInfo* dsp = getDSPInfo())
        limit_ = midiCreatorMessageLimit(dsp->sampleRate, dsp->bufferSize);
}

int MIDICCCreator::step(double number, double value, int trigger, int32_t offset, int32_t blockLength)
{
    const bool fire = trigger == 1;
    if (!fourteen_) {
        const double t = std::trunc(number);
        // A number outside 0..127 is clamped here and NaN selects controller 0, whereas the 14-bit
        // branch below sends nothing for a number outside 0..31.
        const int controller = t != t ? 0 : int(std::clamp(t, 0.0, 127.0));
        const int32_t v = cccreator::sevenBit(value);
        if (!fire && !(autoDetect_ && v != last_[size_t(controller)]))
            return 0;
        cccreator::sendCC(midiOutput(0), controller, v, offset);
        last_[size_t(controller)] = v;
        return 1;
    }
    const double t = std::trunc(number);
    const int32_t v = cccreator::fourteenBit(value);
    if (!(t >= 0.0 && t <= 31.0) || v < 0)
        return 0;
    const int controller = int(t);
    if (!fire && !(autoDetect_ && v != last_[size_t(controller)]))
        return 0;
    // The pair takes two samples: on the block's last sample it moves one
    // earlier, and a block of one sample holds both at 0.
    const int32_t o = offset == blockLength - 1 ? std::max(offset - 1, 0) : offset;
    // A value of 0.3 becomes 4915, sent as 38 and 51, since 38 * 128 + 51 = 4915. The table keeps
    // the whole 14-bit value under the MSB controller, so a change in the low part alone sends the
    // pair again.
    cccreator::sendCC(midiOutput(0), controller, v / 128, o);
    cccreator::sendCC(midiOutput(0), controller + 32, v % 128, std::min(o + 1, blockLength - 1));
    last_[size_t(controller)] = v;
    return 2;
}

void MIDICCCreator::process()
{
    fourteen_ = param(FourteenBit).flag();
    autoDetect_ = param(AutoDetect).flag();
    if (tableReset_.load(std::memory_order_relaxed) && tableReset_.exchange(false))
        resetTable();
    const int32_t n = int32_t(blockSize());
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        // The count that step returns is ignored here, so the message limit does not apply to the
        // twin.
        forEachTimeStep(2, true, [&](uint32_t offset, const double* v, int trigger) {
            step(v[0], v[1], trigger, int32_t(offset), n);
        });
        return;
    }
#endif
    const Sample* number = in(Number);
    const Sample* value = in(Value);
    const Sample* trigger = in(Trigger);
    int32_t sent = 0;
    // The limit is tested before each sample, so a 14-bit pair can pass it by one message. Samples
    // after the stop are not looked at, but a changed value that lasts into the next block is
    // still found there, because its table entry is unchanged.
    for (int32_t i = 0; i < n && sent < limit_; ++i) {
        const double t = std::trunc(double(trigger[i]));
        sent += step(double(number[i]), double(value[i]), t == 1.0 ? 1 : 0, i, n);
    }
}

MIDICCCreatorMulti::MIDICCCreatorMulti(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "CC Creator (Multi)").removeFlags(FlagRandomize).window(GUINone);
    std::vector<std::string> names;
    char name[48];
    for (unsigned n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "CC %3u Normalized Value [0, 1]", n);
        names.emplace_back(name);
    }
    pins(valueSignal(), names, {});
    pins(SignalMIDI, 0, 1);
    last_.fill(isDiscrete() ? -1 : 0);
}

void MIDICCCreatorMulti::initialize()
{
    last_.fill(isDiscrete() ? -1 : 0);
    dspInfoChanged();
}

void MIDICCCreatorMulti::dspInfoChanged()
{
    if (const DSPInfo* dsp = getDSPInfo())
        limit_ = midiCreatorMessageLimit(dsp->sampleRate, dsp->bufferSize, 4);
}

// Returns false only when a message is due and the limit is reached; an unchanged value returns
// true even then. The refused value is not entered in the table, so it still counts as a change in
// the next block.
bool MIDICCCreatorMulti::send(int controller, double value, int32_t offset, int32_t& sent)
{
    const int32_t v = cccreator::sevenBit(value);
    if (v == last_[size_t(controller)])
        return true;
    if (sent >= limit_)
        return false;
    cccreator::sendCC(midiOutput(0), controller, v, offset);
    last_[size_t(controller)] = v;
    ++sent;
    return true;
}

void MIDICCCreatorMulti::process()
{
    std::vector<PinInfo>& inputs = getConnectors(Inputs);
    const int32_t n = int32_t(blockSize());
    int32_t sent = 0;
    for (int c = 0; c < 128 && size_t(c) < inputs.size() && sent < limit_; ++c) {
        if (inputs[size_t(c)].connections < 1)
            continue;
#ifdef NODLET_DISCRETE
        if (isDiscrete()) {
            for (const DiscreteEvent& e : discreteInput(c))
                if (e.kind == 0 && !send(c, e.value, int32_t(e.offset), sent))
                    break;
            continue;
        }
#endif
        const Sample* x = in(c);
        for (int32_t i = 0; i < n; ++i)
            if (!send(c, double(x[i]), i, sent))
                break;
    }
    // Into time order, controllers of one offset ascending (an insertion
    // sort: stable and without a buffer).
    std::vector<MIDIEvent>& out = midiOutput(0);
    // The loop above gathers messages controller by controller, so offsets can step back:
    // controller 1 at 5 and 9 followed by controller 7 at 5 has to become 5, 5, 9. The strict
    // comparison keeps controller 1 ahead of 7 at offset 5.
    for (size_t i = 1; i < out.size(); ++i) {
        const MIDIEvent e = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1].offset > e.offset; --j)
            out[j] = out[j - 1];
        out[j] = e;
    }
}

} // namespace tarvik
