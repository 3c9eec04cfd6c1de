#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "modules/midi/transposers/HeldNoteTable.h"

#include <cstdint>

namespace tarvik {

// "Velocity Scaler": note-on velocities are scaled into "Lowest Velocity"
// .. "Highest Velocity" (either order) and then by "Master Attenuation"; a
// note-on whose velocity becomes 0 is not sent, and neither is its note-off.
// Release velocities and other messages pass unchanged. Notes are known by
// channel, note number and cents offset; a note-on dropped while the same
// note sounds leaves that note's note-off to end it.
//
// Threads: parameters are read through param() at the block start; the
// table of dropped notes belongs to the processing thread.
class MIDIVelocityScaler : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiVelocityScaler";
    enum Param { LowestVelocity, HighestVelocity, MasterAttenuation };

    MIDIVelocityScaler();
    void process() override;

private:
    HeldNoteTable sounding_;
    HeldNoteTable dropped_;
};

// The amounts of one note transposition.
struct NoteShift {
    int32_t notes = 0;       // -127..127
    float cents = 0.0f;      // -50..50
    int32_t velocity = 0;    // -127..127
    bool wrapNotes = true;
    bool wrapVelocity = false;
};

// What both note transposers share: every note-on is moved by the amounts of
// its moment and remembered (per channel, note and cents offset) with what
// was sent, so that its note-off ends the note that sounds even when the
// amounts changed meanwhile; a note-on whose note leaves 0..127 is dropped
// together with its note-off. A repeated note-on of a note still sounding
// strikes the note it sounds on again, and a note-on that finds the table
// of sounding notes full is not sent. Messages above 0x9F pass unchanged.
//
// Threads: the tables belong to the processing thread.
class NoteTransposerBase : public DeclaredNodlet {
public:
    // The note rule: cents move by the detune (carrying into the note past
    // +-50), the note by the transpose (wrapping once if asked); false when
    // the note does not fit 0..127.
    static bool shiftNote(int note, float cents, const NoteShift& shift, uint8_t& outNote, float& outCents);
    // The velocity rule for a note-on velocity 1..127.
    static uint8_t shiftVelocity(int velocity, const NoteShift& shift);

    int soundingNotes() const { return sounding_.size(); }

protected:
    // Handles one event with the shift of its moment; appends what leaves.
    void transpose(const MIDIEvent& e, const NoteShift& shift, std::vector<MIDIEvent>& out);

private:
    HeldNoteTable sounding_;
    HeldNoteTable dropped_;
};

// "Note Transposer": the amounts come from the parameters.
class MIDITranspose : public NoteTransposerBase {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDITranspose";
    enum Param { NoteTranspose, NoteDetune, NoteWrap, VelocityTranspose, VelocityWrap };

    MIDITranspose();
    void process() override;
};

// "Note Transposer" of the building blocks: the amounts are read for each
// event from the three sample inputs at its own position.
class BasicMIDINoteTranspose : public NoteTransposerBase {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicMIDINoteTranspose";
    enum Pin { NotesIn, DetuneIn, VelocityIn };
    enum Param { NoteWrap, VelocityWrap };

    BasicMIDINoteTranspose();
    void process() override;
};

} // namespace tarvik
