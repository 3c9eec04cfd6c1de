#pragma once
#include "modules/midi/filters/MIDITableFamily.h"

#include <array>
#include <cstdint>

namespace tarvik {

// The switch filters: each message leaves, unchanged, by "Filtered Output"
// when the switch that decides it is on, else by "Rejected Output".
//
// Threads: switches change on any thread; process() reads them through
// param() (relaxed), so a change takes effect from the next event.

// "Channel Filter": one switch per channel ("Channel 1" .. "Channel 16", all
// on at first) decides every channel message. System messages (0xF0-0xFF)
// carry no channel and always pass.
class MIDIChannelFilter : public MIDIRoutingFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiChannelFilter";
    static constexpr int kChannels = 16;
    MIDIChannelFilter();
};

// "Message Filter": one switch per message kind (all on at first). A
// note-on of velocity 0 counts as a note-off; a status byte below 0x80 is no
// message and leaves by neither output.
class MIDIMessageFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIMessageFilter";
    enum Param { NoteOn, NoteOff, PolyKeyPressure, CCs, ProgramChanges, ChannelPressure, PitchBend, MiscSysex };
    MIDIMessageFilter();
    void process() override;
};

// "Misc Sysex Filter": one switch per system common or real-time status
// byte (all on at first); every other message (channel messages, 0xF0,
// 0xF7) leaves by "Rejected Output".
class MIDIMiscSysexFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIMiscSysexFilter";
    static constexpr int kSwitches = 14;
    MIDIMiscSysexFilter();
    void process() override;
    // The switch id of a status byte, -1 for none.
    static int switchOf(uint8_t status);
};

// "Note Filter": note-ons and note-offs by one switch per note number (all
// off at first); other messages pass unless "Send non-Note messages to
// rejected output" is on.
class MIDINoteFilter : public MIDIRoutingFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiNoteFilter";
    static constexpr int kOthersToRejected = 128;
    MIDINoteFilter();
};

// "CC Filter": control changes by one switch per controller number (all off
// at first); other messages pass unless switch 128 is on.
class MIDICCFilter : public MIDIRoutingFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCFilter";
    static constexpr int kOthersToRejected = 128;
    MIDICCFilter();
};

// "Note Filter (Range)": note-ons and note-offs whose number lies between
// "Min Note" and "Max Note" (either order, inclusive) pass; other messages
// as in the note filter.
class MIDINoteFilterRange : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteFilterRange";
    enum Param { MinNote, MaxNote, OthersToRejected };
    MIDINoteFilterRange();
    void process() override;
};

// "Note Velocity Filter": note-ons whose velocity byte lies between "Min
// Value" and "Max Value" (either order, inclusive) pass; a note-off leaves
// by the output its note-on took (same channel and number), so no note is
// left sounding on either output; a note-off without a known note-on is
// tested on its own velocity byte. Everything else is rejected.
//
// Threads: the note table belongs to process(); initialize clears it while
// no block runs.
class MIDINoteVelocityFilter : public MIDIRangeFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteVelocityFilter";
    MIDINoteVelocityFilter();
    void initialize() override;
    void process() override;

private:
    enum Route : uint8_t { Untracked, ToFiltered, ToRejected };
    std::array<Route, 16 * 128> routes_{};
};

} // namespace tarvik
