#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "modules/midi/utilities/SoundingState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "MIDI Splitter": one MIDI stream over 16 outputs by "Split By":
// - Channel: each channel message to the output of its channel; system
//   messages (clock, start, stop ...) to every output.
// - Program Change: a program change 0..15 selects the output for what
//   follows, closing the notes (and sustain pedals) left on the old one;
//   programs 16..127 pass like any message.
// - Note: each new note takes the lowest free output, rewritten to that
//   output's channel, and its note-off follows it there; a 17th note and
//   its note-off are dropped; other channel messages go to every output on
//   that output's channel; system messages are dropped.
// A start ends the notes the note mode left sounding (note-offs at offset 0
// of the first block, before that block's own input).
//
// Threads: parameterChanged on the thread that sets a parameter (it leaves
// requests that process honours at its next block); initialize and start
// while no block runs; process on the processing thread, which owns every
// list and map.
class MIDISplitter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiSplitter";
    enum Param { SplitBy, CloseNotes, CloseSustain };
    enum Mode { ByChannel, ByProgram, ByNote };
    static constexpr int kOutputs = 16;

    MIDISplitter();

    void initialize() override;
    void start() override;
    void process() override;

private:
    void takeRequests();
    void byProgram(const MIDIEvent& e);
    void byNote(const MIDIEvent& e);

    std::atomic<int32_t> mode_{ByChannel};
    std::atomic<bool> forgetHeld_{false};
    std::atomic<bool> clearSustain_{false};

    // Owned by the processing thread (start and initialize while stopped).
    int32_t current_ = 0;
    SoundingState sounding_;
    std::array<bool, kOutputs> busy_{};
    std::array<int16_t, 128> outputOfNote_{};  // -1: not sounding
    std::array<int16_t, kOutputs> noteOfOutput_{};  // -1: none
    bool firstBlock_ = false;
    std::vector<MIDIEvent> pending_;
};

} // namespace tarvik
