/*
 * Hands note-ons to a scheduler and sends the notes it queues, so a note-on reaches the output
 * through drain and is not copied there. process applies the marked parameters, the duration
 * signal and the tempo first, then alternates between running the scheduler up to the next message
 * and handling that message. Note-offs the scheduler does not take, and messages other than notes,
 * are passed on directly.
 */
#include "modules/midi/timed/NodletMIDIEcho.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvik {
namespace {

// Lengths in quarter notes, in the order of the "Duration" texts: index 2, "1/4", is 1.0, and the
// last two, "1/1" and "1/24", are 4.0 and 1/6.
constexpr std::array<double, 13> kEchoDurations = {2.0,  4.0 / 3.0,  1.0,    2.0 / 3.0,  0.5, 1.0 / 3.0, 0.25,
                                                   0.125, 1.0 / 12.0, 0.0625, 1.0 / 24.0, 4.0, 1.0 / 6.0};
// Output room kept for note-offs when a block is busy.
constexpr size_t kEchoNoteOffRoom = 256;

} // namespace

NodletMIDIEcho::NodletMIDIEcho(bool basic) : basic_(basic)
{
    declare(typeIdFor(kTypeIds, basic), "MIDI Echo").addFlags(FlagSyncable);
    if (basic)
        pins(SignalSample, {"Duration in PPQ, ]0.0, ...]"}, {});
    pins(SignalMIDI, 1, 1);
    if (!basic)
        param(Duration, "Duration")
            .choices({"1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/32", "1/48", "1/64", "1/96", "1/1",
                      "1/24"})
            .range(0, 12)
            .step(1)
            .decimals(0)
            .value(2)
            .control(Control::Choice);
    param(Swing, "Swing").range(0, 1).step(0.01).value(0).decimals(8);
    param(Decay, "Decay").range(0, 1).step(0.01).value(0.3).decimals(8);
    boolParam(MonoMode, "Mono Mode").value(1);
}

double NodletMIDIEcho::durationOfChoice(int index)
{
    return index >= 0 && index < int(kEchoDurations.size()) ? kEchoDurations[size_t(index)] : 0.0;
}

void NodletMIDIEcho::initialize()
{
    dspInfoChanged();
}

void NodletMIDIEcho::dspInfoChanged()
{
    if (getDSPInfo())
        scheduler_.setSampleRate(dsp().sampleRate);
    if (getNumOutputs(SignalMIDI) > 0)
        midiOutput(0).reserve(kMaxBlockEvents);
}

void NodletMIDIEcho::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters)
        changed_.fetch_or(~0u, std::memory_order_release);
    else if (id >= 0 && id < 32)
        changed_.fetch_or(1u << id, std::memory_order_release);
}

void NodletMIDIEcho::applyParameters()
{
    const uint32_t changed = changed_.exchange(0, std::memory_order_acquire);
    // The basic variant skips this because process sets its duration from the signal.
    if (!basic_ && (changed & (1u << Duration)))
        scheduler_.setDuration(durationOfChoice(param(Duration).choice()));
    if (changed & (1u << Swing))
        scheduler_.setSwing(param(Swing).value());
    if (changed & (1u << Decay))
        scheduler_.setDecay(param(Decay).value());
    if (changed & (1u << MonoMode))
        scheduler_.setMono(param(MonoMode).flag());
}

double NodletMIDIEcho::durationAt(int32_t offset) const
{
    const Sample* input = in(DurationInput);
    if (!input)
        return 1.0;
    const double v = input[std::clamp<int32_t>(offset, 0, int32_t(blockSize()) - 1)];
    // The comparison is also false for NaN, so NaN, like zero and negative values, gives one
    // quarter note.
    return v > 0.0 ? v : 1.0;
}

// Empties the scheduler's queue into the output, with no offset later than clampTo. Records that
// find no room are still popped, so they do not turn up late in a following block.
void NodletMIDIEcho::drain(std::vector<MIDIEvent>& out, int32_t clampTo)
{
    for (size_t n = scheduler_.outputCount(); n > 0; --n) {
        const EchoNote r = scheduler_.popOutput();
        const bool off = r.kind == 0x80;
        // A busy block keeps its last places for note-offs.
        if (out.size() >= kMaxBlockEvents || (!off && out.size() >= kMaxBlockEvents - kEchoNoteOffRoom))
            continue;
        MIDIEvent e;
        e.status = uint8_t((r.kind & 0xF0) | (r.channel & 0x0F));
        e.data1 = uint8_t(r.note & 0x7F);
        e.data2 = off ? 0 : uint8_t(std::clamp(int(r.velocity * 127.0f + 0.5f), 0, 127));
        // The minimum is taken unsigned before the cast, because an offset above the int32_t range
        // would otherwise turn negative and pass the limit. With clampTo 63, an offset of
        // 4294967295 becomes 63.
        e.offset = std::min<int32_t>(int32_t(std::min<uint32_t>(r.offset, uint32_t(clampTo))), clampTo);
        e.cents = r.cents;
        out.push_back(e);
    }
}

void NodletMIDIEcho::process()
{
    applyParameters();
    std::vector<MIDIEvent>& out = midiOutput(0);
    const int32_t frames = int32_t(blockSize());
    if (basic_)
        scheduler_.setDuration(durationAt(0));
    const bool hasSource = getSyncSource() != nullptr;
    double tempo = scheduler_.tempo();
    if (sourceTempo_.follow(hasSource, hasSource ? getSyncInfo() : nullptr, tempo) != SourceTempo::Change::None)
        scheduler_.setTempo(tempo);
    int32_t last = 0;
    for (const MIDIEvent& e : midiInput(0)) {
        // Keeping offsets between last and frames - 1 makes each span zero or more and leaves at
        // least one sample for the run after the loop. A message at 64 in a block of 256 gives
        // runs of 64 and 192.
        const int32_t offset = std::clamp(e.offset, last, frames - 1);
        if (basic_)
            scheduler_.setDuration(durationAt(offset));
        scheduler_.run(uint32_t(offset - last), uint32_t(last), uint32_t(frames));
        last = offset;
        // Draining before the message is handled puts earlier echoes ahead of it. What noteOn or
        // noteOff queues below goes out with the next drain.
        drain(out, offset);
        const uint8_t kind = e.kind();
        if (kind == 0x90 && e.data2 > 0) {
            scheduler_.noteOn(e.data1 & 0x7F, uint32_t(offset), e.channel(), float(e.data2 & 0x7F) / 127.0f,
                              e.cents);
        } else if (kind == 0x80 || kind == 0x90) {
            // noteOff stands first in the condition so that the scheduler learns of the release
            // even when the output is full. A note-off passed on here may use the last places,
            // which the branch below leaves free.
            if (!scheduler_.noteOff(e.data1 & 0x7F, uint32_t(offset), e.channel(), e.cents) &&
                out.size() < kMaxBlockEvents)
                out.push_back(e);
        } else if (out.size() < kMaxBlockEvents - kEchoNoteOffRoom) {
            out.push_back(e);
        }
    }
    // Covers the time from the last message to the block's end, or the whole block without input,
    // so that the next block starts where this one stopped.
    scheduler_.run(uint32_t(frames - last), uint32_t(last), uint32_t(frames));
    drain(out, frames - 1);
}

} // namespace tarvik
