/*
 * Routes MIDI events to a filtered or a rejected output by message kind, channel, note, controller
 * or velocity. The channel, note and controller filters only declare switches and leave the
 * routing to MIDIRoutingFilter::process(); the others have loops of their own, which read the
 * parameters, choose an output and push the event unchanged. Only the velocity filter keeps state
 * between blocks: a route per channel and note, written by a note-on, used up by the next note-off
 * and cleared by initialize().
 */
#include "modules/midi/filters/SwitchFilters.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace tarvik {

namespace switch_filters {

const char* const kFiltered = "Filtered Output";
const char* const kRejected = "Rejected Output";

// Switch ids of 0xF0..0xFF (-1: no switch).
constexpr std::array<int8_t, 16> kSystemSwitch = {-1, 0, 1, 2, 10, 11, 3, -1, 4, 12, 5, 6, 7, 13, 8, 9};

} // namespace switch_filters

// The range 0x80 to 0xEF spans the seven channel message kinds, so one switch decides notes,
// controllers and the rest alike.
MIDIChannelFilter::MIDIChannelFilter() : MIDIRoutingFilter(kTypeId, "Channel Filter", 0x80, 0xEF, Key::Channel, kChannels)
{
    for (int c = 0; c < kChannels; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "%s %d", "Channel", c + 1);
        boolParam(c, name).value(1).control(Control::Checkbox);
    }
}

MIDIMessageFilter::MIDIMessageFilter()
{
    declare(kTypeId, "Message Filter");
    pins(SignalMIDI, {""}, {switch_filters::kFiltered, switch_filters::kRejected});
    // The order has to match the Param enum, because the index is used as the parameter id.
    const char* const names[] = {"Note On",         "Note Off",   "Poly Key Pressure", "CCs",
                                 "Program Changes", "Channel Pressure", "Pitch Bend", "Misc Sysex"};
    for (int k = 0; k <= MiscSysex; ++k)
        boolParam(k, names[k]).value(1).control(Control::Checkbox);
}

void MIDIMessageFilter::process()
{
    auto& filtered = midiOutput(0);
    auto& rejected = midiOutput(1);
    for (const MIDIEvent& e : midiInput(0)) {
        // Without this test a status such as 0x40 would give kind -4, which is no parameter id.
        if (e.status < 0x80)
            continue;
        int kind = (e.status >> 4) - 8;  // 0x8n -> 0, 0xAn -> 2 ... 0xFn -> 7
        // Note On is id 0 and Note Off id 1, the reverse of the status order, so these two are
        // swapped; from 0xA0 up the computed kind already is the id. Status 0x93 with a data 2 of
        // 0 gives NoteOff, and 0xB2 gives 3, CCs.
        if (kind == 0 || (kind == 1 && (e.data2 & 0x7F) == 0))
            kind = NoteOff;
        else if (kind == 1)
            kind = NoteOn;
        (param(kind).flag() ? filtered : rejected).push_back(e);
    }
}

MIDIMiscSysexFilter::MIDIMiscSysexFilter()
{
    declare(kTypeId, "Misc Sysex Filter");
    pins(SignalMIDI, {""}, {switch_filters::kFiltered, switch_filters::kRejected});
    const char* const names[kSwitches] = {"MTC Quarter Frame", "Song Position", "Song Select", "Tune Request",
                                          "Clock", "Start", "Continue", "Stop", "Active Sensing", "Reset",
                                          "0xF4", "0xF5", "0xF9", "0xFD"};
    for (int k = 0; k < kSwitches; ++k)
        boolParam(k, names[k]).value(1).control(Control::Checkbox);
}

int MIDIMiscSysexFilter::switchOf(uint8_t status)
{
    // 0xF8 has low nibble 8, and entry 8 holds 4, the Clock switch; 0xF0 gives -1.
    return status >= 0xF0 ? switch_filters::kSystemSwitch[status & 0x0F] : -1;
}

void MIDIMiscSysexFilter::process()
{
    auto& filtered = midiOutput(0);
    auto& rejected = midiOutput(1);
    for (const MIDIEvent& e : midiInput(0)) {
        const int k = switchOf(e.status);
        (k >= 0 && param(k).flag() ? filtered : rejected).push_back(e);
    }
}

MIDINoteFilter::MIDINoteFilter() : MIDIRoutingFilter(kTypeId, "Note Filter", 0x80, 0x9F, Key::Data1, 128)
{
    for (int k = 0; k < 128; ++k)
        boolParam(k, midi_table::noteLabel(k)).control(Control::Checkbox);
    boolParam(kOthersToRejected, "Send non-Note messages to rejected output").control(Control::Checkbox);
}

MIDICCFilter::MIDICCFilter() : MIDIRoutingFilter(kTypeId, "CC Filter", 0xB0, Key::Data1, 128)
{
    for (int k = 0; k < 128; ++k)
        boolParam(k, midi_table::controllerLabel(k)).control(Control::Checkbox);
    boolParam(kOthersToRejected, "Send non-CC messages to rejected output").control(Control::Checkbox);
}

MIDINoteFilterRange::MIDINoteFilterRange()
{
    declare(kTypeId, "Note Filter (Range)");
    pins(SignalMIDI, {""}, {switch_filters::kFiltered, switch_filters::kRejected});
    const std::vector<std::string> notes = midi_table::noteLabels();
    const char* const names[] = {"Min Note", "Max Note"};
    for (int id : {MinNote, MaxNote})
        intParam(id, names[id])
            .range(0, 127)
            .value(id == MinNote ? 0 : 127)
            .choices(notes)
            .control(Control::Choice)
            .property("useCachedChoice", "1")
            .property("cachedChoiceName", "MIDINotes");
    boolParam(OthersToRejected, "Send non-Note messages to rejected output").control(Control::Checkbox);
}

void MIDINoteFilterRange::process()
{
    if (midiInput(0).empty())
        return;
    const int a = param(MinNote).integer();
    const int b = param(MaxNote).integer();
    const int low = std::min(a, b), high = std::max(a, b);
    const bool othersRejected = param(OthersToRejected).flag();
    for (const MIDIEvent& e : midiInput(0)) {
        bool pass = !othersRejected;
        if (e.status >= 0x80 && e.status <= 0x9F) {
            const int note = e.data1 & 0x7F;
            pass = note >= low && note <= high;
        }
        midiOutput(pass ? 0 : 1).push_back(e);
    }
}

// The base supplies the pins and the two value parameters; its process() is overridden below, so
// the status range and byte number given here do not drive the routing.
MIDINoteVelocityFilter::MIDINoteVelocityFilter() : MIDIRangeFilter(kTypeId, "Note Velocity Filter", 0x80, 0x9F, 2) {}

void MIDINoteVelocityFilter::initialize()
{
    routes_.fill(Untracked);
}

void MIDINoteVelocityFilter::process()
{
    const int a = param(MinValue).integer();
    const int b = param(MaxValue).integer();
    const int low = std::min(a, b), high = std::max(a, b);
    for (const MIDIEvent& e : midiInput(0)) {
        if (e.status < 0x80 || e.status > 0x9F) {
            midiOutput(1).push_back(e);
            continue;
        }
        const int velocity = e.data2 & 0x7F;
        bool pass = velocity >= low && velocity <= high;
        // Channel index 2 with note 60 uses slot 2 * 128 + 60 = 316; the highest, 15 * 128 + 127 =
        // 2047, is the last in the table.
        Route& route = routes_[size_t(e.channel()) * 128 + (e.data1 & 0x7F)];
        // A repeated note-on overwrites the route, so the note-off follows the latest one.
        if (e.kind() == 0x90 && velocity != 0) {
            route = pass ? ToFiltered : ToRejected;
        } else if (route != Untracked) {
            // The stored route overrides the velocity test: with limits 64 and 127, a note-on of
            // 100 goes to the filtered output and its release with velocity 0 follows it. Clearing
            // the slot makes a second note-off count by its own velocity.
            pass = route == ToFiltered;
            route = Untracked;
        }
        midiOutput(pass ? 0 : 1).push_back(e);
    }
}

} // namespace tarvik
