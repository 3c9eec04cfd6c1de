/*
 * Checks the MIDI reader and writer against the midicsv tools. Two tests make a pseudo-random
 * score, write it as CSV rows, let csvmidi build the binary file, read that with
 * Pmds_midifile_reader and compare the result with the score. The third lets SMFWriter write a
 * file and compares midicsv's text of it line by line. Scores count in ticks and MIDIFile in
 * quarter notes, so the header row, makeScore and notesOf must use the same division.
 */
#include "files/FileTools.h"
#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_midifile_reader.h"
#include "files/midi/Pmds_note.h"
#include "files/midi/SMFWriter.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <sstream>

namespace tarvik {
namespace {

using test::ScratchFolder;

// A note as a person reads it off a score: where it starts, which key, how
// hard, how long, on which channel (times in ticks).
struct Note {
    int64_t tick;
    int channel;
    int key;
    int velocity;
    int64_t length;
    // Breaks ties on every field, so two sorted lists of the same notes stand in the same order
    // and compare equal.
    bool operator<(const Note& o) const
    {
        return std::tie(tick, channel, key, velocity, length) < std::tie(o.tick, o.channel, o.key, o.velocity, o.length);
    }
    bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << "{" << n.tick << " ch" << n.channel << " " << n.key << " v" << n.velocity << " l" << n.length
               << "}";
}

// A score of overlapping notes on a few channels, each note also ended
// (half by a note-off with a release velocity, half by a velocity 0),
// with some controllers, programs and pitch bends between them, as the CSV
// rows of one track of midicsv's text form.
struct Score {
    std::vector<Note> notes;
    std::vector<std::pair<int64_t, std::string>> rows;  // tick, row without track and tick
    int64_t end = 0;
};

// Gives the same score for the same seed, since the braces around a note's values fix the order of
// the draws. Clashing notes are skipped, so there can be fewer than count.
Score makeScore(unsigned seed, int count, int division, int firstChannel = 0)
{
    std::mt19937 random(seed);
    Score score;
    int64_t tick = 0;
    for (int i = 0; i < count; ++i) {
        tick += int64_t(random() % 3) * division / 4;
        Note n{tick, firstChannel + int(random() % 4), 30 + int(random() % 60), 1 + int(random() % 127),
               division / 8 + int64_t(random() % (2 * division))};
        // Keys of one channel do not overlap, so that a note's end is plain.
        bool clash = false;
        // The + 1 also refuses notes that merely touch: after a note from 0 to 100 the key may
        // start again at 101, but not at 100, where the pairing in notesOf would depend on which
        // of end and start comes first.
        for (const Note& o : score.notes)
            clash |= o.channel == n.channel && o.key == n.key && n.tick < o.tick + o.length + 1 &&
                     o.tick < n.tick + n.length + 1;
        if (clash)
            continue;
        score.notes.push_back(n);
        char row[96];
        std::snprintf(row, sizeof row, "Note_on_c, %d, %d, %d", n.channel, n.key, n.velocity);
        score.rows.emplace_back(n.tick, row);
        if (i % 2)
            std::snprintf(row, sizeof row, "Note_off_c, %d, %d, %d", n.channel, n.key, int(random() % 128));
        else
            std::snprintf(row, sizeof row, "Note_on_c, %d, %d, 0", n.channel, n.key);
        score.rows.emplace_back(n.tick + n.length, row);
        if (i % 5 == 0) {
            std::snprintf(row, sizeof row, "Control_c, %d, 7, %d", n.channel, int(random() % 128));
            score.rows.emplace_back(n.tick, row);
            std::snprintf(row, sizeof row, "Pitch_bend_c, %d, %d", n.channel, int(random() % 16384));
            score.rows.emplace_back(n.tick + 1, row);
            std::snprintf(row, sizeof row, "Program_c, %d, %d", n.channel, int(random() % 128));
            score.rows.emplace_back(n.tick + 2, row);
        }
        // The 3 puts the end past the note's last row and past the program change at tick + 2.
        score.end = std::max(score.end, n.tick + n.length + 3);
    }
    // Each end was added right after its start, so the rows still need sorting by tick. A stable
    // sort keeps a note-on ahead of the controller added after it at the same tick.
    std::stable_sort(score.rows.begin(), score.rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return score;
}

// The end is passed apart from score.end so that several tracks can close at one tick; it must not
// lie before the last row.
std::string trackCSV(int track, const Score& score, int64_t end)
{
    std::ostringstream csv;
    csv << track << ", 0, Start_track\n";
    for (const auto& [tick, row] : score.rows)
        csv << track << ", " << tick << ", " << row << "\n";
    csv << track << ", " << end << ", End_track\n";
    return csv.str();
}

// Pairs note-ons with the next end of the same channel and key.
std::vector<Note> notesOf(const MIDIFile& file, int division)
{
    std::vector<Note> notes;
    // Holds indices, not pointers, because push_back may move the notes. The queues pair first in,
    // first out, and the list may be sorted only after the loop, when the indices are no longer
    // needed.
    std::map<std::pair<int, int>, std::deque<size_t>> open;
    for (const auto& [time, event] : file.mergedTrack.events) {
        const auto* note = dynamic_cast<const Pmds_note*>(event);
        if (!note)
            continue;
        uint8_t status, key, velocity;
        note->getBytes(status, key, velocity);
        // Times are in quarter notes: 0.5 at division 96 is tick 48. Rounding absorbs fractions
        // such as 1/480 that a double cannot hold exactly.
        const auto tick = int64_t(std::llround(time * division));
        const auto id = std::make_pair(int(note->channel), int(key));
        if (note->on) {
            open[id].push_back(notes.size());
            // The -1 stays if no end follows, which makes the comparison with the score fail. An
            // end without an open note is dropped.
            notes.push_back({tick, int(note->channel), key, velocity, -1});
        } else if (!open[id].empty()) {
            Note& n = notes[open[id].front()];
            open[id].pop_front();
            n.length = tick - n.tick;
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

std::string makeMIDI(const ScratchFolder& folder, const std::string& name, const std::string& csv,
                     bool expandRunningStatus)
{
    const std::string csvPath = folder.write(name + ".csv", csv);
    const std::string midiPath = folder / (name + ".mid");
    std::vector<std::string> argv{"csvmidi"};
    // Without -x csvmidi leaves out repeated status bytes, so the two reading tests cover both
    // forms.
    if (expandRunningStatus)
        argv.push_back("-x");
    argv.push_back(csvPath);
    argv.push_back(midiPath);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and would not compile in a
    // function that returns a string.
    EXPECT_TRUE(test::runTool(argv)) << csv;
    return midiPath;
}

class ForeignMIDIFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::toolAvailable("csvmidi") || !test::toolAvailable("midicsv"))
            GTEST_SKIP() << "midicsv is not installed (scripts/setup installs it)";
    }
    ScratchFolder folder;
};

TEST_F(ForeignMIDIFiles, TypeZeroFileReadsNoteForNote)
{
    const Score score = makeScore(7, 60, 96);
    // The 2 in the signature row is a power of two, so 3, 2 means 3/4. The Start_track row of
    // trackCSV is cut off because the track already has one here, ahead of the tempo and signature
    // rows.
    const std::string csv = "0, 0, Header, 0, 1, 96\n"
                            "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 3, 2, 24, 8\n" +
                            trackCSV(1, score, score.end).substr(std::string("1, 0, Start_track\n").size()) +
                            "0, 0, End_of_file\n";
    const std::string path = makeMIDI(folder, "type0", csv, true);
    test::LogCapture log;
    MIDIFile file(path);
    ASSERT_TRUE(Pmds_midifile_reader::readFile(path, file));
    EXPECT_FALSE(log.contains("MIDIfile reader error"));
    EXPECT_EQ(file.numTracks, 1u);
    std::vector<Note> expected = score.notes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notesOf(file, 96), expected);
    EXPECT_DOUBLE_EQ(file.length, double(score.end) / 96.0);
    EXPECT_DOUBLE_EQ(file.tempoMap.at(0.0), 120.0);
    EXPECT_EQ(file.timeSignatures.at(0.0), std::make_pair(3, 4));
    // Three quarter notes to a bar, rounded up unless the rest is below 0.0001 of a bar: 1000
    // ticks would be 10.42 quarters or 3.47 bars, so 4 bars.
    const double bars = double(score.end) / 96.0 / 3.0;
    EXPECT_EQ(file.numBars, size_t(std::floor(bars)) + (bars - std::floor(bars) > 0.0001 ? 1 : 0));

    // The other channel messages, byte for byte at their places.
    size_t others = 0;
    for (const auto& [time, event] : file.mergedTrack.events) {
        if (dynamic_cast<const Pmds_note*>(event))
            continue;
        uint8_t s, d1, d2;
        event->getBytes(s, d1, d2);
        const auto tick = std::llround(time * 96);
        char row[96];
        switch (s & 0xF0) {
        case 0xB0: std::snprintf(row, sizeof row, "Control_c, %d, %d, %d", s & 15, d1, d2); break;
        case 0xE0: std::snprintf(row, sizeof row, "Pitch_bend_c, %d, %d", s & 15, d1 | (d2 << 7)); break;
        case 0xC0: std::snprintf(row, sizeof row, "Program_c, %d, %d", s & 15, d1); break;
        default: FAIL() << int(s);
        }
        EXPECT_NE(std::find(score.rows.begin(), score.rows.end(), std::make_pair(int64_t(tick), std::string(row))),
                  score.rows.end())
            << tick << " " << row;
        ++others;
    }
    // The search above finds messages that are not in the score; this count finds missing ones.
    // Each note took two rows, and the remaining rows are the others.
    EXPECT_EQ(others, score.rows.size() - score.notes.size() * 2);
}

TEST_F(ForeignMIDIFiles, TypeOneFileWithRunningStatusReadsNoteForNote)
{
    const Score a = makeScore(11, 80, 480);
    const Score b = makeScore(12, 50, 480, 4);  // channels of their own: no clash with a
    // Closes the tracks a quarter note after the longer score, so file.length has to come from
    // End_track and not from the last event.
    const int64_t end = std::max(a.end, b.end) + 480;
    // Tick 1920 is 4.0 quarter notes at division 480. Tempo is in microseconds per quarter, so
    // 600000 is 60000000 / 600000 = 100 bpm and 400000 is 150.
    const std::string csv = "0, 0, Header, 1, 3, 480\n"
                            "1, 0, Start_track\n1, 0, Tempo, 600000\n1, 0, Time_signature, 4, 2, 24, 8\n"
                            "1, 0, Title_t, \"Piece\"\n"
                            "1, 1920, Tempo, 400000\n1, " + std::to_string(end) + ", End_track\n" +
                            trackCSV(2, a, end) + trackCSV(3, b, end) + "0, 0, End_of_file\n";
    const std::string path = makeMIDI(folder, "type1", csv, false);
    test::LogCapture log;
    MIDIFile file(path);
    ASSERT_TRUE(Pmds_midifile_reader::readFile(path, file));
    EXPECT_FALSE(log.contains("MIDIfile reader error"));
    EXPECT_TRUE(log.contains("TEXT: names : Piece"));
    EXPECT_EQ(file.numTracks, 3u);
    ASSERT_EQ(file.tracks.size(), 3u);
    EXPECT_TRUE(file.tracks.at(0).events.empty());
    std::vector<Note> expected = a.notes;
    expected.insert(expected.end(), b.notes.begin(), b.notes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notesOf(file, 480), expected);
    EXPECT_EQ(file.tempoMap, (std::map<double, double>{{0.0, 100.0}, {4.0, 150.0}}));
    EXPECT_DOUBLE_EQ(file.length, double(end) / 480.0);

    std::vector<MediaInfoRow> rows;
    file.getInfo(rows);
    EXPECT_EQ(rows[2].display, "3");
    EXPECT_EQ(rows[5].display, "4/4");
    // The plain average of the two tempos, (100 + 150) / 2, not weighted by how long each lasts.
    EXPECT_EQ(rows[6].display, "125.000000");
}

// What the writer makes, as another program reads it back.
TEST_F(ForeignMIDIFiles, WrittenFileReadsBackInMidicsv)
{
    auto message = [](uint8_t status, uint8_t d1, uint8_t d2) {
        MIDIEvent e;
        e.status = status;
        e.data1 = d1;
        e.data2 = d2;
        return e;
    };
    SMFWriter::EventList events{
        {0.0, message(0x90, 60, 100)}, {0.5, message(0x91, 64, 80)},  {1.0, message(0x80, 60, 0)},
        {1.25, message(0xB1, 7, 99)},  {2.0, message(0xE1, 0, 0x40)}, {2.5, message(0x91, 64, 0)},
        {3.0, message(0xC2, 12, 0)},   {3.0, message(0xD2, 33, 0)},   {3.0, message(0xA2, 67, 40)},
        {4.0, message(0x9F, 72, 127)},  // never ended
    };
    SMFWriter::TempoList tempos{{0.0, TempoSignature{4, 4, 120.0}}, {2.0, TempoSignature{6, 8, 90.0}}};
    const std::string path = folder / "written.mid";
    ASSERT_TRUE(SMFWriter::writeToPath(path, events, tempos, 1));
    std::string csv;
    ASSERT_TRUE(test::runTool({"midicsv", path}, &csv));
    // Times land on 960 ticks per quarter, so 1.25 becomes 1200. At one tick the messages stand
    // before tempo and signature. 90 bpm gives 60000000 / 90 = 666666.67, cut to 666666, and 6/8
    // is written as 6, 3. The velocity 0 note-on is not turned into a note-off. The note left open
    // gets an end at 3840, the tick of the last event.
    const std::string expected = "0, 0, Header, 1, 1, 960\n"
                                 "1, 0, Start_track\n"
                                 "1, 0, Note_on_c, 0, 60, 100\n"
                                 "1, 0, Tempo, 500000\n"
                                 "1, 0, Time_signature, 4, 2, 24, 8\n"
                                 "1, 480, Note_on_c, 1, 64, 80\n"
                                 "1, 960, Note_off_c, 0, 60, 0\n"
                                 "1, 1200, Control_c, 1, 7, 99\n"
                                 "1, 1920, Pitch_bend_c, 1, 8192\n"
                                 "1, 1920, Tempo, 666666\n"
                                 "1, 1920, Time_signature, 6, 3, 24, 8\n"
                                 "1, 2400, Note_on_c, 1, 64, 0\n"
                                 "1, 2880, Program_c, 2, 12\n"
                                 "1, 2880, Channel_aftertouch_c, 2, 33\n"
                                 "1, 2880, Poly_aftertouch_c, 2, 67, 40\n"
                                 "1, 3840, Note_on_c, 15, 72, 127\n"
                                 "1, 3840, Note_on_c, 15, 72, 0\n"
                                 "1, 3840, End_track\n"
                                 "0, 0, End_of_file\n";
    EXPECT_EQ(csv, expected);
}

} // namespace
} // namespace tarvik
