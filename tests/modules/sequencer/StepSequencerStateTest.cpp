/*
 * Exercises how MIDIStepSequencer's state goes out to text properties and bank files and comes
 * back, including input that is damaged, foreign or out of range. Property tests set strings on a
 * fresh SequencerBench and call postLoad, which does the parsing. Results are read from the bank,
 * the play list, the captured log and the error events pushed to the user. The sequences and the
 * channel assignment are refused whole when they are bad, while play list fields are corrected one
 * by one. The file test uses saveSequenceFile and manualLoad on a scratch folder instead of
 * properties.
 */
#include "files/sequences/SequenceFile.h"
#include "files/sequences/StepSequenceProperties.h"
#include "model/context/InstanceEvent.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "modules/sequencer/StepSequencerTestSupport.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "util/Base64.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarvik::step_sequencer_state_test {
namespace {

using step_sequencer_test::SequencerBench;

// Filters the bench's pushed events and copies their texts. Reading does not drain the events, so
// counts add up over a bench's life: the file test sees 1, still 1, then 2 on the same bench.
std::vector<std::string> shownErrors(SequencerBench& b)
{
    std::vector<std::string> texts;
    for (const InstanceEvent& e : b.bench.pushedEvents())
        if (e.kind == InstanceEvent::ErrorMessage)
            texts.emplace_back(e.longText());
    return texts;
}

// Copies the saved properties of one module into another and loads them.
void transfer(MIDIStepSequencer& from, MIDIStepSequencer& to)
{
    // preSave has to come first, because it writes the current state into the properties copied
    // below. Nothing reaches the target's bank until postLoad parses them.
    from.preSave();
    for (const std::string& key : from.getPropertyKeys())
        to.setProperty(key, from.getProperty(key));
    to.postLoad();
}

TEST(StepSequencerState, EmptyModuleSavesTheTwelvePropertiesInOrder)
{
    test::LogCapture log;
    const StepSequenceBank bank;
    const auto props = step_sequence_properties::encode(bank, PlayListState());
    std::vector<std::string> keys;
    for (const auto& p : props)
        keys.push_back(p.first);
    // The checks below address the properties by position, so this order is what gives props[4] or
    // props[11] its meaning.
    EXPECT_EQ(keys, (std::vector<std::string>{"sequences", "sequencesCompressed", "sequencesCompressedSize",
                                              "sequencesSum", "seqsPlaying", "seqsPlayingSum", "playListStartEvent",
                                              "playListEndEvent", "playListSize", "defaultBPM", "defaultNumSteps",
                                              "playList"}));
    EXPECT_EQ(props[1].second, "yes");
    const unsigned long packed = std::stoul(props[2].second);
    // The raw table takes 262144 bytes (64 sequences x 32 steps x 128 notes), so a size under 2000
    // shows that the empty table really was compressed.
    EXPECT_LT(packed, 2000u);
    // The buffer must be sized from the text before decoding, since PBase64Decode writes straight
    // into it and reports the byte count afterwards.
    std::vector<uint8_t> bytes(PBase64DecodedSize(props[0].second));
    uint64_t count = 0;
    int64_t sum = 0;
    PBase64Decode(props[0].second, count, sum, bytes.data());
    EXPECT_EQ(count, packed);
    int64_t signedSum = 0;
    // The checksum adds bytes as signed values: 0x78 counts as 120 and 0x9C as -100, giving 20
    // rather than 276. An unsigned sum would not match the saved one.
    for (uint64_t i = 0; i < count; ++i)
        signedSum += int8_t(bytes[i]);
    EXPECT_EQ(props[3].second, std::to_string(signedSum));
    std::vector<uint8_t> assignment(PBase64DecodedSize(props[4].second));
    PBase64Decode(props[4].second, count, sum, assignment.data());
    ASSERT_EQ(count, 64u);
    // The assignment is 16 integers of 4 bytes, 64 bytes in all. Byte c * 4 is the low byte of
    // channel c on a little-endian host, and by default channel c plays sequence c.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(assignment[size_t(c) * 4], c);
    EXPECT_EQ(props[6].second, "0");
    EXPECT_EQ(props[7].second, "15");
    EXPECT_EQ(props[8].second, "16");
    EXPECT_EQ(props[9].second, "120.0");
    EXPECT_EQ(props[10].second, "32");
    std::string line;
    // One play list line holds 16 sequence numbers, then the tempo and the step count. 64 lies
    // just past the last sequence, 63, and stands for a channel that plays nothing.
    for (int i = 0; i < 16; ++i)
        line += "64,";
    line += "120.0,32\n";
    std::string lines;
    for (int i = 0; i < 16; ++i)
        lines += line;
    EXPECT_EQ(props[11].second, lines);
    EXPECT_TRUE(log.contains("Encoding sequences took "));
    EXPECT_TRUE(log.contains("Encoding seqsPlaying took "));
}

TEST(StepSequencerState, SaveAndLoadRestoreEveryCellTheAssignmentAndThePlayList)
{
    test::LogCapture quiet;
    SequencerBench a, b;
    a.seq.bank().setCell(0, 0, 60, 100);
    a.seq.bank().setCell(0, 1, 60, -2);
    a.seq.bank().setCell(63, 31, 127, 1);
    a.seq.bank().setCell(10, 5, 5, -1);  // a tie alone starts nothing
    a.seq.bank().seqsPlaying[4] = 63;
    a.seq.bank().seqsPlaying[5] = 64;
    // A new list has 16 entries, so it has to grow to 20 before entry 19 can be written or chosen
    // as the end event.
    a.seq.setPlayListSize(20);
    a.seq.playListEvents()[19].sequence[3] = 7;
    // 99.5 and 133.25 are exact in binary, so the comparisons after the trip through text can
    // demand equality.
    a.seq.playListEvents()[19].bpm = 99.5f;
    a.seq.playListEvents()[19].numSteps = 12;
    a.seq.setStartEvent(2);
    a.seq.setEndEvent(19);
    a.seq.setDefaultBPM(133.25f);
    transfer(a.seq, b.seq);
    EXPECT_TRUE(a.seq.bank().cells == b.seq.bank().cells);
    EXPECT_EQ(b.seq.bank().seqsPlaying, a.seq.bank().seqsPlaying);
    // The saved properties carry no used flags, so loading has to derive them from the cells. Only
    // notes 60 of sequence 0 and 127 of sequence 63 have a positive cell; the lone -1 in sequence
    // 10 must not count. The loop runs to index 64 so that the sequence that plays nothing is
    // covered too.
    for (int s = 0; s < 65; ++s)
        for (int n = 0; n < 128; ++n)
            EXPECT_EQ(b.seq.bank().used(s, n), (s == 0 && n == 60) || (s == 63 && n == 127)) << s << " " << n;
    const std::vector<PlayListEvent>& list = b.seq.playListEvents();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[19].sequence[3], 7);
    EXPECT_EQ(list[19].bpm, 99.5f);
    EXPECT_EQ(list[19].numSteps, 12);
    EXPECT_EQ(b.seq.startEvent(), 2u);
    EXPECT_EQ(b.seq.endEvent(), 19u);
    EXPECT_EQ(b.seq.defaultBPM(), 133.25f);
    EXPECT_TRUE(shownErrors(b).empty());
}

TEST(StepSequencerState, UncompressedSequencesOfOlderPatchesLoad)
{
    test::LogCapture quiet;
    SequencerBench b;
    StepSequenceBank bank;
    bank.setCell(3, 7, 64, 77);
    std::string text;
    // Encodes the raw table and returns its checksum. Since sequencesCompressed is never set here,
    // postLoad has to take the decoded bytes as the table itself and not inflate them.
    const int64_t sum = PBase64Encode(bank.cells.data(), StepSequenceBank::kStoredBytes, text);
    b.seq.setProperty("sequences", text);
    b.seq.setProperty("sequencesSum", std::to_string(sum));
    b.seq.postLoad();
    EXPECT_EQ(b.seq.bank().cell(3, 7, 64), 77);
    EXPECT_TRUE(b.seq.bank().used(3, 64));
}

// A damaged block is refused whole: the table stays as it was, and the
// user is told.
TEST(StepSequencerState, DamagedSequencesLeaveTheTableAsItWas)
{
    SequencerBench source;
    source.seq.bank().setCell(1, 2, 3, 50);
    source.seq.preSave();
    const std::string good = source.seq.getProperty("sequences");
    const std::string size = source.seq.getProperty("sequencesCompressedSize");
    std::string flipped = good;
    // Picks a letter that is sure to differ from the one in place. The text keeps its length, so
    // the size checks pass and only the checksum can catch the change.
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string text, size;
        const char* line;
    };
    // The size cases carry an intact text and checksum, so the size alone must cause the refusal.
    // 4000000000 also exceeds a signed 32-bit integer, and the size less one disagrees with the
    // decoded text by a single byte.
    const std::vector<Case> cases = {
        {"a changed character", flipped, size, "ERROR! Checksum failed on sequences load!"},
        {"size 0", good, "0", "sequences refused"},
        {"size beyond zlib's bound", good, "4000000000", "sequences refused"},
        {"size that is not the text's", good, std::to_string(std::stoul(size) - 1), "sequences refused"},
        {"text far too long", std::string(2000000, 'A'), size, "sequences refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        SequencerBench b;
        // A cell set beforehand tells a table left alone from one that was cleared: both would
        // read 0 without it.
        b.seq.bank().setCell(9, 9, 9, 9);
        const auto before = b.seq.bank().cells;
        b.seq.setProperty("sequences", c.text);
        b.seq.setProperty("sequencesCompressed", "yes");
        b.seq.setProperty("sequencesCompressedSize", c.size);
        b.seq.setProperty("sequencesSum", source.seq.getProperty("sequencesSum"));
        b.seq.postLoad();
        EXPECT_TRUE(b.seq.bank().cells == before);
        EXPECT_TRUE(b.seq.bank().used(9, 9));
        EXPECT_TRUE(log.contains(c.line));
        // One refusal gives exactly one message, whatever else was logged on the way.
        ASSERT_EQ(shownErrors(b).size(), 1u);
    }
}

TEST(StepSequencerState, InflatedSizeMustBeTheWholeTable)
{
    test::LogCapture log;
    std::vector<uint8_t> small(1000, 1);
    std::vector<uint8_t> packed(compressBound(1000));
    // compress takes the buffer's capacity in n and leaves the packed length there. Only those n
    // bytes are encoded below, so size and checksum both agree with the text.
    uLongf n = packed.size();
    ASSERT_EQ(compress(packed.data(), &n, small.data(), 1000), Z_OK);
    std::string text;
    const int64_t sum = PBase64Encode(packed.data(), n, text);
    SequencerBench b;
    b.seq.setProperty("sequences", text);
    b.seq.setProperty("sequencesCompressed", "yes");
    b.seq.setProperty("sequencesCompressedSize", std::to_string(n));
    b.seq.setProperty("sequencesSum", std::to_string(sum));
    b.seq.postLoad();
    // The stream is valid but inflates to 1000 bytes instead of 262144. Those bytes are all 1, so
    // a partly filled table would show 1 in this first cell.
    EXPECT_EQ(b.seq.bank().cell(0, 0, 0), 0);
    EXPECT_TRUE(log.contains("uncompress gave"));
}

TEST(StepSequencerState, AssignmentAndPlayListInputIsBounded)
{
    const auto assignmentText = [](std::vector<uint32_t> values) {
        std::string text;
        PBase64Encode(values.data(), values.size() * 4, text);
        return text;
    };
    // Swapped, 1 becomes 0x01000000, or 16777216, far above the limit of 64. Values out of range
    // in this order but in range once swapped are what lets the loader accept the other byte
    // order.
    std::vector<uint32_t> swapped(16);
    for (uint32_t c = 0; c < 16; ++c)
        swapped[c] = __builtin_bswap32(c);
    std::vector<uint32_t> sixtyFour(16, 0);
    sixtyFour[0] = 64;
    // 65 is the first value past the limit. This one bad entry must refuse all 16: channel 0 keeps
    // its default 0 although the text offers a valid 1.
    std::vector<uint32_t> tooLarge(16, 1);
    tooLarge[3] = 65;
    struct Case {
        const char* what;
        std::string text;
        int32_t first, fourth;  // seqsPlaying[0], [3] afterwards (-1: unchanged)
    };
    const std::vector<Case> cases = {
        {"other byte order", assignmentText(swapped), 0, 3},
        {"a channel that plays nothing", assignmentText(sixtyFour), 64, 0},
        {"a sequence beyond the table", assignmentText(tooLarge), -1, -1},
        {"too short", assignmentText({1, 2, 3}), -1, -1},
        {"too long", assignmentText(std::vector<uint32_t>(400, 1)), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture quiet;
        SequencerBench b;
        b.seq.setProperty("seqsPlaying", c.text);
        b.seq.postLoad();
        // In a refused case the defaults must still stand, so channels 0, 3 and 1 play sequences
        // 0, 3 and 1.
        EXPECT_EQ(b.seq.bank().seqsPlaying[0], c.first < 0 ? 0 : c.first);
        EXPECT_EQ(b.seq.bank().seqsPlaying[3], c.fourth < 0 ? 3 : c.fourth);
        EXPECT_EQ(shownErrors(b).size(), c.first < 0 ? 1u : 0u);
        EXPECT_EQ(b.seq.bank().seqsPlaying[1], c.first < 0 ? 1 : c.first == 64 ? 0 : 1);
    }

    test::LogCapture log;
    SequencerBench b;
    // With five events the valid indices are 0 to 4. A start beyond the list goes back to 0, while
    // an end beyond it becomes the last event, 4.
    b.seq.setProperty("playListStartEvent", "7");
    b.seq.setProperty("playListEndEvent", "4000000000");
    b.seq.setProperty("playListSize", "5");
    // A decimal comma is accepted, so this reads as 133.5.
    b.seq.setProperty("defaultBPM", "133,5");
    b.seq.setProperty("defaultNumSteps", "77");
    // Eight lines for five events: the surplus must not lengthen the list. The second line has all
    // 16 sequences but no readable tempo, which leaves 120.0 and a log line.
    b.seq.setProperty("playList", "999,-1,3,\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,abc,0\nx\nx\nx\nx\nx\nx\n");
    b.seq.postLoad();
    const std::vector<PlayListEvent>& list = b.seq.playListEvents();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(b.seq.startEvent(), 0u) << "beyond the list";
    EXPECT_EQ(b.seq.endEvent(), 4u);
    EXPECT_EQ(b.seq.defaultBPM(), 133.5f);
    EXPECT_EQ(b.seq.defaultNumSteps(), 32);
    // A line with three fields: the last one is read again for the rest.
    EXPECT_EQ(list[0].sequence[0], 64);
    // 999 and -1 both lie outside 0 to 64 and turn into 64, so a bad number silences its channel
    // and leaves the rest of the line in force.
    EXPECT_EQ(list[0].sequence[1], 64);
    EXPECT_EQ(list[0].sequence[2], 3);
    EXPECT_EQ(list[0].numSteps, 1);
    EXPECT_EQ(list[1].sequence[15], 16);
    EXPECT_EQ(list[1].bpm, 120.0f);
    EXPECT_TRUE(log.has("MIDIStepSequencer::postLoad bpm"));

    // A refused size leaves the default list of 16. The unreadable tempo is bad as well, yet the
    // user gets one message in all, while the log names both problems.
    for (const char* size : {"0", "-3", "100000", "junk"}) {
        SCOPED_TRACE(size);
        test::LogCapture refused;
        SequencerBench r;
        r.seq.setProperty("playListSize", size);
        r.seq.setProperty("defaultBPM", "fast");
        r.seq.postLoad();
        EXPECT_EQ(r.seq.playListEvents().size(), 16u);
        EXPECT_TRUE(refused.contains("play list size"));
        EXPECT_TRUE(refused.has("Nodlet MIDI SEquencer default bpm read error!!"));
        EXPECT_EQ(r.seq.defaultBPM(), 120.0f);
        EXPECT_EQ(shownErrors(r).size(), 1u);
    }
}

TEST(StepSequencerState, SequenceFilesRoundTripAndKeepTheirByteOrderRule)
{
    test::LogCapture quiet;
    test::ScratchFolder folder;
    SequencerBench a;
    a.seq.bank().setCell(5, 6, 7, 88);
    a.seq.bank().seqsPlaying[15] = 64;
    const std::string path = folder / "bank.nmsd";
    ASSERT_TRUE(a.seq.saveSequenceFile(path));
    // 262144 bytes of cells followed by 16 channel numbers of 4 bytes: 262144 + 64 = 262208.
    EXPECT_EQ(std::filesystem::file_size(path), 262208u);
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

    SequencerBench b;
    b.seq.manualLoad(path);
    EXPECT_EQ(b.seq.bank().cell(5, 6, 7), 88);
    EXPECT_TRUE(b.seq.bank().used(5, 7));
    EXPECT_EQ(b.seq.bank().seqsPlaying[15], 64) << "64 is kept by the file rule";
    EXPECT_TRUE(shownErrors(b).empty());

    // Written on a machine of the other byte order.
    std::vector<char> bytes(262208, 0);
    // Channel c gets 63 - c, so none of the 16 values is 0 and each is out of range until swapped.
    // Channel 0 holds 63 as 0x3F000000, and channel 15 holds 48.
    for (uint32_t c = 0; c < 16; ++c) {
        const uint32_t v = __builtin_bswap32(63 - c);
        std::memcpy(&bytes[262144 + c * 4], &v, 4);
    }
    const std::string other = folder / "other.nmsd";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // manualLoad opens the file.
    std::ofstream(other, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    b.seq.manualLoad(other);
    EXPECT_EQ(b.seq.bank().seqsPlaying[0], 63);
    EXPECT_EQ(b.seq.bank().seqsPlaying[15], 48);
    // The file's zero cells replace the 88 loaded earlier: a full file overwrites the table and
    // does not merge with it.
    EXPECT_EQ(b.seq.bank().cell(5, 6, 7), 0);

    // A short file changes only what it holds.
    b.seq.bank().setCell(63, 31, 127, 5);
    // 100 bytes reach only the first 100 cells. The last cell, at byte 262143, and the assignment
    // from byte 262144 on must keep their values.
    std::ofstream(other, std::ios::binary | std::ios::trunc).write(bytes.data(), 100);
    b.seq.manualLoad(other);
    EXPECT_EQ(b.seq.bank().cell(63, 31, 127), 5);
    EXPECT_EQ(b.seq.bank().seqsPlaying[0], 63);

    const std::string missing = folder / "missing.nmsd";
    b.seq.manualLoad(missing);
    // The count covers everything b has done so far, so neither the swapped file nor the short one
    // raised a message.
    ASSERT_EQ(shownErrors(b).size(), 1u);
    EXPECT_EQ(shownErrors(b)[0], "Midi Sequencer loading error : Unable to load " + missing);
    b.seq.manualLoad("");
    EXPECT_EQ(shownErrors(b).size(), 1u);

    // The parent folders do not exist, so the save must return false and also tell the user.
    EXPECT_FALSE(b.seq.saveSequenceFile(folder / "no/such/dir.nmsd"));
    EXPECT_EQ(shownErrors(b).size(), 2u) << "a failed save is reported";
}

} // namespace
} // namespace tarvik::step_sequencer_state_test
