/*
 * Delays MIDI messages by a set time, by a sample count read from an input for each message, or by
 * a length in quarter notes. Each process call queues the block's messages under their due times,
 * then sends what falls due before the block ends, with offsets counted from that block's start.
 * The first two share delayBlock and count samples; the synced one counts quarter notes, so
 * waiting messages follow a tempo change.
 */
#include "modules/midi/timed/MIDIDelays.h"

#include "model/context/DSPInfo.h"
#include "util/ConvertClamped.h"
#include "util/SyncInfo.h"

#include <algorithm>
#include <cmath>

namespace tarvik {
namespace {

// A message's delay input is held below this many samples, so that its due
// sample stays far within reach of the counters.
constexpr double kMaxInputDelay = 1073741824.0;


} // namespace

void SampleDelayBase::start()
{
    pending_.clear();
}

void SampleDelayBase::initialize()
{
    dspInfoChanged();
}

void SampleDelayBase::dspInfoChanged()
{
    if (getNumOutputs(SignalMIDI) > 0)
        midiOutput(0).reserve(TimedEventQueue<int64_t>::kOutputRoom);
}

// Queues before it sends, so a delay shorter than the rest of the block still goes out in this
// block. With blocks of 512, a message at offset 100 of the block starting at 1024, delayed by
// 600, is due at 1724 and leaves at offset 188 of the next block.
template <class DelayAt>
void SampleDelayBase::delayBlock(DelayAt delayAt)
{
    const int64_t frames = blockSize();
    for (const MIDIEvent& e : midiInput(0))
        pending_.push(blockStart_ + e.offset + delayAt(e), e);
    std::vector<MIDIEvent>& out = midiOutput(0);
    pending_.popBefore(blockStart_ + frames, [&](int64_t due, const MIDIEvent& e) {
        MIDIEvent copy = e;
        copy.offset = static_cast<int32_t>(std::max<int64_t>(due - blockStart_, 0));
        out.push_back(copy);
    });
    blockStart_ += frames;
}

MIDIDelay::MIDIDelay()
{
    declare(kTypeId, "MIDI Delay");
    pins(SignalMIDI, 1, 1);
    param(DelayTime, "Delay time").range(0, 300000).userRange(0, 10000).step(0.001).decimals(3).unit("ms")
        .onChange([this] { computeDelay(); });
}

void MIDIDelay::dspInfoChanged()
{
    SampleDelayBase::dspInfoChanged();
    computeDelay();
}

void MIDIDelay::computeDelay()
{
    const double rate = getDSPInfo() ? dsp().sampleRate : 44100.0;
    const double samples = param(DelayTime).value() * 0.001 * rate;
    delay_.store(saturated<int32_t>(samples, 0, static_cast<int32_t>(kMaxInputDelay)), std::memory_order_relaxed);
}

void MIDIDelay::process()
{
    const int64_t d = delay_.load(std::memory_order_relaxed);
    delayBlock([d](const MIDIEvent&) { return d; });
}

MIDIBasicDelay::MIDIBasicDelay()
{
    declare(kTypeId, "MIDI Delay Basic").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalSample, {"Delay time in samples"}, {});
    pins(SignalMIDI, 1, 1);
}

void MIDIBasicDelay::process()
{
    const Sample* delay = in(DelayInput);
    const int32_t last = static_cast<int32_t>(blockSize()) - 1;
    delayBlock([&](const MIDIEvent& e) -> int64_t {
        const double v = delay ? double(delay[std::clamp(e.offset, 0, last)]) : 0.0;
        // Written as a negation so that NaN also means no delay. The upper limit below must come
        // before the cast, which is undefined for values an int64_t cannot hold.
        if (!(v > 0.0))
            return 0;
        return static_cast<int64_t>(std::min(v, kMaxInputDelay));
    });
}

MIDISyncedDelay::MIDISyncedDelay()
{
    declare(kTypeId, "MIDI Synced Delay").addFlags(FlagSyncable);
    pins(SignalMIDI, 1, 1);
    param(DelayTime, "Delay time").range(0, 1000).step(0.01).decimals(3).unit("quarternotes");
}

// Due times are absolute positions, so the queue has to be emptied whenever the position goes back
// to 0.
void MIDISyncedDelay::start()
{
    pending_.clear();
    sounding_.clear();
    position_ = 0.0;
}

void MIDISyncedDelay::initialize()
{
    dspInfoChanged();
}

void MIDISyncedDelay::dspInfoChanged()
{
    if (getNumOutputs(SignalMIDI) > 0)
        midiOutput(0).reserve(TimedEventQueue<double>::kOutputRoom);
}

void MIDISyncedDelay::process()
{
    const double frames = blockSize();
    const double seconds = frames / dsp().sampleRate;
    // Quarter notes in this block, at 120 BPM unless a sync source gives a tempo: 480 frames at
    // 48000 Hz make 0.02.
    double q = seconds * 2.0;
    bool playing = true, flush = false;
    if (const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr) {
        q = seconds * info->tempo / 60.0;
        playing = info->playing != 0;
        flush = !playing && info->changed != 0;
    }
    if (!(q > 0.0) || !std::isfinite(q))
        q = 0.0;
    const double p0 = position_;
    position_ = p0 + q;
    const double delay = param(DelayTime).value();
    if (playing && q > 0.0)
        for (const MIDIEvent& e : midiInput(0))
            pending_.push(p0 + delay + e.offset * q / frames, e);
    std::vector<MIDIEvent>& out = midiOutput(0);
    if (flush)
        sounding_.close(out, 0);
    if (q <= 0.0)
        return;
    pending_.popBefore(p0 + q, [&](double due, const MIDIEvent& e) {
        MIDIEvent copy = e;
        // Scales by frames - 1 to stay inside the block: in 512 frames, a message due halfway gets
        // 255. Dividing by q is why a block of no musical length returns above.
        copy.offset = static_cast<int32_t>(std::max(0.0, (frames - 1.0) * (due - p0) / q));
        sounding_.track(copy);
        out.push_back(copy);
    });
}

} // namespace tarvik
