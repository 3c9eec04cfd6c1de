/*
 * Feeds incoming notes to an ArpEngine and turns the records the engine queues into MIDI messages.
 * process first applies the parameters marked in changed_, then takes one of two paths. The timed
 * path advances the engine from message to message and drains its queue in between; the trigger
 * path steps the engine at samples of 1.0 and after certain messages. Both write through append
 * and passOn, which share one limit on the output size so that note-offs still find room in a busy
 * block.
 */
#include "modules/midi/timed/NodletArpeggiator.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvik {
namespace {

// Step lengths in quarter notes, in the order of the "Duration" texts and not sorted: index 2,
// "1/16", is 0.25 and index 7, "1/1", is 4.0.
constexpr std::array<double, 13> kArpDurations = {1.0,           0.5,       0.25,      0.125,     0.08333333333,
                                                  0.0625,        0.04166666667, 4.0,   2.0,       4.0 / 3.0,
                                                  2.0 / 3.0,     1.0 / 3.0, 1.0 / 6.0};
// Room for a block's output: a full queue drained twice and what passes.
constexpr size_t kArpOutputRoom = 4 * ArpEngine::kQueueSize;
constexpr size_t kArpNoteOffRoom = ArpEngine::kQueueSize;
// Steps shorter than this (quarter notes) are taken as this long.
constexpr double kArpMinStepLength = 0.001;
// The order in which a full refresh applies the parameters.
constexpr int kArpApplyOrder[] = {2, 3, 4, 5, 7, 9, 8, 10, 11, 12, 13};

bool isAllNotesOff(const MIDIEvent& e)
{
    return e.kind() == 0xB0 && (e.data1 == 120 || e.data1 == 123);
}

} // namespace

// The clamp keeps variant_ a valid index into names and kTypeIds, whatever number is passed in.
NodletArpeggiator::NodletArpeggiator(int32_t variant) : variant_(std::clamp<int32_t>(variant, Timed, Trigger))
{
    static const char* const names[] = {"Arpeggiator", "Arpeggiator (Basic)", "Arpeggiator (Trigger)"};
    declare(kTypeIds[variant_].typeId, names[variant_]).addFlags(variant_ != Trigger ? FlagSyncable : 0);
    if (variant_ == Basic)
        pins(SignalSample, {"Duration in PPQ, ]0.0, ...]"}, {});
    else if (variant_ == Trigger)
        pins(SignalSample, {"Trigger for next event"}, {});
    pins(SignalMIDI, 1, 1);
    auto choice = [this](int id, const char* name, std::vector<std::string> texts, double value) {
        const double last = double(texts.size() - 1);
        param(id, name).choices(std::move(texts)).range(0, last).step(1).decimals(0).value(value).control(
            Control::Choice);
    };
    choice(ArpMode, "Arp Mode",
           {"Up", "Down", "Up and Down Exclusive", "Up and Down Inclusive", "Down and Up Exclusive",
            "Down and Up Inclusive", "As Played", "Random Exclusive", "Random Inclusive"},
           0);
    choice(PlayMode, "Arp Play Mode", {"Looped", "One Shot", "One Shot and Sustain Last"}, 0);
    if (variant_ == Timed)
        choice(Duration, "Duration",
               {"1/4", "1/8", "1/16", "1/32", "1/48", "1/64", "1/96", "1/1", "1/2", "1/3", "1/6", "1/12", "1/24"}, 2);
    choice(OctaveRange, "Octave Range", {"1 octave", "2 octaves", "3 octaves"}, 0);
    choice(Velocity, "Velocity", {"As Played", "Use First", "Normalized"}, 0);
    if (variant_ != Trigger)
        param(GateRatio, "Gate Ratio").range(0.001, 0.999).step(0.01).value(0.1).decimals(8);
    boolParam(OneNoteRepeat, "One Note Repeat").value(1);
    if (variant_ != Trigger) {
        boolParam(ProportionalDivision, "Proportional Division");
        param(Swing, "Swing").range(0, 1).step(0.01).value(0).decimals(8);
    } else {
        boolParam(NoteOffOutputNotCounted, "Note off output does not count as next event");
        boolParam(NoteOffInputSteps, "Note off input generates a next event").value(1);
    }
    // With every bit set, the first block hands all declared parameters to the engine.
    changed_.store(~0u, std::memory_order_relaxed);
}

double NodletArpeggiator::durationOfChoice(int index)
{
    return index >= 0 && index < int(kArpDurations.size()) ? kArpDurations[size_t(index)] : 1.0;
}

void NodletArpeggiator::initialize()
{
    dspInfoChanged();
    engine_.setDisabled(false);
}

void NodletArpeggiator::dspInfoChanged()
{
    if (getDSPInfo()) {
        engine_.setBlockSize(int(dsp().bufferSize));
        engine_.setSampleRate(dsp().sampleRate);
    }
    // append and passOn stop at kArpOutputRoom, so with this reservation their push_back calls do
    // not reallocate on the processing thread.
    if (getNumOutputs(SignalMIDI) > 0)
        midiOutput(0).reserve(kArpOutputRoom);
}

void NodletArpeggiator::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    // The release here pairs with the acquire in applyParameters: what this thread wrote before
    // setting the mark is visible once the mark is taken. Ids from 32 up have no bit and are left
    // out.
    if (id == AllParameters)
        changed_.fetch_or(~0u, std::memory_order_release);
    else if (id >= 0 && id < 32)
        changed_.fetch_or(1u << id, std::memory_order_release);
}

void NodletArpeggiator::applyParameters()
{
    // Reading and clearing in one step keeps a mark that arrives during the loop below; it is
    // applied at the next block.
    const uint32_t changed = changed_.exchange(0, std::memory_order_acquire);
    if (!changed)
        return;
    for (int id : kArpApplyOrder) {
        // A full refresh also sets bits of parameters this variant does not declare, such as
        // Duration outside the timed variant; the getParameter test skips them.
        if (!(changed & (1u << id)) || !getParameter(id))
            continue;
        switch (id) {
        case ArpMode: engine_.setMode(param(ArpMode).choice()); break;
        case PlayMode: engine_.setPlayMode(std::clamp(param(PlayMode).choice(), 0, 2)); break;
        case Duration: engine_.setStepLength(durationOfChoice(param(Duration).choice())); break;
        case OctaveRange: engine_.setOctaveRange(param(OctaveRange).choice()); break;
        case Velocity: engine_.setVelocityMode(param(Velocity).choice()); break;
        case GateRatio: engine_.setGateRatio(param(GateRatio).value()); break;
        case OneNoteRepeat: engine_.setOneNoteRepeat(param(OneNoteRepeat).flag()); break;
        case ProportionalDivision: engine_.setProportionalDivision(param(ProportionalDivision).flag()); break;
        case Swing: engine_.setSwing(param(Swing).value()); break;
        case NoteOffOutputNotCounted: noteOffOutput_ = param(NoteOffOutputNotCounted).flag(); break;
        case NoteOffInputSteps: noteOffInput_ = param(NoteOffInputSteps).flag(); break;
        default: break;
        }
    }
}

void NodletArpeggiator::followTempo()
{
    const bool hasSource = getSyncSource() != nullptr;
    double tempo = engine_.tempo();
    const SourceTempo::Change change = sourceTempo_.follow(hasSource, hasSource ? getSyncInfo() : nullptr, tempo);
    if (change == SourceTempo::Change::None)
        return;
    // Waits already running keep their length in quarter notes.
    if (engine_.remaining() >= 0.0001 && !engine_.listEmpty())
        engine_.scaleWaits(engine_.tempo() / tempo);
    engine_.setTempo(tempo);
}

double NodletArpeggiator::stepLengthAt(int32_t offset) const
{
    const Sample* input = in(StepInput);
    if (!input)
        return 1.0;
    // The clamp is needed because processTimed can pass an offset equal to the block size. Zero,
    // negative and non-finite values fall back to one quarter note, while a tiny positive one such
    // as 0.0002 is raised to 0.001.
    const double v = input[std::clamp<int32_t>(offset, 0, int32_t(blockSize()) - 1)];
    return v > 0.0 && std::isfinite(v) ? std::max(v, kArpMinStepLength) : 1.0;
}

void NodletArpeggiator::append(std::vector<MIDIEvent>& out, const ArpNote& r, int32_t offset)
{
    // A busy block keeps its last places for note-offs.
    if (out.size() >= (r.kind == 0x80 ? kArpOutputRoom : kArpOutputRoom - kArpNoteOffRoom))
        return;
    MIDIEvent e;
    e.status = uint8_t((r.kind & 0xF0) | (r.channel & 0x0F));
    e.data1 = uint8_t(r.note & 0x7F);
    // Velocity runs from 0 to 1 in the engine and is rounded here: 0.5 gives int(63.5 + 0.5) = 64.
    // Anything that rounds to 0 turns a note-on into a note end for the receiver, which is why
    // sendRecord applies the same rounding in its silence test.
    e.data2 = r.kind == 0x80 ? 0 : uint8_t(std::clamp(int(r.velocity * 127.0f + 0.5f), 0, 127));
    e.offset = std::clamp<int32_t>(offset, 0, int32_t(blockSize()) - 1);
    out.push_back(e);
}

void NodletArpeggiator::passOn(std::vector<MIDIEvent>& out, const MIDIEvent& e)
{
    // Passed messages stop at the same limit as note-ons, so they cannot use up the places kept
    // for note-offs.
    if (out.size() < kArpOutputRoom - kArpNoteOffRoom)
        out.push_back(e);
}

void NodletArpeggiator::drain(std::vector<MIDIEvent>& out)
{
    for (size_t n = engine_.queued(); n > 0; --n) {
        const ArpNote r = engine_.pop();
        append(out, r, r.offset);
    }
}

void NodletArpeggiator::process()
{
    applyParameters();
    if (variant_ == Trigger)
        processTrigger();
    else
        processTimed();
}

void NodletArpeggiator::processTimed()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    if (variant_ == Basic)
        engine_.setStepLength(stepLengthAt(0));
    followTempo();
    const int32_t frames = int32_t(blockSize());
    int32_t last = 0;
    for (const MIDIEvent& e : midiInput(0)) {
        // Offsets are forced to rise, so the engine never gets a negative span. Messages at 100
        // and 300 in a block of 512 give spans of 100, 200 and, after the loop, 212, which add up
        // to the block.
        const int32_t offset = std::clamp(e.offset, last, frames);
        // The step length signal is read at the block start and at each message, not at every
        // sample.
        if (variant_ == Basic)
            engine_.setStepLength(stepLengthAt(offset));
        if (offset != last) {
            engine_.advance(offset - last, last);
            last = offset;
        }
        // Steps that fell before this message go out ahead of it, which keeps the output in time
        // order.
        drain(out);
        const uint8_t kind = e.kind();
        if (kind == 0xB0) {
            // Whatever the reset queues is drained before the controller message itself is passed
            // on.
            if (isAllNotesOff(e))
                engine_.reset();
            drain(out);
            passOn(out, e);
        } else if (kind == 0x90 && e.data2 > 0) {
            if (!engine_.disabled())
                engine_.noteOn(e.data1 & 0x7F, e.channel(), float(e.data2 & 0x7F) * 0.007874016f);
        } else if (kind == 0x80 || kind == 0x90) {
            // A note-on with velocity 0 also lands here, since it counts as a note-off.
            if (!engine_.disabled())
                engine_.noteOff(e.data1 & 0x7F, e.offset, e.channel());
            drain(out);
        } else {
            passOn(out, e);
        }
    }
    engine_.advance(frames - last, last);
    drain(out);
}

// Sends one record at the given offset in place of the record's own. lastNote_ then holds the note
// just sent, or -1 after a silent record. With noteOffOutput_ set, a silent record steps the
// engine once more at the same offset, so one trigger can end a note and start the next. That
// extra step is not repeated if it yields another note-off.
void NodletArpeggiator::sendRecord(std::vector<MIDIEvent>& out, int32_t at)
{
    if (engine_.queued() == 0)
        return;
    const ArpNote r = engine_.pop();
    append(out, r, at);
    const bool silent = r.kind == 0x80 || r.velocity * 127.0f + 0.5f < 1.0f;
    lastNote_ = silent ? -1 : r.note;
    if (noteOffOutput_ && silent) {
        engine_.triggerStep(at);
        if (engine_.queued() > 0) {
            const ArpNote next = engine_.pop();
            append(out, next, at);
            lastNote_ = next.kind == 0x80 ? -1 : next.note;
        }
    }
}

void NodletArpeggiator::trigger(std::vector<MIDIEvent>& out, int32_t at)
{
    engine_.triggerStep(at);
    // The count is taken before the loop, but sendRecord may pop two records in one call. Its test
    // for an empty queue covers the passes left over.
    for (size_t n = engine_.queued(); n > 0; --n)
        sendRecord(out, at);
}

void NodletArpeggiator::processTrigger()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    const Sample* triggers = in(StepInput);
    const int32_t frames = int32_t(blockSize());
    int32_t from = 0;
    // Handles the samples from "from" up to but not including "to", so a message comes before a
    // trigger on the same sample: a note-on at 100 is already held when the trigger at 100 steps.
    // The max stops a message with an earlier offset from making triggers fire twice.
    auto triggersUpTo = [&](int32_t to) {
        if (triggers)
            for (int32_t i = from; i < to; ++i)
                if (triggers[i] == Sample(1.0))
                    trigger(out, i);
        from = std::max(from, to);
    };
    for (const MIDIEvent& e : midiInput(0)) {
        const int32_t offset = std::clamp(e.offset, 0, frames - 1);
        triggersUpTo(offset);
        const uint8_t kind = e.kind();
        if (kind == 0xB0) {
            const bool allOff = isAllNotesOff(e);
            if (allOff)
                engine_.reset();
            passOn(out, e);
            // This path empties the engine's queue nowhere but in trigger. Without this call, what
            // the reset queued would wait for the next trigger.
            if (allOff)
                trigger(out, offset);
        } else if (kind == 0x90 && e.data2 > 0) {
            if (!engine_.disabled())
                engine_.noteOn(e.data1 & 0x7F, e.channel(), float(e.data2 & 0x7F) * 0.007874016f);
        } else if (kind == 0x80 || kind == 0x90) {
            if (engine_.disabled())
                continue;
            const int note = e.data1 & 0x7F;
            engine_.noteOff(note, offset, e.channel());
            const int range = engine_.octaveRange();
            // lastNote_ includes the octave shift, and range counts the octaves added: with range
            // 2, releasing note 60 matches a sounding 60, 72 or 84.
            const bool sounding = lastNote_ == note || (range >= 1 && lastNote_ == note + 12) ||
                                  (range >= 2 && lastNote_ == note + 24);
            if (noteOffInput_ && sounding)
                trigger(out, offset);
        } else {
            passOn(out, e);
        }
    }
    // Runs the triggers after the last message, or those of the whole block when there was no
    // input.
    triggersUpTo(frames);
}

} // namespace tarvik
