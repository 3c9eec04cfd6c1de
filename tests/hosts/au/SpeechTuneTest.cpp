/*
 * Tests the pure text side of speech, without a unit or an engine. tuneLines() splits a phoneme
 * text into entries, one a line or one a word, and entryText() turns an entry into what is spoken,
 * with duration and pitch rewritten. The limits on size and line count come last.
 */
#include "hosts/au/SpeechTune.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

TEST(SpeechTuneTest, PhonemeItemsCarryTheNotesPitchInSixDigits)
{
    EXPECT_EQ(SpeechTune::singlePhoneme("AE", 120.9, 440.0), "[[inpt TUNE]]AE {D 120; P 440:0 440:100}");
    // Six significant digits, so 261.6255653 becomes 261.626, and 220 gets no trailing zeros.
    EXPECT_EQ(SpeechTune::pitchPart(double(261.6255653f)), "261.626:0 261.626:100}");
    EXPECT_EQ(SpeechTune::pitchPart(220.0), "220:0 220:100}");
    // A phoneme is chosen by its index in this list, so an entry added at the front would shift
    // every later choice.
    EXPECT_EQ(SpeechTune::kPhonemes.front(), std::string("%"));
    EXPECT_EQ(SpeechTune::kPhonemes[2], std::string("AE"));
    EXPECT_EQ(SpeechTune::kPhonemes.back(), std::string("Z"));
}

TEST(SpeechTuneTest, LinesEndAtLineFeedCarriageReturnOrBoth)
{
    EXPECT_EQ(SpeechTune::splitLines("a\nb\rc\r\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An empty line in the middle is kept, but the line feed at the very end doesn't open another
    // one.
    EXPECT_EQ(SpeechTune::splitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(SpeechTuneTest, TuneLinesAndWordGroups)
{
    // Mixes the three line endings and adds a line without the tune markers, which must vanish
    // without splitting its word.
    const std::string text = "{W hello}\nh {D 50; P 100:0 100:100}\nAX {D 80; P 110:0 110:100}\r\n"
                             "junk\n{W you}\r"
                             "y {D 60; P 120:0 120:100}\n";
    EXPECT_EQ(SpeechTune::tuneLines(text, false),
              (std::vector<std::string>{"h {D 50; P 100:0 100:100}", "AX {D 80; P 110:0 110:100}",
                                        "y {D 60; P 120:0 120:100}"}));
    // The phonemes of a word are joined by |||, which entryText() later turns into line feeds.
    EXPECT_EQ(SpeechTune::tuneLines(text, true),
              (std::vector<std::string>{"h {D 50; P 100:0 100:100}|||AX {D 80; P 110:0 110:100}",
                                        "y {D 60; P 120:0 120:100}"}));
    EXPECT_TRUE(SpeechTune::tuneLines("{W a}\n{W b}\n", true).empty()) << "empty words are not entries";
}

TEST(SpeechTuneTest, EntriesAreRewrittenForScaleAndPitch)
{
    const std::string line = "AE {D 120; P 300:0 310:100}";
    // Durations are cut to whole numbers: 120 * 0.333 = 39.96 gives 39.
    struct Case {
        double scale;
        bool overridePitch;
        const char* text;
    } cases[] = {
        {1.0, false, "[[inpt TUNE]]AE {D 120; P 300:0 310:100}"},
        {2.0, false, "[[inpt TUNE]]AE {D 240; P 300:0 310:100}"},
        {0.333, false, "[[inpt TUNE]]AE {D 39; P 300:0 310:100}"},
        {1.0, true, "[[inpt TUNE]]AE {D 120; P 440:0 440:100}"},
        {2.0, true, "[[inpt TUNE]]AE {D 240; P 440:0 440:100}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeechTune::entryText(line, false, c.scale, c.overridePitch, 440.0), c.text)
            << c.scale << " " << c.overridePitch;
    // The pitch of 0 is never written, since the override is off.
    EXPECT_EQ(SpeechTune::entryText("h {D 50; P 100:0 100:100}|||AX {D 80; P 110:0 110:100}", true, 2.0, false, 0),
              "[[inpt TUNE]]h {D 100; P 100:0 100:100}\nAX {D 160; P 110:0 110:100}\n");
    EXPECT_EQ(SpeechTune::entryText("odd text", false, 2.0, true, 440.0), "[[inpt TUNE]]odd text")
        << "a piece without the markers is written as is";
}

TEST(SpeechTuneTest, TextsFromOutsideAreBounded)
{
    // The two-byte character would fill bytes kMaxTextBytes and the one after it. Only its first
    // byte fits, so both are dropped and the result is one byte short of the limit.
    std::string text(SpeechTune::kMaxTextBytes - 1, 'a');
    text += "\xC3\xA9tail";  // a two-byte character across the limit
    const std::string cut = SpeechTune::bounded(text);
    EXPECT_EQ(cut.size(), SpeechTune::kMaxTextBytes - 1) << "never inside a UTF-8 sequence";

    std::string many;
    for (size_t i = 0; i < SpeechTune::kMaxLines + 10; ++i)
        many += "t {D 1; P 1:0 1:100}\n";
    EXPECT_EQ(SpeechTune::tuneLines(many, false).size(), SpeechTune::kMaxLines);
}

} // namespace
} // namespace tarvik::test
