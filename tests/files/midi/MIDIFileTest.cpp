/*
 * Checks how MIDIFile turns tracks, signatures and tempos into bars, a merged event list and info
 * rows. Each test fills a file by hand, without reading any bytes, then calls init(), which does
 * the analysis, and looks at the results. The tracks and signatures therefore have to be in place
 * before init(). Positions and lengths are in quarter notes.
 */
#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_note.h"
#include "support/LogCapture.h"
#include "util/SettingNames.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::LogCapture;

// Sets "MIDI.roundMIDIFilesToNextBar" for one scope.
class Rounding {
public:
    explicit Rounding(int32_t value) { writeConfigIntValue(setting::MIDI_roundMIDIFilesToNextBar, value); }
    // Writes 0, not the value found before, so tests that use no Rounding get unrounded lengths
    // afterwards. The object must live until init() has run.
    ~Rounding() { writeConfigIntValue(setting::MIDI_roundMIDIFilesToNextBar, 0); }
};

struct Bar {
    double start, end;
    int numerator, denominator;
    bool operator==(const Bar&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bar& b)
{
    return out << b.start << "-" << b.end << " " << b.numerator << "/" << b.denominator;
}

std::vector<Bar> barsOf(const MIDIFile& file)
{
    std::vector<Bar> out;
    for (const MIDIBar& b : file.bars) {
        // Indices must run from 0 without gaps, in the order of the list.
        EXPECT_EQ(b.index, int(out.size()));
        out.push_back({b.start, b.end, b.numerator, b.denominator});
    }
    return out;
}

TEST(MIDIFileBars, LaidOutFromTheSignatures)
{
    struct Case {
        const char* name;
        double length;
        std::vector<std::tuple<double, int, int>> signatures;
        int rounding;
        double lengthAfter;
        std::vector<Bar> bars;
    };
    // A bar lasts numerator * 4 / denominator quarter notes, so 6/8 takes 3. Bars go on until they
    // cover the length: 8 quarters in 3/4 need three and end at 9. A signature inside a bar rules
    // that whole bar, as with 3/4 at 6, where the bar from 4 ends at 7. One beyond the end still
    // has bars laid out up to it. A remainder as small as 0.00001 adds no bar, but a file has at
    // least one.
    const Case cases[] = {
        {"4/4 of 10 quarters", 10, {{0, 4, 4}}, 0, 10, {{0, 4, 4, 4}, {4, 8, 4, 4}, {8, 12, 4, 4}}},
        {"rounded", 10, {{0, 4, 4}}, 1, 12, {{0, 4, 4, 4}, {4, 8, 4, 4}, {8, 12, 4, 4}}},
        {"rounding keeps a multiple", 8, {}, 1, 8, {{0, 4, 4, 4}, {4, 8, 4, 4}}},
        {"8 quarters in 3/4", 8, {{0, 3, 4}}, 0, 8, {{0, 3, 3, 4}, {3, 6, 3, 4}, {6, 9, 3, 4}}},
        {"3/4 from quarter 6", 10, {{0, 4, 4}, {6, 3, 4}}, 0, 10, {{0, 4, 4, 4}, {4, 7, 3, 4}, {7, 10, 3, 4}}},
        {"6/8 at 8", 11, {{0, 4, 4}, {8, 6, 8}}, 0, 11, {{0, 4, 4, 4}, {4, 8, 4, 4}, {8, 11, 6, 8}}},
        {"signature beyond the end", 2, {{0, 4, 4}, {8, 2, 4}}, 0, 2, {{0, 4, 4, 4}, {4, 8, 4, 4}}},
        {"no signature", 5, {}, 0, 5, {{0, 4, 4, 4}, {4, 8, 4, 4}}},
        {"empty file", 0, {}, 0, 4, {{0, 4, 4, 4}}},
        {"a hair over a bar", 4.00001, {}, 0, 4.00001, {{0, 4, 4, 4}}},
        {"a sliver of a bar", 0.00001, {}, 0, 0.00001, {{0, 4, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rounding rounding(c.rounding);
        MIDIFile file;
        // Matters for the empty file, since merely naming tracks[0] would add a track.
        if (c.length > 0)
            file.tracks[0].length = c.length;
        for (auto [position, numerator, denominator] : c.signatures)
            file.addTimeSignature(position, numerator, denominator);
        file.init();
        EXPECT_DOUBLE_EQ(file.length, c.lengthAfter);
        EXPECT_EQ(barsOf(file), c.bars);
        EXPECT_EQ(file.numBars, c.bars.size());
    }
}

TEST(MIDIFileBars, AbsurdSignaturesNeitherDivideByZeroNorRunAway)
{
    LogCapture log;
    MIDIFile file;
    file.tracks[0].length = 100;
    file.addTimeSignature(0, 0, 4);             // refused
    file.addTimeSignature(0, 4, 0);             // refused
    file.addTimeSignature(0, 4, 1e300);         // refused
    // The refused ones left position 0 free, so this one counts. Its bar lasts 4 / 2^30 quarters,
    // and 100 quarters would need about 27 billion bars, so the layout has to stop at kMaxBars.
    file.addTimeSignature(0, 1, double(1 << 30));  // kept: 1/1073741824
    file.init();
    EXPECT_TRUE(log.contains("time signature 0/4 at ppq:0.000000 ignored"));
    EXPECT_TRUE(log.contains("time signature 4/0 at ppq:0.000000 ignored"));
    EXPECT_EQ(file.numBars, MIDIFile::kMaxBars);
    EXPECT_TRUE(log.contains("MIDI file has more than 100000 bars, bars laid out up to there"));

    MIDIFile huge;
    // Even in 4/4 this length asks for 2.5e17 bars.
    huge.tracks[0].length = 1e18;
    huge.init();
    EXPECT_EQ(huge.numBars, MIDIFile::kMaxBars);
}

TEST(MIDIFileTracks, MissingTracksAreAddedAndTracksMergeInOrder)
{
    MIDIFile file;
    auto* a = new Pmds_note(0, 60, 100, 1.0, true);
    auto* b = new Pmds_note(0, 61, 100, 1.0, true);
    auto* c = new Pmds_note(0, 62, 100, 0.5, true);
    auto* d = new Pmds_note(0, 63, 100, 1.0, true);
    file.tracks[3].add(1.0, a);
    file.tracks[3].add(1.0, b);
    file.tracks[0].add(0.5, c);
    file.tracks[0].add(1.0, d);
    file.tracks[3].length = 6;
    file.init();
    EXPECT_EQ(file.tracks.size(), 4u);
    EXPECT_DOUBLE_EQ(file.length, 6.0);
    std::vector<Pmds_midiEvent*> merged;
    for (const auto& [time, event] : file.mergedTrack.events)
        merged.push_back(event);
    // Sorted by time, then by track number, then by order of adding: at 1.0, d of track 0 comes
    // before a and b of track 3. The merged track holds the same pointers as the tracks, not
    // copies.
    EXPECT_EQ(merged, (std::vector<Pmds_midiEvent*>{c, d, a, b}));
    // A second analysis does not merge twice.
    file.init();
    EXPECT_EQ(file.mergedTrack.events.size(), 4u);
}

TEST(MIDIFileInfo, Rows)
{
    MIDIFile file("/music/song.mid");
    file.numTracks = 2;
    file.tracks[0].length = 10;
    file.tempoMap[0.0] = 100.0;
    // This tempo holds for only the last half quarter, yet the mean below is (100 + 140) / 2 =
    // 120, because durations do not count.
    file.tempoMap[9.5] = 140.0;
    file.addTimeSignature(0, 4, 4);
    file.addTimeSignature(8, 6, 8);
    file.addTimeSignature(8, 3, 4);  // the first at a position wins
    file.init();
    std::vector<MediaInfoRow> rows;
    EXPECT_TRUE(file.getInfo(rows));
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<std::tuple<int, std::string, int, std::string>> expected = {
        {0, "File", MediaInfoRow::Text, "/music/song.mid"},
        {1, "Filename", MediaInfoRow::Text, "song.mid"},
        {2, "Tracks", MediaInfoRow::Integer, "2"},
        {3, "Mesures", MediaInfoRow::Integer, "3"},
        {4, "Beats", MediaInfoRow::Real, "10.000000"},
        {5, "Time Sig", MediaInfoRow::Text, "variable"},
        {6, "Mean BPM", MediaInfoRow::Real, "120.000000"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].label, std::get<1>(expected[i]));
        EXPECT_EQ(rows[i].kind, std::get<2>(expected[i]));
        EXPECT_EQ(rows[i].display, std::get<3>(expected[i]));
    }
    EXPECT_EQ(rows[2].intValue, 2);
    EXPECT_EQ(rows[3].intValue, 3);
    EXPECT_DOUBLE_EQ(rows[6].realValue, 120.0);
    EXPECT_EQ(file.timeSignatures.at(8.0), std::make_pair(6, 8));
    EXPECT_EQ(file.getType(), MediaFile::MIDI);

    // One signature shows itself; without tempo events a file plays at 120.
    MIDIFile plain("/music/plain.mid");
    plain.addTimeSignature(0, 7, 8);
    plain.init();
    rows.clear();
    plain.getInfo(rows);
    EXPECT_EQ(rows[5].display, "7/8");
    // The 120 appears in the row only; it is not put into the map.
    EXPECT_TRUE(plain.tempoMap.empty());
    EXPECT_EQ(rows[6].display, "120.000000");
}

} // namespace
} // namespace tarvik
