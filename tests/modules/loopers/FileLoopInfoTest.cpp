/*
 * Checks two stages of a looper's per-file settings: the text form in which they are stored, and
 * the layout of audio and silence regions built from them. The first tests write a map to text and
 * read text back, comparing whole entries and the logged problems. The later ones feed entries and
 * a transport context to buildBarLayout and compare the regions it lays in beats and source
 * frames. Nothing is shared between tests, and neither the files named nor a running transport is
 * needed.
 */
#include "modules/loopers/FileLoopInfo.h"
#include "modules/loopers/LooperBarLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tarvik {
namespace file_loop_info_test {

// Three files are written one line each in name order, every item followed
// by ";", and read back equal.
TEST(FileLoopInfos, WrittenInNameOrderAndReadBackEqual)
{
    FileLoopInfoMap infos;
    FileLoopInfo a;
    a.fileAmplitude = 0.5f;
    a.interpolation = 2;
    a.timeSigNumerator = 3;
    a.timeSigDenominator = 8;
    // Fractions such as 6.5, 97.25 and -350.5 are exact in binary, so both the text and the
    // equality check after reading are free of rounding.
    a.numBeats = 6.5;
    a.origBPM = 97.25;
    a.inPoint = 100;
    a.outPoint = 44100;
    a.meterAdaptation = 0;
    a.stretchType = 1;
    a.pitchShift = -350.5f;
    a.grainSize = 1024.0f;
    // Inserted last name first, so the sorted output below can't come from insertion order.
    infos["zeta.wav"] = a;
    infos["alpha.wav"] = FileLoopInfo{};
    infos["mid.aif"] = FileLoopInfo{};
    infos["mid.aif"].meterAdaptation = 0; // zero fields read back as zero
    infos["mid.aif"].interpolation = 0;

    const std::string text = writeFileLoopInfos(infos);
    // After the name come amplitude, interpolation, time signature, beats, tempo, in and out
    // points, meter adaptation, stretch type, pitch and grain size. Items are known by position
    // alone, so reordering them would change the meaning of stored text.
    EXPECT_EQ(text, "alpha.wav;1;5;4;4;4;120;0;1;1;0;0;800;\n"
                    "mid.aif;1;0;4;4;4;120;0;1;0;0;0;800;\n"
                    "zeta.wav;0.5;2;3;8;6.5;97.25;100;44100;0;1;-350.5;1024;\n");

    FileLoopInfoMap back;
    std::vector<std::string> problems;
    readFileLoopInfos(text, back, problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(back.size(), 3u);
    for (const auto& [name, info] : infos) {
        SCOPED_TRACE(name);
        FileLoopInfo expected = info;
        // The root key and loop flag have no item in the text, so a read entry holds 255 and 0
        // whatever was written.
        expected.rootKey = 255;
        expected.loopFlag = 0;
        EXPECT_EQ(back.at(name), expected);
    }
}

// A line with only a name and an amplitude takes the listed defaults; bad
// items are logged and take their defaults; values are kept in range and
// loop points inside the file; a line without a name is dropped.
TEST(FileLoopInfos, DefaultsAndMalformedItems)
{
    FileLoopInfoMap infos;
    std::vector<std::string> problems;
    readFileLoopInfos("short.wav;0.75;\n", infos, problems);
    EXPECT_TRUE(problems.empty());
    const FileLoopInfo& s = infos.at("short.wav");
    EXPECT_FLOAT_EQ(s.fileAmplitude, 0.75f);
    EXPECT_EQ(std::tie(s.timeSigNumerator, s.timeSigDenominator, s.inPoint, s.outPoint), std::make_tuple(4, 4, 0, 1));
    EXPECT_EQ(s.numBeats, 4.0);
    EXPECT_EQ(s.origBPM, 120.0);
    EXPECT_EQ(s.grainSize, 800.0f);
    // Items missing from a short line don't all match a default-constructed entry: interpolation
    // and meter adaptation read as 0 here, while FileLoopInfo{} is written above with 5 and 1.
    EXPECT_EQ(std::tie(s.interpolation, s.meterAdaptation, s.stretchType), std::make_tuple(0, 0, 0));
    EXPECT_EQ(s.rootKey, 255);

    struct Case {
        const char* line;
        // Null means the line must log no problem at all.
        const char* problem; // a text one logged problem holds
        FileLoopInfo (*expect)();
    };
    const Case cases[] = {
        {"f;x;5;4;4;4;120;0;10;1;0;0;800;", "fileamp decoding",
         [] { FileLoopInfo i; i.fileAmplitude = 0; i.outPoint = 10; return i; }},
        {"f;1;5;4;4;four;1e999;0;10;1;0;nan;big;", "num_beats decoding",
         [] { FileLoopInfo i; i.outPoint = 10; return i; }},
        {"f;1;5;4;4;4;120;0;10;1;0;;800;", "pitch decoding", [] { FileLoopInfo i; i.outPoint = 10; return i; }},
        {"f;9;17;0;3;-2;5000;-40;2147483647;7;-1;99999;2;", "out of range",
         [] {
             // Most values go to the nearest limit: amplitude 9 to 3.162, interpolation 17 to 5,
             // tempo 5000 to 999, grain size 2 to 10. The denominator 3 becomes 4, and -2 beats
             // gives the default 4 rather than a smallest value. The in point -40 becomes 0, which
             // is already the default and so isn't set here.
             FileLoopInfo i;
             i.fileAmplitude = 3.1622776601683795f;
             i.interpolation = 5;
             i.timeSigNumerator = 1;
             i.timeSigDenominator = 4;
             i.numBeats = 4;
             i.origBPM = 999;
             i.outPoint = 999; // the file's last frame
             i.meterAdaptation = 1;
             i.stretchType = 0;
             i.pitchShift = 1200;
             i.grainSize = 10;
             return i;
         }},
        {"f;1;5;4;4;4;120;900;300;1;0;0;800;", "loop points", [] { FileLoopInfo i; i.inPoint = 900; i.outPoint = 901; return i; }},
        {"f;1;5;4;4;4;120;998;5000;1;0;0;800;", "loop points", [] { FileLoopInfo i; i.inPoint = 998; i.outPoint = 999; return i; }},
        {"f;1;5;4;4;4;120;0;10;1;0;0;800;extra;more;", nullptr, [] { FileLoopInfo i; i.outPoint = 10; return i; }},
        {"f;1;2.5;4;4;4;120;0;10;1;0;0;800;", "interpolation decoding",
         [] { FileLoopInfo i; i.interpolation = 0; i.outPoint = 10; return i; }},
    };
    // With 1000 frames the last usable frame is 999. The out point is kept at least one past the
    // in point, so 900 and 300 give 900 and 901, while 998 and 5000 give 998 and 999.
    const FileLoopInfoLimits thousandFrames{[](const std::string&, void*) { return 1000u; }, nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FileLoopInfoMap one;
        problems.clear();
        readFileLoopInfos(std::string(c.line) + "\n", one, problems, thousandFrames);
        FileLoopInfo expected = c.expect();
        expected.rootKey = 255;
        expected.loopFlag = 0;
        ASSERT_EQ(one.count("f"), 1u);
        EXPECT_EQ(one.at("f"), expected);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        // One line can log several problems, so the expected text may be in any of them.
        bool found = false;
        for (const std::string& p : problems)
            found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << (problems.empty() ? "" : problems[0]);
    }
    // The earlier results must go first, as the counts below cover this read alone. Three lines
    // are read: one without a name, a blank one, and one ending in a carriage return. Together
    // they leave one entry and one problem, so the carriage return is accepted silently.
    problems.clear();
    infos.clear();
    readFileLoopInfos(";1;5;\n\nok.wav;1;\r\n", infos, problems);
    EXPECT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos.count("ok.wav"), 1u);
    EXPECT_EQ(problems.size(), 1u);
}

using Region = std::tuple<int32_t, double, double, double, double>; // kind, start, length, first, end

// Flattens a layout into tuples that compare and print easily. Frames of silent regions are
// replaced by 0, so the tests don't depend on what the layout stores there.
std::vector<Region> regionsOf(const BarLayout& layout)
{
    std::vector<Region> out;
    for (const BarRegion& r : layout.regions())
        out.emplace_back(r.kind, r.start, r.length, r.kind == BarRegion::kAudio ? r.firstFrame : 0.0,
                         r.kind == BarRegion::kAudio ? r.endFrame : 0.0);
    return out;
}

// Bars padded with silence or cut to the transport's bar; one region when
// not adapting, or when the bars fill the transport's.
TEST(LooperBarLayout, BarsFollowTheTransportMeter)
{
    constexpr int32_t A = BarRegion::kAudio, S = BarRegion::kSilence;
    // 6000 frames over 6 beats make 1000 frames a beat, so the second bar starts at frame 1000 +
    // 3000 = 4000.
    FileLoopInfo threeFour; // two bars of 3/4 over 6000 frames
    threeFour.timeSigNumerator = 3;
    threeFour.numBeats = 6;
    threeFour.inPoint = 1000;
    threeFour.outPoint = 7000;
    FileLoopInfo twoAndHalf; // 2.5 bars of 4/4
    twoAndHalf.numBeats = 10;
    twoAndHalf.outPoint = 10000;
    // Quarter notes per sample at 120 BPM and 44100 Hz.
    const double qs = 120.0 / 60.0 / 44100.0;
    struct Case {
        const char* what;
        FileLoopInfo info;
        BarLayoutContext context;
        std::vector<Region> expected;
    };
    // Under 2/4 each 3/4 bar loses its third beat: the first plays frames 1000 to 3000, and the
    // second still starts at 4000, skipping 3000 to 4000. Under 4/4 the 2.5 bars stay one region,
    // and 2 beats of silence round 10 up to 12.
    const Case cases[] = {
        {"3/4 under 4/4", threeFour, {true, 4.0, qs}, {{A, 0, 3, 1000, 4000}, {S, 3, 1, 0, 0}, {A, 4, 3, 4000, 7000}, {S, 7, 1, 0, 0}}},
        {"3/4 under 2/4", threeFour, {true, 2.0, qs}, {{A, 0, 2, 1000, 3000}, {A, 2, 2, 4000, 6000}}},
        {"3/4 under 3/4", threeFour, {true, 3.0, qs}, {{A, 0, 6, 1000, 7000}}},
        {"3/4 not adapted", threeFour, {false, 4.0, qs}, {{A, 0, 6, 1000, 7000}}},
        {"2.5 bars under 4/4", twoAndHalf, {true, 4.0, qs},
         {{A, 0, 10, 0, 10000}, {S, 10, 2, 0, 0}}},
        {"2.5 bars under 3/4", twoAndHalf, {true, 3.0, qs},
         {{A, 0, 3, 0, 3000}, {S, 3, 0, 0, 0}, {A, 3, 3, 4000, 7000}, {A, 6, 2, 8000, 10000}, {S, 8, 1, 0, 0}}},
        {"2.5 bars under 6/4", twoAndHalf, {true, 6.0, qs},
         {{A, 0, 4, 0, 4000}, {S, 4, 2, 0, 0}, {A, 6, 4, 4000, 8000}, {S, 10, 2, 0, 0}, {A, 12, 2, 8000, 10000}, {S, 14, 4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarLayout layout;
        buildBarLayout(c.info, c.context, layout);
        std::vector<Region> expected;
        for (const Region& r : c.expected)
            if (std::get<2>(r) > 0.0) // zero-length regions are never laid
                expected.push_back(r);
        EXPECT_EQ(regionsOf(layout), expected);
    }
}

// Loops without length, and the longest loop, never overflow the storage.
TEST(LooperBarLayout, EmptyAndLongestLoops)
{
    BarLayout layout;
    FileLoopInfo none;
    none.outPoint = none.inPoint;
    buildBarLayout(none, {true, 4.0, 0.0}, layout);
    EXPECT_TRUE(layout.empty());
    FileLoopInfo longest;
    // A bar is a single 1/32 beat, so 256 beats make 256 bars. Each needs an audio and a silent
    // region under the 4-quarter transport bar, hence 512 regions and 1024 quarters in total.
    longest.timeSigNumerator = 1;
    longest.timeSigDenominator = 32;
    longest.numBeats = 256;
    longest.outPoint = 1 << 20;
    // Taken before the large build, so an equal capacity afterwards shows that the region storage
    // didn't grow.
    const size_t capacity = layout.regions().capacity();
    buildBarLayout(longest, {true, 4.0, 0.0}, layout);
    EXPECT_EQ(layout.size(), 512u);
    EXPECT_EQ(layout.regions().capacity(), capacity);
    EXPECT_DOUBLE_EQ(layout.totalLength(), 256 * 4.0);
    longest.numBeats = 1e9; // beyond the range: capped, not grown
    buildBarLayout(longest, {true, 4.0, 0.0}, layout);
    EXPECT_LE(layout.size(), BarLayout::kCapacity);
    EXPECT_EQ(layout.regions().capacity(), capacity);
}

} // namespace file_loop_info_test
} // namespace tarvik
