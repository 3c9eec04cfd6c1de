/*
 * Pins down the small rules behind the plug-in editor windows: key translation, slider positions,
 * typed numbers, window sizes, frame styles and save paths. The functions under test are called
 * directly with plain values, so no window is opened. Most tests walk a table of inputs and
 * expected results and print the input when a row fails.
 */
#include "hosts/common/PluginEditorGeometry.h"
#include "widgets/plugins/common/EditorFrameLayout.h"
#include "widgets/plugins/common/EditorFrameStyle.h"
#include "widgets/plugins/vst2/GenericRowRules.h"
#include "widgets/plugins/vst2/VSTKeyMap.h"
#include "widgets/plugins/vst2/VSTWindowFrame.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/toplevel.h>

namespace tarvik::test {
namespace {

// A letter is sent in lower case whatever the shift state, which travels in the modifier alone:
// 'A' with shift gives 97 and 1. Several main keys carry both a character and a virtual key, while
// the numpad keys here carry the virtual key only: Return gives 3 and 4, numpad Enter 0 and 4.
// Keys without a counterpart, such as F13, give zero for both.
TEST(VSTKeyMapTest, KeysReachTheEditorAsCharacterVirtualKeyAndOneModifier)
{
    struct Case {
        int keyCode;
        bool control, shift, alt;
        int32_t index, value;
        float modifier;
    };
    const Case cases[] = {
        {'A', false, true, false, 97, 0, 1.0f},
        {'z', false, false, false, 'z', 0, 0.0f},
        {WXK_LEFT, false, false, false, 28, 11, 0.0f},
        {WXK_NUMPAD_LEFT, false, false, false, 0, 11, 0.0f},
        {WXK_NUMPAD_ENTER, false, false, false, 0, 4, 0.0f},
        {WXK_RETURN, false, false, false, 3, 4, 0.0f},
        {WXK_PAGEDOWN, false, false, false, 12, 16, 0.0f},
        {WXK_END, false, false, false, 4, 9, 0.0f},
        {WXK_DELETE, false, false, false, 127, 22, 0.0f},
        {WXK_NUMPAD7, false, false, false, 0, 31, 0.0f},
        {WXK_F12, false, false, false, 0, 51, 0.0f},
        {WXK_NUMPAD_F4, false, false, false, 0, 43, 0.0f},
        {WXK_NUMPAD_EQUAL, false, false, false, 0, 57, 0.0f},
        {WXK_F13, false, false, false, 0, 0, 0.0f},
        {WXK_CAPITAL, false, false, false, 0, 0, 0.0f},
        // One modifier only: control wins over shift, shift over alt.
        {'A', true, true, true, 97, 0, 8.0f},
        {WXK_SHIFT, false, true, true, 0, 54, 1.0f},
        {WXK_ALT, false, false, true, 0, 56, 2.0f},
    };
    for (const Case& c : cases) {
        const VSTKey key = VSTKey::fromToolkit(c.keyCode, c.control, c.shift, c.alt);
        EXPECT_EQ(key.index, c.index) << c.keyCode;
        EXPECT_EQ(key.value, c.value) << c.keyCode;
        // Exact comparison works because the modifiers are small whole numbers, which a float
        // holds exactly.
        EXPECT_EQ(key.modifier, c.modifier) << c.keyCode;
    }
}

TEST(GenericRowRulesTest, SliderTruncatesTheNormalizedValueOverItsRange)
{
    EXPECT_EQ(GenericRowRules::sliderPosition(0.0), 0);
    EXPECT_EQ(GenericRowRules::sliderPosition(1.0), 255);
    // 0.999 * 255 is 254.745 and 0.5 * 255 is 127.5; both lose their fraction, so 255 is reached
    // only from 1.0 up.
    EXPECT_EQ(GenericRowRules::sliderPosition(0.999), 254);
    EXPECT_EQ(GenericRowRules::sliderPosition(0.5), 127);
    EXPECT_EQ(GenericRowRules::sliderPosition(1.5), 255) << "a value past the range stays on the slider";
    EXPECT_EQ(GenericRowRules::sliderPosition(-0.5), 0);
    EXPECT_DOUBLE_EQ(GenericRowRules::sliderValue(255), 1.0);
}

TEST(GenericRowRulesTest, TextCountsOnlyAsOneNumberWithinTheRange)
{
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    // Comma and point both serve as the decimal mark and leading spaces are skipped, but anything
    // after the number, even one space, refuses the text. "nan" parses as a number in many
    // libraries, yet it lies in no range and is refused too.
    const Case cases[] = {
        {"0,5", true, 0.5}, {"0.5", true, 0.5},   {"  0.25", true, 0.25}, {"1e-1", true, 0.1},
        {"0.5 ", false, 0}, {"0.5dB", false, 0},  {"abc", false, 0},      {"", false, 0},
        {"1.5", false, 0},  {"-0.1", false, 0},   {"1", true, 1.0},       {"nan", false, 0},
    };
    for (const Case& c : cases) {
        // Starts outside the range 0 to 1, so an accepted text that left value unwritten would be
        // noticed.
        double value = -7.0;
        EXPECT_EQ(GenericRowRules::acceptText(c.text, 0.0, 1.0, value), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(PluginEditorGeometryTest, PluginSidesAreBoundedAndTheClientAreaFitsTheView)
{
    EXPECT_EQ(PluginEditorGeometry::boundSide(0), 400);
    // A side out of bounds is replaced by 400, not moved to the nearest limit: 6000 gives 400
    // although 5280 is kept.
    EXPECT_EQ(PluginEditorGeometry::boundSide(6000), 400);
    EXPECT_EQ(PluginEditorGeometry::boundSide(-20), 400);
    EXPECT_EQ(PluginEditorGeometry::boundSide(5280), 5280);
    EXPECT_EQ(PluginEditorGeometry::boundSide(500), 500);
    struct Case {
        int viewWidth, viewHeight, rowsHeight;
        int top, clientWidth, clientHeight;
    };
    // The view's top is the larger of 50 and the rows' height, and the client height is that top
    // plus the view's height: rows of 76 over a view of 372 give 76 and 448. Negative view sides
    // count as 0.
    const Case cases[] = {
        // Rows within 50: the view at y 50 and nothing below or beside it.
        {500, 300, 40, 50, 500, 350},
        // Taller rows move the view down; the client area grows by as much.
        {392, 372, 76, 76, 392, 448},
        {633, 225, 76, 76, 633, 301},
        // A view narrower than the rows: the frame still fits the view.
        {200, 100, 50, 50, 200, 150},
        // No view: only the rows.
        {0, 0, 76, 76, 0, 76},
        {-5, -5, 40, 50, 0, 50},
    };
    for (const Case& c : cases) {
        const EditorFrameLayout::Layout layout = EditorFrameLayout::forView(c.viewWidth, c.viewHeight, c.rowsHeight);
        EXPECT_EQ(layout.viewTop, c.top) << c.viewWidth << "x" << c.viewHeight;
        EXPECT_EQ(layout.clientWidth, c.clientWidth) << c.viewWidth << "x" << c.viewHeight;
        EXPECT_EQ(layout.clientHeight, c.clientHeight) << c.viewWidth << "x" << c.viewHeight;
    }
}

TEST(VSTWindowFrameTest, EditorFrameFloatsWhenAskedAndResizesOnlyWithManualResize)
{
    // Not a window, just a pointer that isn't null. This works as long as EditorFrameStyle::of
    // only compares the parent with null and never follows it.
    wxWindow* parent = reinterpret_cast<wxWindow*>(1);
    VSTWindowFactories::EditorFrame frame;
    long style = EditorFrameStyle::of(frame, parent);
    EXPECT_EQ(style & (wxRESIZE_BORDER | wxMAXIMIZE_BOX), 0);
    EXPECT_EQ(style & wxFRAME_FLOAT_ON_PARENT, 0);
    EXPECT_NE(style & wxFRAME_NO_TASKBAR, 0);
    frame.floatOnParent = true;
    frame.resizable = true;
    style = EditorFrameStyle::of(frame, parent);
    // Compared with the full mask, because a test for non-zero would pass with just one of the two
    // bits set.
    EXPECT_EQ(style & (wxRESIZE_BORDER | wxMAXIMIZE_BOX), wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    EXPECT_NE(style & wxFRAME_FLOAT_ON_PARENT, 0);
    EXPECT_EQ(EditorFrameStyle::of(frame, nullptr) & wxFRAME_FLOAT_ON_PARENT, 0) << "nothing to float on";
}

TEST(VSTWindowFrameTest, SavedBankOrProgramTakesTheExtensionOfTheChosenFilter)
{
    // Filter 0 stands for .fxb and 1 for .fxp. An extension already in the name is replaced,
    // otherwise the new one is appended. The last case makes sure that the dot in the folder a.b
    // isn't taken for the start of an extension.
    EXPECT_EQ(VSTWindowFrame::fxSavePath("/tmp/a/sound.fxb", 1), "/tmp/a/sound.fxp");
    EXPECT_EQ(VSTWindowFrame::fxSavePath("/tmp/a/sound", 0), "/tmp/a/sound.fxb");
    EXPECT_EQ(VSTWindowFrame::fxSavePath("/tmp/a/sound.txt", 0), "/tmp/a/sound.fxb");
    EXPECT_EQ(VSTWindowFrame::fxSavePath("/tmp/a.b/sound", 1), "/tmp/a.b/sound.fxp");
}

} // namespace
} // namespace tarvik::test
