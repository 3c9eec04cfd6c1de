/*
 * Lists the routing matrices offered in the palette. Each row ties a class to its display name,
 * its category and the arguments it is built with, so one class serves several sizes. The caller
 * gets a view of the table, not a copy.
 */
#include "model/registry/TypeRow.h"
#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"

#include <span>

namespace tarvik {

// The audio and MIDI routing matrices: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> matrixTypes()
{
    // In the typeRowFor rows the number is the grid size and a trailing true selects the stereo
    // form; both have to agree with the id and the name beside them. Tabs end the category levels,
    // so "Routing\tAudio Matrices\t" is two levels deep.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<AudioMatrix>("Audio Matrix", "Routing\tAudio Matrices\t"),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2S_8", "Audio Matrix Stereo (08)", "Routing\tAudio Matrices\t", 8, true),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2_16", "Audio Matrix (16)", "Routing\tAudio Matrices\t", 16),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2S_16", "Audio Matrix Stereo (16)", "Routing\tAudio Matrices\t", 16, true),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2_32", "Audio Matrix (32)", "Routing\tAudio Matrices\t", 32),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2S_32", "Audio Matrix Stereo (32)", "Routing\tAudio Matrices\t", 32, true),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2_64", "Audio Matrix (64)", "Routing\tAudio Matrices\t", 64),
        typeRowFor<AudioMatrix2>("com.tarvik.AudioMatrix2S_64", "Audio Matrix Stereo (64)", "Routing\tAudio Matrices\t", 64, true),
        typeRow<MIDIMatrix>("MIDI Matrix", "Routing\tMIDI Matrices\t"),
        typeRowFor<MIDIMatrix2>("com.tarvik.MIDIMatrix2_16", "MIDI Matrix (16)", "Routing\tMIDI Matrices\t", 16),
        typeRowFor<MIDIMatrix2>("com.tarvik.MIDIMatrix2_32", "MIDI Matrix (32)", "Routing\tMIDI Matrices\t", 32),
        typeRowFor<MIDIMatrix2>("com.tarvik.MIDIMatrix2_64", "MIDI Matrix (64)", "Routing\tMIDI Matrices\t", 64),
    };
    // The span stays valid after the return because the table is static.
    return kRows;
}

} // namespace tarvik
