/*
 * Feeds hand-made file bytes to the MIDI reader and checks the events, the tempo and signature
 * maps and the log lines that come out. Most tests join a header and tracks into one string and
 * compare the MIDIFile that readSMF fills from it. Content the reader does not use is logged or
 * passed over, while a broken structure stops the reading; events read before that stay, and the
 * analysis still runs. Times come out as ticks divided by the header's division.
 */
#include "files/midi/SMFBytes.h"
#include "files/midi/Pmds_note.h"
#include "files/midi/Pmds_simple.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::LogCapture;
using test::readSMF;
using B = test::SMFBytes;

// (time, bytes) of every event of a track, for comparing in one line.
std::vector<std::pair<double, std::string>> eventsOf(const Pmds_track& track)
{
    // Three bytes are compared even for messages of two, so a program change appears with a 0 at
    // the end, as in 0xC1, 5, 0.
    std::vector<std::pair<double, std::string>> out;
    for (const auto& [time, event] : track.events) {
        uint8_t s, d1, d2;
        event->getBytes(s, d1, d2);
        out.emplace_back(time, B::bytes({s, d1, d2}));
    }
    return out;
}

const Pmds_note& noteAt(const MIDIFile& file, int track, size_t index)
{
    auto it = file.tracks.at(track).events.begin();
    std::advance(it, index);
    // The cast to a reference throws std::bad_cast if the event is not a note, which fails the
    // test. The index must be below the number of events.
    return dynamic_cast<const Pmds_note&>(*it->second);
}

TEST(SMFReading, NotesAndMessagesInQuarterNotes)
{
    // Division 96; running status carries a note-on, then a velocity 0
    // (a note-off); a program change, a pitch bend, an 8n with a release
    // velocity.
    const std::string body = B::bytes({0x00, 0x91, 60, 100,    // on at 0
                                       0x30, 64, 90,           // on at 48 (running status)
                                       0x30, 60, 0,            // off at 96 (velocity 0)
                                       0x00, 0xC1, 5,          // program
                                       0x00, 0xE1, 0x01, 0x40, // pitch bend
                                       0x60, 0x81, 64, 33}) +  // off at 192 with velocity 33
                             B::endOfTrack(48);
    MIDIFile file;
    ASSERT_TRUE(readSMF(B::header(0, 1, 96) + B::track(body), file));
    EXPECT_EQ(file.numTracks, 1u);
    ASSERT_EQ(file.tracks.size(), 1u);
    const Pmds_track& track = file.tracks.at(0);
    // The last event is at tick 192 and the end of track comes 48 ticks later: 240 / 96 = 2.5. The
    // silence at the end counts.
    EXPECT_DOUBLE_EQ(track.length, 2.5);
    using E = std::pair<double, std::string>;
    // The note-on with velocity 0 comes back with status 0x81, and messages at the same time keep
    // their file order.
    EXPECT_EQ(eventsOf(track), (std::vector<E>{{0.0, B::bytes({0x91, 60, 100})},
                                               {0.5, B::bytes({0x91, 64, 90})},
                                               {1.0, B::bytes({0x81, 60, 0})},
                                               {1.0, B::bytes({0xC1, 5, 0})},
                                               {1.0, B::bytes({0xE1, 0x01, 0x40})},
                                               {2.0, B::bytes({0x81, 64, 33})}}));
    const Pmds_note& on = noteAt(file, 0, 1);
    EXPECT_TRUE(on.on);
    EXPECT_EQ(on.key, 64);
    EXPECT_DOUBLE_EQ(on.pitch, 64.0);
    // The quotient is taken in float and then widened; 90.0 / 127.0 in double differs by more than
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(on.velocity, double(90.0f / 127.0f));
    EXPECT_DOUBLE_EQ(on.time, 0.5);
    EXPECT_FALSE(noteAt(file, 0, 2).on);
    EXPECT_DOUBLE_EQ(file.length, 2.5);
}

TEST(SMFReading, TempoAndSignatureMaps)
{
    // The three tempo bytes form one big-endian number: 0x07A120 is 500000, and 0x068A1B is
    // 428571, about 140.0001 bpm. The delta 0x81 0x40 is 1 * 128 + 64 = 192 ticks, or 1.0 at
    // division 192. At one tick the tempo map keeps the last value, the signature map the first.
    const std::string body = B::bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                       0x00, 0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B,  // same tick: 140 bpm wins
                                       0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8,       // 3/4
                                       0x00, 0xFF, 0x58, 0x04, 6, 3, 24, 8,       // same tick: dropped
                                       0x00, 0xFF, 0x59, 0x02, 0xFD, 1,           // key signature
                                       0x81, 0x40, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) +  // at 1.0
                             B::endOfTrack();
    MIDIFile file;
    ASSERT_TRUE(readSMF(B::header(1, 1, 192) + B::track(body), file));
    ASSERT_EQ(file.tempoMap.size(), 2u);
    EXPECT_NEAR(file.tempoMap.at(0.0), 60000000.0 / 428571.0, 1e-9);
    EXPECT_DOUBLE_EQ(file.tempoMap.at(1.0), 120.0);
    ASSERT_EQ(file.timeSignatures.size(), 1u);
    EXPECT_EQ(file.timeSignatures.at(0.0), std::make_pair(3, 4));
    EXPECT_TRUE(file.tracks.at(0).events.empty());
}

TEST(SMFReading, DroppedContentIsLoggedAndReadingGoesOn)
{
    // Each item must be passed over by exactly its own length, or the deltas after it would be
    // misread and the note lost. The 0xF1 takes no data byte: the 0x00 behind it is the next
    // delta. The long sysex announces 1000 bytes, which are 999 of filler and the closing 0xF7.
    const std::string body =
        B::bytes({0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7,  // sysex
                  0x00, 0xF7, 0x02, 0x01, 0x02,        // escape
                  0x00, 0xFF, 0x03, 0x05, 'S', 'o', '\n', 'n', 'g',  // track name with a line feed
                  0x00, 0xFF, 0x21, 0x01, 0x00,        // unknown meta
                  0x00, 0xFF, 0x7F, 0x01, 0x00,        // sequencer specific
                  0x00, 0xFF, 0x54, 0x05, 1, 2, 3, 4, 5,  // time-code offset
                  0x00, 0xFF, 0x00, 0x02, 0, 1,        // sequence number
                  0x00, 0xF1,                          // skipped system byte
                  0x00, 0x90, 60, 1}) +
        // A packet longer than the data buffer's first size.
        B::bytes({0x00, 0xF0}) + B::variable(1000) + std::string(999, '\x11') + B::bytes({0xF7}) +
        B::endOfTrack();
    LogCapture log;
    MIDIFile file;
    // Format 2 is reported as well, but its track is read and the result is still true.
    ASSERT_TRUE(readSMF(B::header(2, 1, 96) + B::track(body), file));
    for (const char* text : {"MIDIfile reader error: file format 2 not implemented",
                             "MIDIfile reader error: sysex message ignored - not implemented",
                             "MIDIfile reader error: arbitrary data ignored", "TEXT: names : So ng",
                             "MIDIfile reader error: metamisc data ignored",
                             "MIDIfile reader error: sq specific data ignored",
                             "MIDIfile reader error: SMPTE data ignored",
                             "MIDIfile reader error: seqnum data ignored"})
        EXPECT_TRUE(log.contains(text)) << text;
    EXPECT_EQ(file.tracks.at(0).events.size(), 1u);
}

// Each broken file stops reading with its message in the log; what was read
// before the error stays, and the file is analysed all the same.
TEST(SMFReading, BrokenFilesStopWithAMessage)
{
    const std::string note = B::bytes({0x00, 0x90, 60, 100});
    struct Case {
        const char* name;
        std::string data;
        const char* message;
        size_t eventsKept;
    };
    // A second argument to track() announces a length other than that of the bytes given, such as
    // 20 for the 7 bytes of the message cut before its velocity. A meta event ends running status,
    // so the 60 after it is an unexpected byte. The sysex length 0x8F 0xFF 0xFF 0x7F is 33554431
    // with two bytes left; it is refused against the track's end, with a message other than that
    // for the end of the data.
    const Case cases[] = {
        {"not a MIDI file", "RIFF\0\0\0\0WAVE", "expecting MThd", 0},
        {"cut in the chunk type", "MTh", "EOF while expecting MThd", 0},
        {"cut in the header", B::header(0, 1, 96).substr(0, 11), "premature EOF", 0},
        {"no tracks", B::header(1, 0, 96), "No tracks!", 0},
        {"division 0", B::header(0, 1, 0) + B::track(note + B::endOfTrack()), "division 0 not valid", 0},
        {"header length past the end", B::header(0, 1, 96, 0xFFFFFFFF) + B::track(note), "premature EOF", 0},
        {"another chunk", B::header(0, 1, 96) + "XFIR" + B::be(0, 4), "expecting MTrk", 0},
        {"cut in the track type", B::header(0, 1, 96) + "MT", "EOF while expecting MTrk", 0},
        {"track length past the end", B::header(0, 1, 96) + B::track(note + note, 0x7FFFFFFF),
         "premature EOF", 2},
        {"cut inside a message", B::header(0, 1, 96) + B::track(note + B::bytes({0x00, 0x90, 61}), 20),
         "premature EOF", 1},
        {"running status at the start", B::header(0, 1, 96) + B::track(B::bytes({0x00, 60, 100})),
         "unexpected running status", 0},
        {"data after a meta event",
         B::header(0, 1, 96) + B::track(note + B::bytes({0x00, 0xFF, 0x06, 0x00, 0x00, 60, 100})),
         "unexpected byte: 0x3c", 1},
        {"realtime byte as status", B::header(0, 1, 96) + B::track(note + B::bytes({0x00, 0xF8, 0x00})),
         "unexpected byte: 0xf8", 1},
        {"status inside a message", B::header(0, 1, 96) + B::track(B::bytes({0x00, 0x90, 60, 0x90, 1})),
         "unexpected byte: 0x90", 0},
        {"five-byte delta", B::header(0, 1, 96) + B::track(note + B::bytes({0x81, 0x81, 0x81, 0x81, 0x00})),
         "variable-length number longer than 4 bytes", 1},
        {"five-byte length", B::header(0, 1, 96) + B::track(B::bytes({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0})),
         "variable-length number longer than 4 bytes", 0},
        {"meta event past the track", B::header(0, 1, 96) + B::track(note + B::bytes({0x00, 0xFF, 0x01, 0x7F, 'a'})),
         "meta event length past the end of the track", 1},
        {"sysex past the track",
         B::header(0, 1, 96) + B::track(note + B::bytes({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 1, 2})),
         "sysex length past the end of the track", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MIDIFile file;
        EXPECT_FALSE(readSMF(c.data, file));
        EXPECT_TRUE(log.contains(std::string("MIDIfile reader error: ") + c.message));
        size_t events = 0;
        for (const auto& [number, track] : file.tracks)
            events += track.events.size();
        EXPECT_EQ(events, c.eventsKept);
        // This and the bar count show that the analysis ran after the error: it fills the merged
        // track and lays out at least one bar.
        EXPECT_EQ(file.mergedTrack.events.size(), c.eventsKept);
        EXPECT_EQ(file.numBars, 1u);
    }
}

TEST(SMFReading, CutThirdTrackKeepsWhatWasRead)
{
    const std::string note = B::bytes({0x00, 0x90, 60, 100});
    const std::string full = B::track(note + B::endOfTrack(96));
    // Announces 40 bytes but has 10: a note-on, a note-off 16 ticks later, then a status without
    // its data. The first two events are kept, the third is not.
    const std::string third = B::track(note + B::bytes({0x10, 0x80, 60, 0, 0x10, 0x90}), 40);
    LogCapture log;
    MIDIFile file;
    EXPECT_FALSE(readSMF(B::header(1, 3, 96) + full + full + third, file));
    EXPECT_TRUE(log.contains("MIDIfile reader error: premature EOF"));
    EXPECT_EQ(file.numTracks, 3u);
    ASSERT_EQ(file.tracks.size(), 3u);
    EXPECT_EQ(file.tracks.at(0).events.size(), 1u);
    EXPECT_EQ(file.tracks.at(1).events.size(), 1u);
    EXPECT_EQ(file.tracks.at(2).events.size(), 2u);
    EXPECT_EQ(file.mergedTrack.events.size(), 4u);
}

// Fixed-size meta events too short for their kind and signatures that
// cannot be laid out are reported and skipped; reading goes on.
TEST(SMFReading, ShortMetaEventsAndBadSignaturesAreSkipped)
{
    // The data bytes of a skipped meta event are still consumed, so the next delta is found. A
    // tempo of 0 has no bpm, since 60000000 would be divided by zero. The second signature byte is
    // an exponent: 2 gives 4, and 31 gives 2^31.
    const std::string body = B::bytes({0x00, 0xFF, 0x51, 0x01, 0x07,          // tempo of one byte
                                       0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8,    // 0/4
                                       0x00, 0xFF, 0x58, 0x04, 4, 31, 24, 8,   // 4/2^31
                                       0x00, 0xFF, 0x58, 0x04, 4, 255, 24, 8,  // 4/2^255
                                       0x00, 0xFF, 0x51, 0x03, 0, 0, 0,        // tempo 0
                                       0x00, 0x90, 60, 100}) +
                             B::endOfTrack(96 * 10);
    LogCapture log;
    MIDIFile file;
    EXPECT_TRUE(readSMF(B::header(0, 1, 96) + B::track(body), file));
    EXPECT_TRUE(log.contains("MIDIfile reader error: meta event 0x51 too short, ignored"));
    // The same message that MIDIFile gives for 0/4 when no reader is involved; the oversized
    // exponents are reported by the reader.
    EXPECT_TRUE(log.contains("time signature 0/4 at ppq:0.000000 ignored"));
    EXPECT_TRUE(log.contains("MIDIfile reader error: time signature 4/2^31 out of range, ignored"));
    EXPECT_TRUE(log.contains("MIDIfile reader error: time signature 4/2^255 out of range, ignored"));
    EXPECT_TRUE(file.tempoMap.empty());
    // None was kept: the analysis lays out 4/4.
    EXPECT_EQ(file.timeSignatures.size(), 1u);
    // The track ends at tick 960, or 10 quarters, which 4/4 covers with three bars.
    EXPECT_EQ(file.numBars, 3u);
    EXPECT_EQ(file.tracks.at(0).events.size(), 1u);
}

TEST(SMFReading, LoaderOpensByPath)
{
    test::ScratchFolder folder;
    const std::string path =
        folder.write("song.mid", B::header(0, 1, 480) + B::track(B::bytes({0x00, 0x90, 60, 1}) + B::endOfTrack(480)));
    MIDIFile file(path);
    EXPECT_TRUE(Pmds_midifile_reader::readFile(path, file));
    EXPECT_EQ(file.mergedTrack.events.size(), 1u);
    EXPECT_EQ(file.numBars, 1u);

    // Starts after the good file was read, so the lines belong to the missing one. The error must
    // be the last of them.
    LogCapture log;
    MIDIFile missing(folder / "missing.mid");
    EXPECT_FALSE(Pmds_midifile_reader::readFile(missing.path, missing));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, Log::Level::Error);
    EXPECT_EQ(log.lines().back().text, "could not open midi file:" + missing.path);
}

TEST(SMFReading, EventBytes)
{
    struct Case {
        int velocity;
        bool on;
        std::string bytes;
    };
    for (const Case& c : {Case{127, true, B::bytes({0x9F, 60, 127})}, Case{1, true, B::bytes({0x9F, 60, 1})},
                          Case{64, false, B::bytes({0x8F, 60, 64})}, Case{0, false, B::bytes({0x8F, 60, 0})}}) {
        // Velocity goes in as 0 to 127 and is kept as a fraction, so these values check that the
        // way back to a byte loses nothing. A note-off keeps its 0x8F status and its release
        // velocity, also when that is 0.
        Pmds_note note(15, 60, c.velocity, 0.0, c.on);
        uint8_t s, d1, d2;
        note.getBytes(s, d1, d2);
        EXPECT_EQ(B::bytes({s, d1, d2}), c.bytes) << c.velocity;
    }
    // The channel goes into the low four bits of the status: 0xE0 and 2 give 0xE2.
    Pmds_simple bend(2, 0xE0, 0x7F, 0x3F);
    uint8_t s, d1, d2;
    bend.getBytes(s, d1, d2);
    EXPECT_EQ(B::bytes({s, d1, d2}), B::bytes({0xE2, 0x7F, 0x3F}));
}

} // namespace
} // namespace tarvik
