/*
 * Supplies the catalogue with a fixed table of the file-playing modules, from which each can be
 * listed and constructed. A row ties a type id and its palette texts to a class and the arguments
 * its constructor gets, so one class covers many channel counts. The basic players derive the id
 * they declare from those arguments, so the id text and the numbers in a row have to agree. The
 * table is constant data and the function only hands out a view of it, so calls may come in any
 * order and as often as needed.
 */
#include "model/registry/TypeRow.h"
#include "modules/players/AudioFileStreamer.h"
#include "modules/players/BasicAudioFilePlayer.h"
#include "modules/players/CheapoSampler.h"

#include <span>

namespace tarvik {

// Basic players, sampler and streamed player: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> filePlayerTypes()
{
    // Left-out arguments fall back to the constructor defaults: the first row builds variant 0
    // with 2 channels, the fifth gives only variant 1 and also gets 2. The "_4" row of the player
    // 2 passes 1 and 4u, from which the constructor again makes
    // "com.tarvik.BasicAudioFilePlayer2_4". The streamer rows cover the same counts as
    // AudioFileStreamer::kOutputCounts, 1 to 32 and then 36, 40, 44, 48, 49 and 64, so a new count
    // belongs in both places. The space before one-digit counts puts " 9 channels" ahead of "10
    // channels" when names are compared as text.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer", "Basic Audio File Player", "Building Blocks\tAudio File\tAudio File Player\t"),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer_4", "Basic Audio File Player 4 channels", "Building Blocks\tAudio File\tAudio File Player\t", 0, 4u),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer_6", "Basic Audio File Player 6 channels", "Building Blocks\tAudio File\tAudio File Player\t", 0, 6u),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer_8", "Basic Audio File Player 8 channels", "Building Blocks\tAudio File\tAudio File Player\t", 0, 8u),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer2", "Basic Audio File Player 2", "Building Blocks\tAudio File\tAudio File Player\t", 1),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer2_4", "Basic Audio File Player 2 4 channels", "Building Blocks\tAudio File\tAudio File Player\t", 1, 4u),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer2_6", "Basic Audio File Player 2 6 channels", "Building Blocks\tAudio File\tAudio File Player\t", 1, 6u),
        typeRowFor<BasicAudioFilePlayer>("com.tarvik.BasicAudioFilePlayer2_8", "Basic Audio File Player 2 8 channels", "Building Blocks\tAudio File\tAudio File Player\t", 1, 8u),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_1", " 1 channel", "Audio File\tPlayer\t", 1),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_2", " 2 channels", "Audio File\tPlayer\t", 2),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_3", " 3 channels", "Audio File\tPlayer\t", 3),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_4", " 4 channels", "Audio File\tPlayer\t", 4),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_5", " 5 channels", "Audio File\tPlayer\t", 5),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_6", " 6 channels", "Audio File\tPlayer\t", 6),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_7", " 7 channels", "Audio File\tPlayer\t", 7),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_8", " 8 channels", "Audio File\tPlayer\t", 8),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_9", " 9 channels", "Audio File\tPlayer\t", 9),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_10", "10 channels", "Audio File\tPlayer\t", 10),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_11", "11 channels", "Audio File\tPlayer\t", 11),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_12", "12 channels", "Audio File\tPlayer\t", 12),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_13", "13 channels", "Audio File\tPlayer\t", 13),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_14", "14 channels", "Audio File\tPlayer\t", 14),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_15", "15 channels", "Audio File\tPlayer\t", 15),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_16", "16 channels", "Audio File\tPlayer\t", 16),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_17", "17 channels", "Audio File\tPlayer\t", 17),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_18", "18 channels", "Audio File\tPlayer\t", 18),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_19", "19 channels", "Audio File\tPlayer\t", 19),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_20", "20 channels", "Audio File\tPlayer\t", 20),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_21", "21 channels", "Audio File\tPlayer\t", 21),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_22", "22 channels", "Audio File\tPlayer\t", 22),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_23", "23 channels", "Audio File\tPlayer\t", 23),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_24", "24 channels", "Audio File\tPlayer\t", 24),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_25", "25 channels", "Audio File\tPlayer\t", 25),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_26", "26 channels", "Audio File\tPlayer\t", 26),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_27", "27 channels", "Audio File\tPlayer\t", 27),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_28", "28 channels", "Audio File\tPlayer\t", 28),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_29", "29 channels", "Audio File\tPlayer\t", 29),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_30", "30 channels", "Audio File\tPlayer\t", 30),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_31", "31 channels", "Audio File\tPlayer\t", 31),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_32", "32 channels", "Audio File\tPlayer\t", 32),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_36", "36 channels", "Audio File\tPlayer\t", 36),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_40", "40 channels", "Audio File\tPlayer\t", 40),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_44", "44 channels", "Audio File\tPlayer\t", 44),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_48", "48 channels", "Audio File\tPlayer\t", 48),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_49", "49 channels", "Audio File\tPlayer\t", 49),
        typeRowFor<AudioFileStreamer>("com.tarvik.AudioFileInput_64", "64 channels", "Audio File\tPlayer\t", 64),
        typeRow<CheapoSampler>("Tamboro Sampler", "Instruments\t"),
    };
    // The span only points at the rows and copies none. It stays valid after the return because
    // the table is static; with a plain local array the caller would be left with a dangling view.
    // The length comes from the array type, so a row added above is included without a count to
    // update. As the table is constexpr, its rows are built at compile time, and the first call
    // has nothing to initialize, whichever thread makes it. The elements are const, so a caller
    // can read the rows but not change them for others.
    return kRows;
}

} // namespace tarvik
