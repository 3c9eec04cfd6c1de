#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "modules/midi/remappers/MultiRemappers.h"
#include "modules/midi/transposers/HeldNoteTable.h"

#include <array>
#include <cstdint>

namespace tarvik {

// "Note Shuffler": every note gets a random note between "Lowest Note" and
// "Highest Note" (either order), drawn from the real-time random source when
// its note-on arrives; its note-off goes to the same note. Notes are known by
// channel, note number and cents offset, so equal notes on two channels each
// end their own target; a note-on of a note still sounding strikes its
// target again, and a note-off of a note that does not sound (nothing sent
// for it) is dropped, as is a note-on that finds the table of sounding notes
// full. Other messages pass unchanged.
//
// Threads: the range is read through param() in process(); the targets
// belong to the processing thread.
class MIDINoteShuffler : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiNoteShuffler";
    enum Param { LowestNote, HighestNote };

    MIDINoteShuffler();
    void process() override;

private:
    // The target of each sounding note.
    HeldNoteTable targets_;
};

// "Note Off To Note On" (0): every note-off leaves as a note-on of the same
// note, velocity 0 becoming 1, and a note-on of velocity 0 gets velocity 1.
// "Note On To Note Off" (1): every note-on with a velocity leaves as a
// note-off with that velocity. Everything else passes unchanged. No window,
// no presets, no randomize.
class MIDINoteOffToNoteOn : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.MIDINoteOffToNoteOn"},
                                                      {1, "com.tarvik.MIDINoteOnToNoteOff"}};

    explicit MIDINoteOffToNoteOn(int32_t onToOff = 0);
    void process() override;

private:
    bool onToOff_;
};

// "Note Velocity Remapper" (0): note-on velocities go through a 128-entry
// curve ("Velocity %3d", the identity by default; an entry of 0 acts as 1,
// so a note-on never becomes a note-off). "Note Off Velocity Remapper" (1):
// the release velocities of note-offs (0x8n) go through it. Note-ons of
// velocity 0 are never changed.
class MIDINoteVelocityRemapper : public TableRemapper {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.MIDINoteVelocityRemapper"},
                                                      {1, "com.tarvik.MIDINoteOffVelocityRemapper"}};

    explicit MIDINoteVelocityRemapper(int32_t releases = 0);
    void process() override;

private:
    bool releases_;
};

} // namespace tarvik
