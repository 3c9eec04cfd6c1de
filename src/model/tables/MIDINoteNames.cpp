/*
 * Builds the note names at compile time into fixed slots and hands out pointers into that one
 * table, which stay valid for the whole program.
 */
#include "model/tables/MIDINoteNames.h"

namespace tarvik {

namespace {

struct NameTable {
    char names[MIDINoteNames::kNotes][MIDINoteNames::kNameSize];
};

// Built by the compiler, so the table exists before any module is made.
constexpr NameTable makeTable()
{
    constexpr const char* classes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    NameTable table{};
    for (int note = 0; note < MIDINoteNames::kNotes; ++note) {
        char* name = table.names[note];
        int at = 0;
        for (const char* c = classes[note % 12]; *c; ++c)
            name[at++] = *c;
        const int octave = note / 12;
        // Only notes 120 to 127 need two octave digits. Note 61 gives C#5 and note 120 gives C10;
        // the longest names, such as C#10, take five bytes with their zero.
        if (octave >= 10)
            name[at++] = char('0' + octave / 10);
        name[at++] = char('0' + octave % 10);
        name[at] = '\0';
    }
    return table;
}

constexpr NameTable kTable = makeTable();

} // namespace

const char* MIDINoteNames::name(uint8_t note)
{
    return kTable.names[note & 0x7F];
}

const char (&MIDINoteNames::table())[MIDINoteNames::kNotes][MIDINoteNames::kNameSize]
{
    return kTable.names;
}

} // namespace tarvik
