#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Multi Message Remapper": one choice per message kind says what that kind
// becomes: itself, another kind, one of its data bytes moved into another
// kind, or its two data bytes swapped. A message that becomes a note sounds
// as a release of that note just before the note-on. System messages are
// dropped.
//
// Threads: parameterChanged on the thread that changed a choice; process on
// the processing thread, which alone owns the remembered program notes.
class MIDIMessageRemapper : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIMessageRemapper";
    enum Param { NoteMode, CCMode, AftertouchMode, ProgramMode, PitchbendMode, PressureMode };

    MIDIMessageRemapper();
    void process() override;

private:
    void fromVoice(const MIDIEvent& e, int mode, uint8_t kind, std::vector<MIDIEvent>& out);
    void fromProgram(const MIDIEvent& e, int mode, std::vector<MIDIEvent>& out);

    // The program number each channel last turned into a note, -1: none.
    std::array<int32_t, 16> lastProgramNote_;
};

// "Message To Pitchbend": one 7-bit field of one message kind ("Source")
// becomes a pitch bend whose value the entry of that field's value holds
// ("Value for n", -8192..8191). Everything else is dropped.
class MIDIMessageRemapperToPitchbend : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIMessageRemapperToPitchbend";
    enum Param { Source };
    enum SourceKind { NoteNumber, NoteVelocity, CCNumber, CCValue, AftertouchNumber, AftertouchValue, Program, Pressure };

    MIDIMessageRemapperToPitchbend();
    void process() override;
};

} // namespace tarvik
