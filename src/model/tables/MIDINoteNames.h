#pragma once
#include <cstdint>

namespace tarvik {

// The names of the 128 MIDI notes that MIDI modules and windows show in
// connector names and choices, ready without the application (the one copy:
// SharedTables::noteNames is this table): the pitch class ("C", "C#", ... "B") of note n mod 12 and the
// octave n / 12, so note 0 is "C0", note 60 "C5" and note 127 "G10".
//
// The table is constant from program start; any thread may read it.
class MIDINoteNames {
public:
    static constexpr int kNotes = 128;
    // Longest name plus its terminating zero.
    static constexpr int kNameSize = 8;

    // The name of note & 0x7F.
    static const char* name(uint8_t note);
    // All names, each in a zero-filled slot, indexed by note.
    static const char (&table())[kNotes][kNameSize];
};

} // namespace tarvik
