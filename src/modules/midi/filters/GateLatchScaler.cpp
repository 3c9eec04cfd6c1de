/*
 * Passes MIDI events through three independent modules: one routes by a gate signal, one turns
 * repeated presses into note-on and release pairs, one rescales controller values. Each walks its
 * input in order and appends to its outputs, so the order of events is kept. Only the note latch
 * carries state from block to block, and initialize must clear it before a fresh run.
 */
#include "modules/midi/filters/GateLatchScaler.h"

#include "modules/midi/filters/MIDITableFamily.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvik {

MIDIGate::MIDIGate()
{
    declare(kTypeId, "MIDI Gate").window(GUINone);
    pins(SignalSample, {"Gate Signal"}, {});
    pins(SignalMIDI, {""}, {"Filtered Output", "Rejected Output"});
}

void MIDIGate::process()
{
    const int32_t n = int32_t(blockSize());
    const Sample* gate = in(0);
    for (const MIDIEvent& e : midiInput(0)) {
        // An empty block has no sample to read, so its events are rejected. The comparison is
        // exact: a gate of 0.99 or 2.0 counts as closed.
        const bool open = n > 0 && gate[midi_table::samplePosition(e, n)] == Sample(1.0);
        midiOutput(open ? 0 : 1).push_back(e);
    }
}

MIDINoteLatch::MIDINoteLatch()
{
    declare(kTypeId, "Note Latch").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalMIDI, 1, 1);
}

void MIDINoteLatch::initialize()
{
    latched_.fill(0);
    channel_.fill(0);
    dspInfoChanged();
}

void MIDINoteLatch::dspInfoChanged()
{
    // All Notes Off may release every note at once: room for all of them
    // and the block's own events, so processing never grows the vector.
    midiOutput(0).reserve(latched_.size() + 64);
}

void MIDINoteLatch::process()
{
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        // The channel of this message is not looked at: notes latched on any channel are released,
        // and the message itself is not passed on.
        if (e.kind() == 0xB0 && e.data1 == 123) {
            for (size_t note = 0; note < latched_.size(); ++note) {
                if (!latched_[note])
                    continue;
                MIDIEvent off;
                off.status = uint8_t(0x90 | channel_[note]);
                off.data1 = uint8_t(note);
                off.offset = e.offset;
                out.push_back(off);
                latched_[note] = 0;
                channel_[note] = 0;
            }
            continue;
        }
        // A note-on with velocity 0 is a release in MIDI, so it must not toggle the latch. The
        // limit on data1 keeps the array index below 128.
        if (e.kind() != 0x90 || e.data2 == 0 || e.data1 > 127)
            continue;
        MIDIEvent copy = e;
        const size_t note = e.data1;
        if (!latched_[note]) {
            latched_[note] = 1;
            channel_[note] = e.channel();
        } else {
            // The release ends the note where it sounds: on the latching press's channel.
            copy.status = uint8_t(0x90 | channel_[note]);
            // Velocity 0 turns the note-on status into a release. Press note 60 twice and the
            // first goes out as played, the second with velocity 0.
            copy.data2 = 0;
            latched_[note] = 0;
            channel_[note] = 0;
        }
        out.push_back(copy);
    }
}

MIDICCValueScaler::MIDICCValueScaler()
{
    declare(kTypeId, "CC Value Scaler");
    pins(SignalMIDI, 1, 1);
    param(LowestValue, "Lowest Value").range(0, 127).step(1).decimals(0).value(0).control(Control::Slider);
    param(HighestValue, "Highest Value").range(0, 127).step(1).decimals(0).value(127).control(Control::Slider);
}

uint8_t MIDICCValueScaler::scale(uint8_t value, float span, int32_t base)
{
    // The factor is about 1/127. With limits 20 and 100, span is 80 and base 20, so 64 gives 60.3
    // and is cut to 60, and 127 gives 100.
    const float scaled = std::trunc(0.007874016f * span * float(value & 0x7F) + float(base));
    // Clamping comes before the conversion, since converting a float outside the range of uint8_t
    // is undefined.
    return uint8_t(std::clamp(scaled, 0.0f, 127.0f));
}

void MIDICCValueScaler::process()
{
    const int32_t a = param(LowestValue).integer();
    const int32_t b = param(HighestValue).integer();
    // Widened to 64 bits because the difference of two 32-bit values may not fit in 32. The
    // absolute value lets the two limits come in either order.
    const float span = float(std::abs(int64_t(b) - a));
    const int32_t base = std::min(a, b);
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        MIDIEvent copy = e;
        if (e.kind() == 0xB0)
            copy.data2 = scale(e.data2, span, base);
        out.push_back(copy);
    }
}

} // namespace tarvik
