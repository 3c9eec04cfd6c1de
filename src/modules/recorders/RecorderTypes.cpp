/*
 * Lists the recorder and player modules as rows of one compile-time table, and hands out a
 * read-only view of it. Each row comes from one of two templates: typeRowFor takes an explicit
 * type id, a palette name, a category path and one constructor argument, so that a single class
 * can appear many times, while typeRow takes just a name and a path for a class that appears once.
 * Whoever holds the span can walk the rows without copying or freeing them. The function keeps no
 * other state and needs no call before it.
 */
#include "model/registry/TypeRow.h"
#include "modules/recorders/AudioBuffer.h"
#include "modules/recorders/AudioFileOutput.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "modules/recorders/MIDIFileRecorder.h"

#include <span>

namespace tarvik {

// The audio file recorders, the audio buffer and the MIDI file player and recorder: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> recorderTypes()
{
    // In the typeRowFor rows the number that ends the id equals the constructor argument:
    // AudioFileOutput_36 is built with 36. Keep the two in step when adding a row, and give it an
    // id no other row uses. Recorder names below 10 carry a leading space, which sorts before
    // digits in ASCII, so a plain text sort puts " 9 channels" ahead of "10 channels". Each tab
    // ends one part of the category path. The channel counts run from 1 to 32 without a gap, then
    // 36, 40, 44, 48, 49 and 64.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<MIDIFilePlayer>("com.tarvik.MIDIFilePlayer_1", "MIDI file player (merged tracks)", "MIDI File\t", 1),
        typeRowFor<MIDIFilePlayer>("com.tarvik.MIDIFilePlayer_32", "MIDI file player (separate 32 tracks)", "MIDI File\t", 32),
        typeRowFor<MIDIFilePlayer>("com.tarvik.MIDIFilePlayer_64", "MIDI file player (separate 64 tracks)", "MIDI File\t", 64),
        typeRow<MIDIFileRecorder>("MIDI file recorder", "MIDI File\t"),
        typeRow<AudioBuffer>("Audio Buffer", "Audio File\t"),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_1", " 1 channel", "Audio File\tRecorder\t", 1),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_2", " 2 channels", "Audio File\tRecorder\t", 2),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_3", " 3 channels", "Audio File\tRecorder\t", 3),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_4", " 4 channels", "Audio File\tRecorder\t", 4),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_5", " 5 channels", "Audio File\tRecorder\t", 5),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_6", " 6 channels", "Audio File\tRecorder\t", 6),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_7", " 7 channels", "Audio File\tRecorder\t", 7),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_8", " 8 channels", "Audio File\tRecorder\t", 8),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_9", " 9 channels", "Audio File\tRecorder\t", 9),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_10", "10 channels", "Audio File\tRecorder\t", 10),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_11", "11 channels", "Audio File\tRecorder\t", 11),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_12", "12 channels", "Audio File\tRecorder\t", 12),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_13", "13 channels", "Audio File\tRecorder\t", 13),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_14", "14 channels", "Audio File\tRecorder\t", 14),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_15", "15 channels", "Audio File\tRecorder\t", 15),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_16", "16 channels", "Audio File\tRecorder\t", 16),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_17", "17 channels", "Audio File\tRecorder\t", 17),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_18", "18 channels", "Audio File\tRecorder\t", 18),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_19", "19 channels", "Audio File\tRecorder\t", 19),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_20", "20 channels", "Audio File\tRecorder\t", 20),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_21", "21 channels", "Audio File\tRecorder\t", 21),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_22", "22 channels", "Audio File\tRecorder\t", 22),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_23", "23 channels", "Audio File\tRecorder\t", 23),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_24", "24 channels", "Audio File\tRecorder\t", 24),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_25", "25 channels", "Audio File\tRecorder\t", 25),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_26", "26 channels", "Audio File\tRecorder\t", 26),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_27", "27 channels", "Audio File\tRecorder\t", 27),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_28", "28 channels", "Audio File\tRecorder\t", 28),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_29", "29 channels", "Audio File\tRecorder\t", 29),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_30", "30 channels", "Audio File\tRecorder\t", 30),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_31", "31 channels", "Audio File\tRecorder\t", 31),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_32", "32 channels", "Audio File\tRecorder\t", 32),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_36", "36 channels", "Audio File\tRecorder\t", 36),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_40", "40 channels", "Audio File\tRecorder\t", 40),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_44", "44 channels", "Audio File\tRecorder\t", 44),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_48", "48 channels", "Audio File\tRecorder\t", 48),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_49", "49 channels", "Audio File\tRecorder\t", 49),
        typeRowFor<AudioFileOutput>("com.tarvik.AudioFileOutput_64", "64 channels", "Audio File\tRecorder\t", 64),
    };
    // The array turns into a span whose length comes from the array's type, so a new row needs no
    // count changed here. The span only points at the rows; because the array is static they
    // outlive the call, whereas a plain local array would leave the caller with a view of dead
    // storage. Repeated calls return the same rows in the same order.
    return kRows;
}

} // namespace tarvik
