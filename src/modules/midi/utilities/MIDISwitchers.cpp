#include "modules/midi/utilities/MIDISwitchers.h"

#include "model/events/EventOverflow.h"
#include "modules/common/SwitcherSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {
constexpr uint8_t kSwitcherControlMark = 2;
// A route per note number and channel; notes past it (other cents
// offsets) are not remembered and end on the active output.
constexpr size_t kSwitcherRoutesReserved = 128;
// Both inputs full, as the engine delivers them.
constexpr size_t kSwitcherMergeReserved = 2 * kEventListCapacity;

std::vector<std::string> switcherTexts(const char* format, const char* word, int32_t n)
{
    std::vector<std::string> texts;
    char text[96];
    for (int32_t k = 1; k <= n; ++k) {
        std::snprintf(text, sizeof text, format, word, k);
        texts.emplace_back(text);
    }
    return texts;
}

} // namespace

MIDISwitcherBase::MIDISwitcherBase(int32_t outputs, bool twoPorts, const char* typeId, const char* name)
    : outputs_(std::clamp(outputs, 1, 128)), twoPorts_(twoPorts)
{
    declare(typeId, name);
    if (twoPorts_)
        pins(SignalMIDI, std::vector<std::string>{"MIDI to send to output", "MIDI to control switcher"},
             std::vector<std::string>(size_t(outputs_)));
    else
        pins(SignalMIDI, 1, uint32_t(outputs_));
    param(ActiveOutput, "Active Output")
        .choices(switcherTexts("%s%d", "Output ", outputs_))
        .range(0, outputs_ - 1)
        .step(1)
        .decimals(0)
        .control(Control::Choice);
    const std::vector<std::string> modes = switcherTexts("%s %d", "Processing Mode Output", outputs_);
    for (int32_t k = 1; k <= outputs_; ++k)
        param(k, modes[size_t(k - 1)]).range(0, 2).step(1).decimals(0).control(Control::None);
    boolParam(closeNotesId(), "Close Notes on Output Change").value(1);
    if (twoPorts_)
        boolParam(keepTrackId(), "Keep Track of Notes by Output, No Automatic Closing");
    boolParam(closeSustainId(), "Close Sustain Pedal on Output Change");
    merged_.reserve(kSwitcherMergeReserved);
    for (auto& r : routes_)
        r.reserve(kSwitcherRoutesReserved);
}

void MIDISwitcherBase::select(int32_t output)
{
    selected_.store(std::clamp(output, 0, outputs_ - 1), std::memory_order_relaxed);
    switchPending_.store(true, std::memory_order_release);
}

void MIDISwitcherBase::publish()
{
    publishSwitcherSelection(*this, outputs_, getActiveOutput());
}

void MIDISwitcherBase::queuePublish()
{
    queueModuleCommand(*this, kPublish);
}

bool MIDISwitcherBase::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kPublish, [this] { publish(); });
}

void MIDISwitcherBase::setFlag(int32_t id, bool on)
{
    if (Parameter* p = getParameter(id)) {
        setParameterBool(p, on);
        fireParameterUpdate(p, true);
    }
}

// The selection and the per-output modes are one choice seen from both
// sides, and the two closing switches exclude each other.
void MIDISwitcherBase::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (changed(id, ActiveOutput)) {
        select(param(ActiveOutput).integer());
        publish();
        if (!param(closeSustainId()).flag())
            clearSustain_.store(true, std::memory_order_release);
        if (twoPorts_ && !param(keepTrackId()).flag())
            clearRoutes_.store(true, std::memory_order_release);
        return;
    }
    if (id >= 1 && id <= outputs_) {
        // Any other value is put back to what the selection says, as
        // reading a patch does, so a saved mode always reads back the same.
        if (param(id).integer() == 0)
            select(id - 1);
        publish();
        return;
    }
    if (id == closeSustainId()) {
        if (!param(id).flag())
            clearSustain_.store(true, std::memory_order_release);
    } else if (twoPorts_ && id == closeNotesId()) {
        if (param(id).flag() && param(keepTrackId()).flag())
            setFlag(keepTrackId(), false);
    } else if (twoPorts_ && id == keepTrackId()) {
        if (param(id).flag()) {
            if (param(closeNotesId()).flag())
                setFlag(closeNotesId(), false);
        } else {
            clearRoutes_.store(true, std::memory_order_release);
        }
    }
}

void MIDISwitcherBase::takeRequests()
{
    if (clearSustain_.exchange(false, std::memory_order_acquire))
        sounding_.forgetPedals();
    if (clearRoutes_.exchange(false, std::memory_order_acquire))
        forgetRoutes();
    if (switchPending_.exchange(false, std::memory_order_acquire))
        active_ = selected_.load(std::memory_order_relaxed);
}

void MIDISwitcherBase::forgetRoutes()
{
    for (auto& r : routes_)
        r.clear();
}

// Ends what sounds on output: the held notes (after all-notes-off and
// all-sound-off when a program change switches) and the pedals seen down.
void MIDISwitcherBase::closeOn(int32_t output, int32_t offset, const MIDIEvent* cause)
{
    sounding_.close(midiOutput(output), offset, param(closeNotesId()).flag(), param(closeSustainId()).flag(), cause,
                    !twoPorts_);
}

void MIDISwitcherBase::switchByProgram(const MIDIEvent& e, int32_t output)
{
    closeOn(active_, e.offset, &e);
    active_ = output;
    selected_.store(output, std::memory_order_relaxed);
    queuePublish();
}

bool MIDISwitcherBase::routeBefore(const Route& a, uint8_t note, float cents)
{
    if (a.note != note)
        return a.note < note;
    if (std::isnan(a.cents))
        return false;
    return std::isnan(cents) || a.cents < cents;
}

// The output of a note message with keep-track on: a note-on takes the
// active output and is remembered (a note already routed keeps its output,
// so that its single note-off ends it there); a note-off takes its note-on's
// output and forgets it.
int32_t MIDISwitcherBase::routeNote(const MIDIEvent& e)
{
    const uint8_t kind = e.status & 0xF0;
    if (kind != 0x80 && kind != 0x90)
        return active_;
    auto& routes = routes_[e.status & 0x0F];
    const uint8_t note = e.data1 & 0x7F;
    auto at = std::lower_bound(routes.begin(), routes.end(), 0,
                               [&](const Route& r, int) { return routeBefore(r, note, e.cents); });
    const bool found = at != routes.end() && at->note == note
                       && (at->cents == e.cents || (std::isnan(at->cents) && std::isnan(e.cents)));
    if (kind == 0x90 && (e.data2 & 0x7F) != 0) {
        if (found)
            return at->output;
        if (routes.size() < routes.capacity())
            routes.insert(at, Route{note, e.cents, active_});
        return active_;
    }
    if (!found)
        return active_;
    const int32_t output = at->output;
    routes.erase(at);
    return output;
}

void MIDISwitcherBase::route(const MIDIEvent& e)
{
    const bool keepTrack = twoPorts_ && param(keepTrackId()).flag();
    const int32_t output = keepTrack ? routeNote(e) : active_;
    if (pushBounded(midiOutput(output), e))
        sounding_.pass(e, param(closeSustainId()).flag());
}

void MIDISwitcherBase::process()
{
    takeRequests();
    if (active_ != previous_)
        closeOn(previous_, 0, nullptr);

    // After skipped blocks (muted, bypassed) the parameters may have been
    // overwritten elsewhere: say again which output is active.
    if (lastStamp_ != 0 && lastStamp_ + blockSize() < getCurrentStamp())
        queuePublish();
    lastStamp_ = getCurrentStamp();

    if (!twoPorts_) {
        for (const MIDIEvent& e : midiInput(0)) {
            if ((e.status & 0xF0) == 0xC0)
                switchByProgram(e, e.data1 & 0x0F);
            else
                route(e);
        }
    } else {
        // Both inputs arrive sorted by offset: merging keeps the music first
        // at equal offsets and allocates nothing.
        merged_.clear();
        const auto& music = midiInput(MIDISwitcher2::Music);
        size_t m = 0;
        for (const MIDIEvent& e : midiInput(MIDISwitcher2::Control)) {
            if ((e.status & 0xF0) != 0xC0)
                continue;
            for (; m < music.size() && music[m].offset <= e.offset; ++m)
                pushBounded(merged_, music[m]);
            MIDIEvent control = e;
            control.data3 = kSwitcherControlMark;
            pushBounded(merged_, control);
        }
        appendBounded(merged_, music.data() + m, music.size() - m);
        for (const MIDIEvent& e : merged_) {
            if ((e.status & 0xF0) == 0xC0 && e.data3 == kSwitcherControlMark)
                switchByProgram(e, (e.data1 & 0x7F) % outputs_);
            else
                route(e);
        }
    }
    previous_ = active_;
}

MIDISwitcher::MIDISwitcher() : MIDISwitcherBase(16, false, kTypeId, "MIDI Switcher") {}

std::string MIDISwitcher2::typeFor(uint32_t outputs)
{
    if (outputs == 16)
        return kTypeIds[0].typeId;
    char text[64];
    std::snprintf(text, sizeof text, "com.tarvik.MIDISwitcher2_%u", outputs);
    return text;
}

MIDISwitcher2::MIDISwitcher2(uint32_t outputs)
    : MIDISwitcherBase(int32_t(std::clamp<uint32_t>(outputs, 1, 128)), true, typeFor(outputs).c_str(),
                       "MIDI Switcher 2 ports")
{
}

} // namespace tarvik
