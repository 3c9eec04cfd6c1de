/*
 * Checks the arithmetic and text rules behind the generic controls without opening a window: grid
 * width and filler cells, how typed values are converted and accepted, how long an LED stays lit,
 * and which file name a save ends up with. Each test builds its own Parameter or LEDState objects
 * or calls static functions, so none depends on another. Cases that differ only in data sit in
 * local tables, and the loops over them stream the typed text so that a failure names its row.
 */
#include "model/parameters/Parameter.h"
#include "widgets/controls/LEDState.h"
#include "widgets/generic/FileSelectorRules.h"
#include "widgets/generic/GenericLayout.h"
#include "widgets/generic/ValueEntry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

TEST(GenericLayout, RowWidthColumnsAndFillers)
{
    using L = GenericLayout;
    constexpr auto k = toGUIKind;
    // "Num Columns" 2 with three 2-cell rows: four grid columns, so rows 1
    // and 2 share the first line and row 3 starts the second.
    const int width = L::rowWidth({k(Control::Checkbox), k(Control::Choice), k(Control::TextBox)});
    EXPECT_EQ(width, 2);
    // Grid columns are the column count times the row width: 2 * 2 = 4, and a count of 0 gives 0
    // rather than being raised to one.
    EXPECT_EQ(L::gridColumns(2, width), 4);
    EXPECT_EQ(L::gridColumns(0, width), 0);

    // A slider anywhere (also one without a row) makes rows three cells wide.
    EXPECT_EQ(L::rowWidth({k(Control::Knob), k(Control::Slider), k(Control::None), 25}), 3);
    // Fillers are the cells a row leaves empty: a slider without its text box takes 2 of 3, a knob
    // takes 1 of 3 or 1 of 2, and a full slider takes all 3.
    EXPECT_EQ(L::fillers(k(Control::SliderNoTextBox), 3), 1);
    EXPECT_EQ(L::fillers(k(Control::Knob), 3), 2);
    EXPECT_EQ(L::fillers(k(Control::Knob), 2), 1);
    EXPECT_EQ(L::fillers(k(Control::Slider), 3), 0);
    EXPECT_EQ(L::cellsOfKind(20), 0);
    EXPECT_FALSE(L::hasRow(20));
    EXPECT_EQ(L::rowWidth({}), 0);
}

TEST(ValueEntry, DecibelTextAndSliderEntries)
{
    // The value 0 has no finite logarithm, so the decibel text falls back to a fixed floor instead
    // of minus infinity.
    Parameter silent(nullptr, 0, "Level", 0.0, 0.0, 1.0, 0.01, 1, false, "", 2, Parameter::CurveDecibel);
    EXPECT_EQ(ValueEntry::shownText(silent), "-99999.0");

    // The text is in decibels, the resulting value a linear gain: 6 gives 10^(6/20), about 1.995
    // and inside 0 to 2, while 7 gives about 2.239 and is refused. -9999 underflows to 0, which
    // the range allows. -10000 would also give 0 yet is refused, so the typed number has a lower
    // limit besides the range.
    Parameter gain(nullptr, 1, "Gain", 1.0, 0.0, 2.0, 0.01, 1, false, "", 2, Parameter::CurveAmplitudeCube);
    struct Case {
        const char* text;
        bool accepted;
        double value;
    } cases[] = {
        {"6", true, 1.9952623149688795},
        {"7", false, 0.0},
        {"-9999", true, std::pow(10.0, -9999.0 * 0.05)},
        {"-10000", false, 0.0},
        {"abc", false, 0.0},
        {"", false, 0.0},
    };
    for (const Case& c : cases) {
        // Starts outside the range, so an accepted entry that never wrote its result would fail
        // the comparison.
        double value = -1.0;
        EXPECT_EQ(ValueEntry::sliderEntry(gain, c.text, value), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_NEAR(value, c.value, 1e-9) << c.text;
        }
    }

    // A linear curve takes the number as typed. The bound 200 itself is accepted, and 19.99 is
    // refused rather than clamped to 20.
    Parameter linear(nullptr, 2, "Freq", 100.0, 20.0, 200.0, 1.0, 1, false, "Hz", 1, Parameter::CurveLinear);
    double value = 0.0;
    EXPECT_TRUE(ValueEntry::sliderEntry(linear, "200", value));
    EXPECT_DOUBLE_EQ(value, 200.0);
    EXPECT_FALSE(ValueEntry::sliderEntry(linear, "19.99", value));
}

// The slider's text box is sized to every digit of the larger bound, its
// sign and six decimals, as "%f" writes a value.
TEST(ValueEntry, WidestTextHoldsEveryValueInRange)
{
    Parameter decay(nullptr, 0, "Decay", 12706.67058, 1.0, 60000.0, 0.01, 1, false, "ms", 3, Parameter::CurveLinear);
    // The eights only hold digit places: 60000 has five digits, so the width is 5 + 1 + 6 = 12
    // characters, the same as "12706.670580".
    EXPECT_EQ(ValueEntry::widestText(decay), "88888.888888");
    std::string shown = ValueEntry::shownText(decay);
    EXPECT_EQ(shown.size(), ValueEntry::widestText(decay).size()) << shown;
    Parameter pan(nullptr, 1, "Pan", 0.0, -1.0, 1.0, 0.01, 1, false, "", 2, Parameter::CurveLinear);
    EXPECT_EQ(ValueEntry::widestText(pan), "-8.888888");
    Parameter level(nullptr, 2, "Level", 0.0, 0.0, 2.0, 0.01, 1, false, "dB", 2, Parameter::CurveDecibel);
    EXPECT_EQ(ValueEntry::widestText(level), "-88888.888888");  // "-99999.0" at 0
}

TEST(ValueEntry, TextBoxEntriesFollowTheDecimals)
{
    // With 0 decimals the whole text must be an integer, so "1.5" and "12abc" fail. The twenty
    // nines exceed 64 bits and must be refused, not wrapped into the range.
    Parameter whole(nullptr, 0, "Count", 3.0, 0.0, 100.0, 1.0, 4, false, "", 0, Parameter::CurveLinear);
    Parameter fine(nullptr, 1, "Amount", 0.5, 0.0, 100.0, 0.1, 4, false, "", 2, Parameter::CurveLinear);
    struct Case {
        Parameter* parameter;
        const char* text;
        bool accepted;
        double value;
    } cases[] = {
        {&whole, "12", true, 12.0},   {&whole, "1.5", false, 0.0},  {&whole, "12abc", false, 0.0},
        {&whole, "", false, 0.0},     {&whole, "101", false, 0.0},  {&whole, "99999999999999999999", false, 0.0},
        {&fine, "1.5", true, 1.5},    {&fine, "100", true, 100.0},  {&fine, "-0.1", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = -1.0;
        EXPECT_EQ(ValueEntry::textBoxEntry(*c.parameter, c.text, value), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    // Other types take any text.
    Parameter name(nullptr, 2, "Name", "x", 4, false);
    double unused = 0.0;
    EXPECT_TRUE(ValueEntry::textBoxEntry(name, "12abc", unused));
}

TEST(LEDState, FlashLastsFiftyMillisecondsAtSixtyTicks)
{
    LEDState led;
    EXPECT_FALSE(led.isLit());
    led.flash();
    const double tick = 1000.0 / 60.0;
    // The tick of the update that set the flash, then the next: still lit;
    // the third goes dark.
    EXPECT_TRUE(led.tick(tick));
    EXPECT_TRUE(led.isLit());
    // tick() returns whether the lit state changed, not whether the LED is lit. Two ticks make
    // 33.3 ms, so nothing changes here; the third completes 50 ms.
    EXPECT_FALSE(led.tick(tick));
    EXPECT_TRUE(led.isLit());
    EXPECT_TRUE(led.tick(tick));
    EXPECT_FALSE(led.isLit());

    led.gate(true);
    EXPECT_TRUE(led.tick(tick));
    EXPECT_TRUE(led.isLit());
    // A gate has no time limit: ten seconds in one tick leave it lit, where a flash would have
    // ended.
    EXPECT_FALSE(led.tick(10000.0));
    EXPECT_TRUE(led.isLit());
}

TEST(FileSelectorRules, SaveExtensionFollowsTheChosenFilter)
{
    using R = FileSelectorRules;
    // Wave first when Wave is preferred: "take.aif" becomes "take.wav".
    EXPECT_EQ(R::saveFilter(R::Audio, 1).rfind("Wave (*.wav)|*.wav|AIFF", 0), 0u);
    // The preferred format is listed first, so filter 0 means wav with preference 1 and aiff with
    // preference 0.
    EXPECT_EQ(R::withExtension("/tmp/take.aif", R::expectedExtension(R::Audio, 0, 1)), "/tmp/take.wav");
    EXPECT_EQ(R::withExtension("/tmp/take.aif", R::expectedExtension(R::Audio, 0, 0)), "/tmp/take.aiff");
    EXPECT_EQ(R::withExtension("/tmp/song.MID", R::expectedExtension(R::MIDI, 0, 0)), "/tmp/song.MID");
    // Neither the leading dot of a file name nor a dot in a folder name starts an extension, so
    // here and in the next case the extension is appended, not swapped.
    EXPECT_EQ(R::withExtension("/tmp/.hidden", "pv"), "/tmp/.hidden.pv");
    EXPECT_EQ(R::withExtension("/tmp/dir.v2/take", "w64"), "/tmp/dir.v2/take.w64");
    EXPECT_EQ(R::typeOf("midi"), R::UnknownType);
    EXPECT_STREQ(R::folderSetting(R::PVOC), "Application.pvocDir");
    EXPECT_EQ(R::fileName("/a/b/loop.wav"), "loop.wav");
}

TEST(FileSelectorRules, ATypedExtensionOfAFormatPicksItOverTheFilter)
{
    using R = FileSelectorRules;
    // An extension belonging to the type is kept, in either case, whatever the filter says.
    // Otherwise the filter's extension is appended, or replaces a foreign one: "render.txt"
    // becomes "render.wav", and "take.wav" saved as MIDI becomes "take.mid".
    const struct {
        R::Type type;
        const char* typed;
        int filter;  // AIFF first (preferred format 0)
        const char* saved;
    } cases[] = {
        {R::Audio, "/tmp/render.wav", 0, "/tmp/render.wav"},
        {R::Audio, "/tmp/render.WAV", 0, "/tmp/render.WAV"},
        {R::Audio, "/tmp/render.flac", 1, "/tmp/render.flac"},
        {R::Audio, "/tmp/render", 0, "/tmp/render.aiff"},
        {R::Audio, "/tmp/render.txt", 1, "/tmp/render.wav"},
        {R::Audio, "/tmp/mix.v2/render", 2, "/tmp/mix.v2/render.flac"},
        {R::MIDI, "/tmp/take.midi", 0, "/tmp/take.midi"},
        {R::MIDI, "/tmp/take.wav", 0, "/tmp/take.mid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::savedName(c.type, c.typed, c.filter, 0), c.saved) << c.typed;
}

} // namespace
} // namespace tarvik
