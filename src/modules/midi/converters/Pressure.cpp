/*
 * Creates and decodes the two MIDI pressure messages. One creator class serves both kinds, with
 * perNote_ choosing the pins, the status and how last_ is indexed: by note for aftertouch, slot 0
 * alone for channel pressure. process() feeds samples or time steps to step(), which decides,
 * sends and records. The extractors supply only the decoding to their base class.
 */
#include "modules/midi/converters/Pressure.h"

#include "model/context/DSPInfo.h"
#include "modules/midi/converters/CCCreator.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

// process() finds the pins by position: value comes just before the trigger, after the note if
// there is one.
MIDIPressureCreator::MIDIPressureCreator(int discrete, const TypeIdFor<int> (&ids)[2], const char* name,
                                         bool perNote)
    : MIDIDiscreteTwin(discrete), perNote_(perNote)
{
    declare(typeIdFor(ids, isDiscrete() ? 1 : 0), name).removeFlags(FlagRandomize);
    if (perNote)
        pins(valueSignal(), {"Aftertouch Note Number [0,127]", "Aftertouch Normalized Value [0,1]", "Trigger"}, {});
    else
        pins(valueSignal(), {"Channel Pressure Normalized Value [0,1]", "Trigger"}, {});
    pins(SignalMIDI, 0, 1);
    // The callback may run on another thread, so it only raises a flag and process() does the
    // reset.
    boolParam(AutoDetectParam, "Auto-detect value changes in inputs").value(1)
        .onChange([this] { resetPending_.store(true, std::memory_order_release); });
    reset();
}

// Starting from 0, auto-detect does not send a first value of 0; starting from -1, it does.
void MIDIPressureCreator::reset()
{
    // Channel pressure starts from 0 in both forms, aftertouch twins from
    // "nothing sent".
    last_.fill(perNote_ && isDiscrete() ? -1 : 0);
}

void MIDIPressureCreator::initialize()
{
    reset();
    dspInfoChanged();
}

// The limit stays at its earlier value, 1 at first, while there is no DSP info.
void MIDIPressureCreator::dspInfoChanged()
{
    if (const DSPInfo* dsp = getDSPInfo())
        limit_ = midiCreatorMessageLimit(dsp->sampleRate, dsp->bufferSize);
}

// Returns true only if a message went out, which process() counts against the limit.
bool MIDIPressureCreator::step(double note, double value, int trigger, int32_t offset)
{
    // Adding 0.5 rounds to nearest: 0.5 scales to 63.5 and becomes 64.
    const double v = std::trunc(127.0 * value + 0.5);
    // Written as a negated range test so that NaN is refused as well.
    if (!(v >= 0.0 && v <= 127.0))
        return false;
    const double t = std::trunc(note);
    // A note of 130.7 becomes 127 and NaN becomes 0, keeping k a valid index into last_.
    const int32_t k = perNote_ ? int32_t(t != t ? 0.0 : std::clamp(t, 0.0, 127.0)) : 0;
    if (!(trigger == 1 || (param(AutoDetectParam).flag() && int32_t(v) != last_[size_t(k)])))
        return false;
    MIDIEvent e;
    // Aftertouch carries note then pressure; channel pressure has a single data byte, so the
    // second is 0.
    e.status = perNote_ ? 0xA0 : 0xD0;
    e.data1 = perNote_ ? uint8_t(k) : uint8_t(v);
    e.data2 = perNote_ ? uint8_t(v) : 0;
    e.offset = offset;
    midiOutput(0).push_back(e);
    last_[size_t(k)] = int32_t(v);
    return true;
}

void MIDIPressureCreator::process()
{
    // Done here because last_ belongs to the processing thread.
    if (resetPending_.load(std::memory_order_relaxed) && resetPending_.exchange(false))
        reset();
    const int values = perNote_ ? 2 : 1;
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        forEachTimeStep(values, true, [&](uint32_t offset, const double* v, int trigger) {
            step(perNote_ ? v[0] : 0.0, v[values - 1], trigger, int32_t(offset));
        });
        return;
    }
#endif
    const Sample* note = perNote_ ? in(0) : nullptr;
    const Sample* x = in(values - 1);
    const Sample* t = in(values);
    const int32_t n = int32_t(blockSize());
    int32_t sent = 0;
    // Only sent messages count. Past the limit last_ is unchanged, so a change that persists goes
    // out in the next block.
    for (int32_t j = 0; j < n && sent < limit_; ++j) {
        const int trigger = std::trunc(double(t[j])) == 1.0 ? 1 : 0;
        sent += step(note ? double(note[j]) : 0.0, double(x[j]), trigger, j) ? 1 : 0;
    }
}

MIDIAftertouchCreator::MIDIAftertouchCreator(int discrete)
    : MIDIPressureCreator(discrete, kTypeIds, "Aftertouch Creator", true)
{
}

MIDIChannelPressureCreator::MIDIChannelPressureCreator(int discrete)
    : MIDIPressureCreator(discrete, kTypeIds, "Channel Pressure Creator", false)
{
}

MIDIAftertouchExtractor::MIDIAftertouchExtractor(int discrete)
    : HeldValueExtractor(discrete, kTypeIds, "Aftertouch Extractor",
                         {"Note Number [0, 127]", "Normalized Value Output [0, 1]"})
{
}

// The order of values follows the output names given in the constructor.
bool MIDIAftertouchExtractor::decode(const MIDIEvent& e, double* values) const
{
    if ((e.status & 0xF0) != 0xA0)
        return false;
    values[0] = double(e.data1 & 0x7F);
    values[1] = double(e.data2 & 0x7F) / 127.0;
    return true;
}

MIDIChannelPressureExtractor::MIDIChannelPressureExtractor(int discrete)
    : HeldValueExtractor(discrete, kTypeIds, "Channel Pressure Extractor", {"Normalized Value Output [0, 1]"})
{
}

// Channel pressure sits in the first data byte, unlike aftertouch, where that byte is the note.
bool MIDIChannelPressureExtractor::decode(const MIDIEvent& e, double* values) const
{
    if ((e.status & 0xF0) != 0xD0)
        return false;
    values[0] = double(e.data1 & 0x7F) / 127.0;
    return true;
}

} // namespace tarvik
