/*
 * Forwards MIDI while deriving values from it, or closes held notes on a trigger.
 * MIDIReporter::process() copies the input, cuts the block at its events and calls event() and
 * run() in time order; value() fills each run in the ordinary form, while the discrete form sends
 * its values through report(). MIDIActivity replaces that walk with its own, and MIDINoteCloser
 * keeps a record of held notes to know what to end.
 */
#include "modules/midi/utilities/MIDIReporters.h"

#include "model/events/EventOverflow.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

#ifdef NODLET_DISCRETE
DiscreteEvent reporterValueEvent(int32_t offset, double value)
{
    DiscreteEvent e;
    // A negative offset becomes 0 first, as the unsigned cast would turn -1 into 4294967295.
    e.offset = uint32_t(std::max(offset, 0));
    e.value = value;
    return e;
}
#endif
} // namespace

MIDIReporter::MIDIReporter(int discrete, const TypeIdFor<int> (&ids)[2], const char* name, const char* valueOut)
    : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(ids, isDiscrete() ? 1 : 0), name).window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalMIDI, {""}, {"MIDI Passthrough"});
    pins(valueSignal(), {}, {valueOut});
    slices_.reserve(kSliceListCapacity);
}

void MIDIReporter::passThrough()
{
    const auto& in = midiInput(0);
    auto& out = midiOutput(0);
    out.insert(out.end(), in.begin(), in.end());
}

void MIDIReporter::report(int32_t offset, double value)
{
#ifdef NODLET_DISCRETE
    if (isDiscrete())
        discreteOutput(0).push_back(reporterValueEvent(offset, value));
#else
    (void)offset;
    (void)value;
#endif
}

void MIDIReporter::process()
{
    passThrough();
    const int32_t n = int32_t(blockSize());
    sliceBlockByMIDIEvents(midiInput(0), slices_, n, 1);
    int32_t at = 0;
    for (const BlockSlice& s : slices_) {
        if (s.kind == BlockSlice::Event) {
            event(s.event);
            continue;
        }
        // The clamp keeps the fill inside the block. An event is handled before the run that
        // follows it, so with one event at 10 in a block of 64, samples 0..9 hold the old value
        // and 10..63 the new.
        const int32_t length = std::clamp(s.runLength, 0, n - at);
        run(length);
        if (!isDiscrete())
            std::fill_n(out(0) + at, length, Sample(value()));
        at += length;
    }
}

// Voice counter

MIDIVoiceCounter::MIDIVoiceCounter(int discrete)
    : MIDIReporter(discrete, kTypeIds, "Voice Counter", "Current number of voices")
{
}

void MIDIVoiceCounter::event(const MIDIEvent& e)
{
    const uint8_t kind = e.status & 0xF0;
    if (kind == 0x80 || kind == 0x90)
        voices_.trackEvent(e);
    else if (kind == 0xB0 && ((e.data1 & 0x7F) == 120 || (e.data1 & 0x7F) == 123))
        voices_.forgetNotes(e.status & 0x0F);
    else
        return;
    // The sum is taken afresh rather than stepped up and down, so emptying a whole channel at once
    // needs no special case.
    size_t sum = 0;
    for (uint8_t c = 0; c < 16; ++c)
        sum += voices_.heldNotes(c);
    count_ = int32_t(sum);
    report(e.offset, double(count_));
}

// Time delta

MIDITimeDelta::MIDITimeDelta(int discrete)
    : MIDIReporter(discrete, kTypeIds, "Time Delta", "Time in samples between last 2 events")
{
}

void MIDITimeDelta::reset()
{
    total_ = 0;
    delta_ = 0;
    waiting_ = true;
}

void MIDITimeDelta::start()
{
    reset();
}

void MIDITimeDelta::stop()
{
    MIDIReporter::stop();
    reset();
}

void MIDITimeDelta::event(const MIDIEvent& e)
{
    if (e.status >= 0xF0)
        return;
    // The first event only starts the clock. With events at 10 and 40 the delta is 30; in a block
    // of 64 the remaining 24 samples carry over, so an event at 6 in the next block gives 30
    // again.
    if (waiting_) {
        waiting_ = false;
        return;
    }
    delta_ = total_;
    total_ = 0;
    report(e.offset, double(delta_));
}

void MIDITimeDelta::run(int32_t length)
{
    if (!waiting_)
        total_ += length;
}

// Activity

MIDIActivity::MIDIActivity(int discrete) : MIDIReporter(discrete, kTypeIds, "MIDI Activity", "MIDI Event trigger") {}

void MIDIActivity::process()
{
    if (isDiscrete()) {
        for (const MIDIEvent& e : midiInput(0))
            report(e.offset, 1.0);
        passThrough();
        return;
    }
    const int32_t n = int32_t(blockSize());
    Sample* o = out(0);
    std::fill_n(o, n, Sample(0));
    // An offset outside the block is skipped, since it would write beyond the block's samples.
    for (const MIDIEvent& e : midiInput(0))
        if (e.offset >= 0 && e.offset < n)
            o[e.offset] = Sample(1);
    passThrough();
}

// Note closer

MIDINoteCloser::MIDINoteCloser(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "MIDI Note Closer").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalMIDI, 1, 1);
    pins(valueSignal(), {"Send Notes Off Trigger"}, {});
}

size_t MIDINoteCloser::heldNotes() const
{
    size_t sum = 0;
    for (uint8_t c = 0; c < 16; ++c)
        sum += held_.heldNotes(c);
    return sum;
}

size_t MIDINoteCloser::passUntil(size_t next, int64_t until)
{
    const auto& in = midiInput(0);
    auto& out = midiOutput(0);
    // Only events that pushBounded() accepts are tracked, so a refused note-on is not closed
    // later, and a note whose note-off was refused still counts as held.
    for (; next < in.size() && in[next].offset < until; ++next)
        if (pushBounded(out, in[next]))
            held_.trackEvent(in[next]);
    return next;
}

void MIDINoteCloser::closeAll(int32_t offset)
{
    for (uint8_t c = 0; c < 16; ++c)
        held_.closeNotesBounded(midiOutput(0), offset, c);
}

void MIDINoteCloser::process()
{
    // Events at a trigger's sample go out (and are tracked) before its
    // releases; events after it wait for their own time.
    size_t next = 0;
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        for (const DiscreteEvent& t : discreteInput(0)) {
            if (t.kind != 0 || t.value != 1.0)
                continue;
            next = passUntil(next, int64_t(t.offset) + 1);
            closeAll(int32_t(t.offset));
        }
        passUntil(next, INT64_MAX);
        return;
    }
#endif
    const int32_t n = int32_t(blockSize());
    const Sample* trigger = in(0);
    for (int32_t i = 0; i < n; ++i) {
        // Values from 1 up to but not including 2 fire. There is no edge detection: while the
        // trigger stays there each sample closes again, so a note starting meanwhile ends at its
        // own sample.
        if (std::trunc(double(trigger[i])) != 1.0)
            continue;
        next = passUntil(next, int64_t(i) + 1);
        closeAll(i);
    }
    passUntil(next, INT64_MAX);
}

} // namespace tarvik
