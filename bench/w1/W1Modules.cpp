/*
 * Implements audio modules (a table sine, a one-pole low-pass, a constant and a capturing end) and
 * event modules that make, shift, convert, scale and capture notes. Each process() handles one
 * block of dsp().bufferSize samples, or the events of that block, reading its input ports and
 * writing its output ports. The sine and the filter take their loops from W1Arithmetic.h, so a
 * plain loop calling the same functions can be compared with them bit for bit. Phase, filter state
 * and block counter carry over between blocks, so blocks must run in order and once each.
 */
#include "W1Modules.h"

#include "W1Arithmetic.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"

#include <algorithm>

namespace tarvik::w1 {

// The voices' loops in two forms, as the project's own oscillators and
// filters have them: the portable one and an AVX2 one (no fused products,
// so both give the same bits), chosen by the DSP settings.
namespace {
NODLET_FORM_BODY void sineBody(const Sample* t, uint32_t& phase, uint32_t increment, Sample* out, uint32_t n)
{
    sineBlock(t, phase, increment, out, n);
}
void sinePortable(const Sample* t, uint32_t& phase, uint32_t increment, Sample* out, uint32_t n)
{
    sineBody(t, phase, increment, out, n);
}
// Needs a processor with AVX2, so process() calls it only when useAVX2Forms is set.
NODLET_AVX2_FORM void sineAVX2(const Sample* t, uint32_t& phase, uint32_t increment, Sample* out, uint32_t n)
{
    sineBody(t, phase, increment, out, n);
}

NODLET_FORM_BODY void onePoleBody(Sample c, Sample& state, const Sample* in, Sample* out, uint32_t n)
{
    onePoleBlock(c, state, in, out, n);
}
void onePolePortable(Sample c, Sample& state, const Sample* in, Sample* out, uint32_t n)
{
    onePoleBody(c, state, in, out, n);
}
NODLET_AVX2_FORM void onePoleAVX2(Sample c, Sample& state, const Sample* in, Sample* out, uint32_t n)
{
    onePoleBody(c, state, in, out, n);
}
} // namespace

SineVoice::SineVoice(double frequency) : frequency_(frequency)
{
    declare("com.tarvik.bench.W1Sine", "W1 Sine");
    setChannels(SignalSample, 0, 1);
    changeCapabilities().writesWholeBlocks(true);
}

// Must run before process(), since table_ is null until then. The increment is truncated to an
// integer: 110 Hz at 48000 gives 9842633. phase_ is left alone, so a repeated call continues the
// wave where it stood.
void SineVoice::initialize()
{
    increment_ = phaseIncrement(frequency_, dsp().sampleRate);
    table_ = cosineTable().values.data();
}

void SineVoice::process()
{
    const DSPInfo& d = dsp();
    if (d.useAVX2Forms)
        sineAVX2(table_, phase_, increment_, samplePorts().out(0), d.bufferSize);
    else
        sinePortable(table_, phase_, increment_, samplePorts().out(0), d.bufferSize);
}

OnePole::OnePole(double corner) : corner_(corner)
{
    declare("com.tarvik.bench.W1OnePole", "W1 One-Pole");
    setChannels(SignalSample, 1, 1);
    changeCapabilities().writesWholeBlocks(true);
}

void OnePole::initialize()
{
    // A 2000 Hz corner at 48000 gives about 0.262. From about 7639 Hz up the coefficient is capped
    // at 1, and the output equals the input.
    c_ = onePoleCoefficient(corner_, dsp().sampleRate);
}

void OnePole::process()
{
    const DSPInfo& d = dsp();
    if (d.useAVX2Forms)
        onePoleAVX2(c_, state_, samplePorts().in(0), samplePorts().out(0), d.bufferSize);
    else
        onePolePortable(c_, state_, samplePorts().in(0), samplePorts().out(0), d.bufferSize);
}

ConstantSource::ConstantSource(Sample value) : value_(value)
{
    declare("com.tarvik.bench.W1Constant", "W1 Constant");
    setChannels(SignalSample, 0, 1);
    changeCapabilities().writesWholeBlocks(true);
}

namespace {
NODLET_WIDE_LOOP void fillBlock(Sample* out, Sample value, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        out[k] = value;
}
} // namespace

void ConstantSource::process()
{
    fillBlock(samplePorts().out(0), value_, dsp().bufferSize);
}

Capture::Capture()
{
    declare("com.tarvik.bench.W1Capture", "W1 Capture");
    setChannels(SignalSample, 1, 0);
    changeCapabilities().pulledByDriver(true);
}

void Capture::process()
{
    const Sample* in = samplePorts().in(0);
    // Takes only what still fits the reserved room, so the insert never reallocates; once full,
    // further samples are dropped. reserve() therefore has to come first.
    const size_t n = std::min<size_t>(dsp().bufferSize, kept_.capacity() - kept_.size());
    kept_.insert(kept_.end(), in, in + n);
}

NoteSource::NoteSource(uint32_t seed) : seed_(seed)
{
    declare("com.tarvik.bench.W1NoteSource", "W1 Note Source");
    setChannels(SignalMIDI, 0, 1);
}

void NoteSource::process()
{
    const uint32_t n = dsp().bufferSize;
    // With seed 0, block 3 and n = 64, this gives note 51, velocity 34, on at offset 21 and off at
    // 39. Notes stay in 36 to 83 and velocities in 1 to 127, never 0, which MIDI reads as a note
    // off.
    if ((block_ + seed_) % 3 == 0) {
        MIDIEvent on;
        on.status = 0x90;
        on.data1 = static_cast<uint8_t>(36 + (block_ * 5 + seed_) % 48);
        on.data2 = static_cast<uint8_t>(1 + (block_ * 11 + seed_) % 127);
        on.offset = static_cast<int32_t>((block_ * 7 + seed_) % n);
        midiPorts().out(0).push_back(on);
        MIDIEvent off = on;
        off.status = 0x80;
        off.data2 = 0;
        off.offset = static_cast<int32_t>((block_ * 13 + seed_ * 3) % n);
        midiPorts().out(0).push_back(off);
    }
    ++block_;
}

Transpose::Transpose(int step) : step_(step)
{
    declare("com.tarvik.bench.W1Transpose", "W1 Transpose");
    setChannels(SignalMIDI, 1, 1);
}

void Transpose::process()
{
    for (MIDIEvent e : midiPorts().in(0)) {
        // Wraps within 0 to 127 instead of clamping: 120 + 12 becomes 4, and 5 - 12 becomes 121.
        // Ons and offs shift alike, so they still match.
        e.data1 = static_cast<uint8_t>((e.data1 + step_) & 0x7F);
        midiPorts().out(0).push_back(e);
    }
}

NoteValue::NoteValue()
{
    declare("com.tarvik.bench.W1NoteValue", "W1 Note Value");
    setChannels(SignalMIDI, 1, 0);
    setChannels(SignalDiscrete, 0, 1);
}

void NoteValue::process()
{
    for (const MIDIEvent& e : midiPorts().in(0)) {
        DiscreteEvent value;
        value.offset = static_cast<uint32_t>(e.offset);
        // Note 51 at velocity 34 becomes 51.265625; its note off, with velocity 0, becomes 51.0.
        value.value = e.data1 + e.data2 / 128.0;
        discretePorts().out(0).push_back(value);
    }
}

ValueScale::ValueScale(double factor) : factor_(factor)
{
    declare("com.tarvik.bench.W1ValueScale", "W1 Value Scale");
    setChannels(SignalDiscrete, 1, 1);
}

void ValueScale::process()
{
    for (DiscreteEvent e : discretePorts().in(0)) {
        e.value *= factor_;
        discretePorts().out(0).push_back(e);
    }
}

EventCapture::EventCapture()
{
    declare("com.tarvik.bench.W1EventCapture", "W1 Event Capture");
    setChannels(SignalMIDI, 1, 0);
    setChannels(SignalDiscrete, 1, 0);
    changeCapabilities().pulledByDriver(true);
}

// Stores a block's MIDI events before its discrete ones, as untagged runs of four and two doubles.
// An event is kept whole or not at all: with three places left, a MIDI event is dropped but a
// discrete one still fits.
void EventCapture::process()
{
    for (const MIDIEvent& e : midiPorts().in(0))
        if (kept_.size() + 4 <= kept_.capacity())
            kept_.insert(kept_.end(), {double(e.offset), double(e.status), double(e.data1), double(e.data2)});
    for (const DiscreteEvent& e : discretePorts().in(0))
        if (kept_.size() + 2 <= kept_.capacity())
            kept_.insert(kept_.end(), {double(e.offset), e.value});
}

} // namespace tarvik::w1
