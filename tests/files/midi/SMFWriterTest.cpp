/*
 * Runs SMFWriter on small event and tempo lists and compares the bytes it leaves on disk with
 * bytes put together by SMFBytes. Most tests go through written(), which writes a real file and
 * reads it back, and then trackOf(), which checks the bytes ahead of the track body and hands on
 * the rest. Where the exact bytes matter less, the file is read back with readSMF and the merged
 * events are compared. The failure tests look at the return value, the stream pointer and the
 * captured log.
 */
#include "files/midi/SMFBytes.h"
#include "files/midi/SMFWriter.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

namespace tarvik {
namespace {

using test::LogCapture;
using test::ScratchFolder;
using SMFBytes = test::SMFBytes;

// Stores the bytes as given, without masking, so a test can pass data bytes of 0x80 and above and
// see the writer cut them to seven bits.
MIDIEvent message(uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    return e;
}

// Positions are in quarter notes; at 960 ticks per quarter, position 1.5 is tick 1440.
const SMFWriter::TempoList kFourFour120{{0.0, TempoSignature{4, 4, 120.0}}};

// The whole file the writer makes, through a real file.
std::string written(const SMFWriter::EventList& events, const SMFWriter::TempoList& tempos = kFourFour120,
                    uint8_t format = 0)
{
    ScratchFolder folder;
    const std::string path = folder / "out.mid";
    SMFWriter writer;
    writer.file = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(writer.writeFile(events, tempos, format));
    // The writer closes the stream itself and clears the pointer. The read below relies on that:
    // bytes still in the stream's buffer would be missing from the file.
    EXPECT_EQ(writer.file, nullptr);
    return test::readFile(path);
}

// The track's bytes after the header, its length checked against the file.
std::string trackOf(const std::string& file)
{
    // The header takes 14 bytes and "MTrk" four more. Only format 0 files at 960 ticks per quarter
    // pass here.
    EXPECT_EQ(file.substr(0, 18), SMFBytes::header(0, 1, 960) + "MTrk");
    // The length is big-endian. Without the casts a char of 0x80 or above could be negative and
    // its sign would fill the higher bytes.
    const uint32_t length = (uint8_t(file[18]) << 24) | (uint8_t(file[19]) << 16) | (uint8_t(file[20]) << 8) |
                            uint8_t(file[21]);
    EXPECT_EQ(length, file.size() - 22);
    return file.substr(22);
}

// 07 A1 20 is 500000, the microseconds per quarter note at 120 beats per minute (60000000 / 120).
const std::string kTempo120 = SMFBytes::bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
// The denominator is stored as a power of two: the 02 after the numerator stands for 4.
const std::string kFourFour = SMFBytes::bytes({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
const std::string kEnd = SMFBytes::bytes({0x00, 0xFF, 0x2F, 0x00});

TEST(SMFWriting, EmptyRecording)
{
    const std::string file = written({});
    EXPECT_EQ(file, SMFBytes::header(0, 1, 960) + SMFBytes::track(kTempo120 + kFourFour + kEnd));
    // 22 bytes up to the body, then 7 for the tempo, 8 for the signature and 4 for the end of
    // track.
    EXPECT_EQ(file.size(), 22u + 19u);
    // Format 1 changes the format field alone; there is still one track holding everything.
    const std::string formatOne = written({}, kFourFour120, 1);
    EXPECT_EQ(formatOne, SMFBytes::header(1, 1, 960) + SMFBytes::track(kTempo120 + kFourFour + kEnd));
}

TEST(SMFWriting, EventsSettingsAndClosedNotes)
{
    SMFWriter::EventList events{
        {0.0, message(0x90, 60, 100)},       // on at 0: before the setting at 0
        {1.0, message(0x92, 64, 90)},        // delta 960: 87 40; never ended
        {1.0, message(0xF0, 1, 2)},          // system message: left out
        {1.0, message(0x3C, 1, 2)},          // no status: left out
        {1.5, message(0xC3, 0x85, 0x77)},    // program: one data byte, masked
        {2.0, message(0x80, 60, 64)},        // note-off keeps its 8n
        {2.0, message(0xE0, 0xFF, 0x40)},    // pitch bend, masked
    };
    // The entry at 4.0 writes nothing, yet it moves the end of the recording: the note held since
    // 1.0 is closed there, 960 ticks after the tempo change at 3.0.
    SMFWriter::TempoList tempos{
        {0.0, TempoSignature{4, 4, 120.0}},
        {2.0, TempoSignature{3, 4, 120.0}},  // signature only
        {3.0, TempoSignature{3, 4, 140.0}},  // tempo only: 428571 us
        {4.0, TempoSignature{3, 4, 140.0}},  // nothing changes
    };
    const std::string track = trackOf(written(events, tempos));
    // Deltas count from the previous event written, so left-out messages do not disturb them: 1.0
    // to 1.5 is 480 ticks, 83 60 (3 x 128 + 96). At equal positions events come before settings.
    const std::string expected = SMFBytes::bytes({0x00, 0x90, 60, 100}) + kTempo120 + kFourFour +
                                 SMFBytes::bytes({0x87, 0x40, 0x92, 64, 90,                  // 1.0
                                           0x83, 0x60, 0xC3, 0x05,                    // 1.5
                                           0x83, 0x60, 0x80, 60, 64,                  // 2.0
                                           0x00, 0xE0, 0x7F, 0x40,                    // 2.0
                                           0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8,       // 2.0
                                           0x87, 0x40, 0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B,  // 3.0
                                           0x87, 0x40, 0x92, 64, 0x00}) +             // closed at 4.0
                                 kEnd;
    EXPECT_EQ(track, expected);
}

TEST(SMFWriting, HeldNotesAreEndedPerChannelAtTheLastPosition)
{
    SMFWriter::EventList events{
        {0.0, message(0x90, 60, 100)}, {0.0, message(0x95, 62, 100)}, {0.0, message(0x90, 67, 100)},
        {0.5, message(0x90, 64, 100)}, {0.5, message(0x90, 60, 0)},  // 60 ended by velocity 0
        {1.0, message(0xB0, 7, 100)},
    };
    const std::string track = trackOf(written(events, {}));
    // Closing notes go by channel, then by note number, not by when they began: 64 started last
    // but comes first. The status byte is repeated even when it is the same as the one before.
    const std::string tail = SMFBytes::bytes({0x00, 0x90, 64, 0, 0x00, 0x90, 67, 0, 0x00, 0x95, 62, 0}) + kEnd;
    // Keeps the subtraction below from wrapping round when the track is too short.
    ASSERT_GE(track.size(), tail.size());
    EXPECT_EQ(track.substr(track.size() - tail.size()), tail);
}

TEST(SMFWriting, TimesNeverRunBackAndLongGapsAreBridged)
{
    // A position before 0 is tick 0 and does not pull later deltas forward;
    // a gap past four bytes of delta is bridged and read back in place.
    const double far = double(SMFWriter::kMaxDelta) * 2.5 / 960.0;
    // The last position lies 2.5 times the largest delta from the start, so no single delta can
    // reach it.
    SMFWriter::EventList events{{-0.5, message(0x90, 60, 1)}, {0.25, message(0x80, 60, 0)},
                                {far, message(0x90, 61, 1)}};
    const std::string file = written(events, {});
    // 81 70 is 240 ticks, the whole of 0.25 quarters; counted from -0.5 it would be 720.
    EXPECT_EQ(trackOf(file).substr(0, 8), SMFBytes::bytes({0x00, 0x90, 60, 1, 0x81, 0x70, 0x80, 60}));
    MIDIFile read;
    ASSERT_TRUE(test::readSMF(file, read));
    // The last note is still held at the end: its closing note-on is last.
    ASSERT_EQ(read.mergedTrack.events.size(), 4u);
    // The position comes back rounded to the nearest tick. The four events are the three given and
    // the closing one, so whatever bridges the gap does not show up as an event.
    EXPECT_DOUBLE_EQ(std::prev(read.mergedTrack.events.end())->first, std::floor(far * 960.0 + 0.5) / 960.0);
}

TEST(SMFWriting, FailuresAreReported)
{
    {
        // A full disk: the writes fail, the writer says so and closes.
        LogCapture log;
        SMFWriter writer;
        writer.file = std::fopen("/dev/full", "wb");
        ASSERT_NE(writer.file, nullptr);
        SMFWriter::EventList events;
        // After the first, each note takes five bytes (delta 240 needs two), about 100 kB in all.
        // That is more than a stream usually buffers, so writes fail before the close.
        for (int i = 0; i < 20000; ++i)
            events.emplace(i * 0.25, message(0x90, 60, 100));
        EXPECT_FALSE(writer.writeFile(events, kFourFour120, 0));
        EXPECT_EQ(writer.file, nullptr);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().front().level, Log::Level::Error);
        // rfind from position 0 finds the text only at the very start of the line.
        EXPECT_EQ(log.lines().front().text.rfind("MIDI file write failed: ", 0), 0u);
    }
    {
        SMFWriter writer;
        EXPECT_FALSE(writer.writeFile({}, kFourFour120, 0));
    }
    {
        LogCapture log;
        ScratchFolder folder;
        SMFWriter writer;
        writer.ppq = 0;
        writer.file = std::fopen((folder / "zero.mid").c_str(), "wb");
        EXPECT_FALSE(writer.writeFile({}, kFourFour120, 0));
        EXPECT_TRUE(log.contains("0 ticks per quarter note cannot be written"));
    }
}

TEST(SMFWriting, WriteToPathReplacesOnlyWhenWhole)
{
    ScratchFolder folder;
    const std::string path = folder.write("take.mid", "previous take");
    ASSERT_TRUE(SMFWriter::writeToPath(path, {{0.0, message(0x90, 60, 100)}}, kFourFour120, 0));
    MIDIFile file;
    ASSERT_TRUE(test::readSMF(test::readFile(path), file));
    // The note-on and the note-on of velocity 0 that closes it.
    EXPECT_EQ(file.mergedTrack.events.size(), 2u);
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The new file is first made beside the target, so its permissions are not simply those of the
    // old one; group and others must still be able to read it.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    LogCapture log;
    EXPECT_FALSE(SMFWriter::writeToPath(folder / "missing/take.mid", {}, kFourFour120, 0));
    EXPECT_TRUE(log.contains("MIDI file write failed: cannot create a file beside"));
    // Nothing but the file itself is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

} // namespace
} // namespace tarvik
