/*
 * Opens the panels of the matrix mixer and of several mixers and checks them in both directions. A
 * control moved by an event sets its parameter and the window's status line; a parameter set from
 * code reaches its control after parameterChanged has named it and OnIdle has run a tick. One test
 * walks a table of mixer types for layout and control ids, another feeds samples to a meter and
 * counts ticks until the clip light goes dark. The peak meter is also built alone and its composed
 * image read row by row.
 */
#include "support/ModuleBench.h"
#include "widgets/controls/text/ChangeableStaticText.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/PKnob.h"
#include "widgets/controls/Slider.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/meters/PeakMeter.h"
#include "widgets/mixers/MatrixMixerGUI.h"
#include "widgets/mixers/MixerGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/Mixer.h"
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/audio/mixing/MixerStraightOut.h"

#include <wx/scrolwin.h>
#include <wx/statusbr.h>

#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

using MixersTest = GuiTest;

// Gives null when the module's window is no ModuleWindow. It does not wait for the window to
// appear, so tests that click or drag wait for the panel themselves.
ModuleWindow* openWindow(Nodlet& module, wxWindow* parent)
{
    module.showGUI(ModuleWindow::handleOf(parent));
    return dynamic_cast<ModuleWindow*>(module.getWindow());
}

// Builds the mixer that a type id stands for, or gives null for an id not listed. The layout test
// compares the new module's own type id with the one asked for, so a wrong pair of arguments for a
// type in its table fails there. The caller hands the module on to a bench.
Nodlet* createByType(const std::string& typeId)
{
    if (typeId == "com.tarvik.MonoMixer8")
        return new MixerStereoOut(8, 1);
    if (typeId == "com.tarvik.MonoMixer16")
        return new MixerStereoOut(16, 1);
    if (typeId == "com.tarvik.StereoMixer4")
        return new MixerStereoOut(4, 2);
    if (typeId == "com.tarvik.StereoMixer24")
        return new MixerStereoOut(24, 2);
    if (typeId == "com.tarvik.MultiGain4")
        return new MixerStraightOut(4);
    if (typeId == "com.tarvik.MonoITUMixer4")
        return new MixerITUOut(4, 1);
    return nullptr;
}

// The knobs' ids come from the module window; a knob turned by the user sets
// its cell and the status line; a change made elsewhere turns the knob on
// the window's next tick.
TEST_F(MixersTest, MatrixMixerPanelBindsOneKnobPerCell)
{
    ModuleBench bench;
    auto& matrix = bench.load(new MatrixMixer(4, false));
    ModuleWindow* window = openWindow(matrix, frame);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<MatrixMixerGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    // Ids run on from 221 in cell order: cell 0 has 221, cell 15 has 236, and id 222 leads to
    // parameter 1. Cell 16 and id 300 lie outside the 4 x 4 grid and give null.
    EXPECT_EQ(panel->knobOf(0)->GetId(), 221);
    EXPECT_EQ(panel->knobOf(15)->GetId(), 236);
    EXPECT_EQ(panel->knobOf(16), nullptr);
    EXPECT_EQ(panel->getControlParameter(222), matrix.getParameter(1));
    EXPECT_EQ(panel->getControlParameter(300), nullptr);

    // Row 2, column 3: input 2 to output 3, parameter 6. Drag it up.
    PKnob* knob = panel->knobOf(6);
    const int before = knob->GetValue();
    mouseDown(knob, wxPoint(15, 20));
    // Ten moves of one pixel each, from 19 to 10; y falls, so the pointer goes up.
    for (int y = 19; y > 9; --y)
        mouseMove(knob, wxPoint(15, y));
    mouseUp(knob, wxPoint(15, 10));
    ASSERT_TRUE(waitUntil([&] { return knob->GetValue() > before; }));
    // The knob has positions 0 to 255, and the parameter's normalized value is the position
    // divided by 255.
    EXPECT_NEAR(matrix.getParameter(6)->getNormalizedValue(), knob->GetValue() / 255.0, 1e-9);
    EXPECT_TRUE(window->getStatusText().rfind(" In 2 Out 3: ", 0) == 0) << window->getStatusText();
    // The neighbours on either side still agree, so the drag did not spill over into one of them.
    EXPECT_EQ(matrix.getParameter(5)->getNormalizedValue(), matrix.getParameter(7)->getNormalizedValue());

    // Elsewhere: the knob follows without an event back.
    int events = 0;
    // Counts slider events while Skip passes them on to the knob's usual handling. An event sent
    // for a change from code would carry the value back to the parameter it came from.
    knob->Bind(wxEVT_SLIDER, [&](wxCommandEvent& e) { ++events; e.Skip(); });
    matrix.getParameter(6)->setValue(0.0);
    window->parameterChanged(6);
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(knob->GetValue(), 0);
    EXPECT_EQ(events, 0);

    // A wider window keeps the knobs' drawing size (cells along the diagonal
    // turned up so the fill shows).
    for (int i = 0; i < 4; ++i) {
        // Steps of five walk the diagonal of the 4 x 4 grid: parameters 0, 5, 10 and 15.
        matrix.getParameter(i * 5)->setValue(1.0);
        window->parameterChanged(i * 5);
    }
    window->OnIdle(1000.0 / 60);
    window->SetSize(window->GetSize() + wxSize(200, 100));
    pump(200);
    EXPECT_EQ(knob->GetMinSize(), wxSize(30, 30));
    EXPECT_FALSE(screenshot(window, "matrix-mixer-panel").empty());
}

TEST_F(MixersTest, MixerPanelsLayOutStripsFadersAndMeters)
{
    // The flags say whether the panel has a scroll area, pan sliders, solo boxes and a master
    // fader; the last field is the number of meter boxes. MultiGain4 is the odd one, with four
    // meters but no pan, solo or master.
    struct Case {
        const char* type;
        int strips;
        bool scrolls, pan, solo, master;
        int border;
        size_t meters;
    } cases[] = {
        {"com.tarvik.MonoMixer8", 8, false, true, true, true, 5, 2},
        {"com.tarvik.MonoMixer16", 16, true, true, true, true, 5, 2},
        {"com.tarvik.StereoMixer24", 24, true, true, true, true, 2, 2},
        {"com.tarvik.MultiGain4", 4, false, false, false, false, 5, 4},
        {"com.tarvik.MonoITUMixer4", 4, false, true, true, true, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A bench per round, so each type starts afresh.
        ModuleBench bench;
        Nodlet* created = createByType(c.type);
        ASSERT_NE(created, nullptr);
        ASSERT_EQ(created->getTypeId(), c.type);
        auto& module = bench.load(created);
        ModuleWindow* window = openWindow(module, frame);
        ASSERT_NE(window, nullptr);
        auto* panel = dynamic_cast<MixerGUI*>(window->getPanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->firstId(), 221);
        EXPECT_EQ(panel->border(), c.border);
        EXPECT_EQ(panel->scrollArea() != nullptr, c.scrolls);
        EXPECT_EQ(panel->panSlider(0) != nullptr, c.pan);
        EXPECT_EQ(panel->soloBox(0) != nullptr, c.solo);
        EXPECT_EQ(panel->masterSlider() != nullptr, c.master);
        EXPECT_EQ(panel->meterBoxes().size(), c.meters);
        const int n = c.strips;
        // Volume faders start at 221 + 3n and name labels at 221 + 4n + 1. With 8 strips the last
        // fader is 221 + 24 + 7 = 252 and the first label 254, which leaves 253 between the two
        // groups.
        EXPECT_EQ(panel->volumeSlider(n - 1)->GetId(), 221 + 3 * n + n - 1);
        EXPECT_EQ(panel->nameLabel(0)->GetId(), 221 + 4 * n + 1);
        pump(50);

        // Every fader track, the master's too, has one height.
        Slider* lastFader = c.master ? panel->masterSlider() : panel->volumeSlider(n - 1);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(panel->volumeSlider(i)->GetSize().y, lastFader->GetSize().y) << "strip " << i + 1;

        // The last strip and the master scroll into view: a scroll bar is on
        // screen and its far end shows them inside the area.
        if (c.scrolls) {
            wxScrolledWindow* area = panel->scrollArea();
            // Scroll counts in scroll steps, not pixels, so the width in pixels asks for more than
            // there is and ends at the far right.
            area->Scroll(area->GetVirtualSize().x, 0);
            pump(20);
            // Positions of child windows count from the visible corner of the area, so after
            // scrolling they compare directly with a rectangle at (0, 0).
            const wxRect seen(wxPoint(0, 0), area->GetClientSize());
            EXPECT_TRUE(seen.Contains(lastFader->GetRect())) << "the last fader stays out of reach";
            EXPECT_TRUE(seen.Contains(panel->nameLabel(n - 1)->GetRect()));
            // When the whole content fits, no bar is needed and none is asked for.
            if (area->GetVirtualSize().x > area->GetClientSize().x) {
                EXPECT_TRUE(area->IsScrollbarShown(wxHORIZONTAL));
            }
            area->Scroll(0, 0);
            EXPECT_FALSE(screenshot(window, std::string("mixer-panel-") + c.type).empty());
        }
    }
}

TEST_F(MixersTest, MixerPanelMovesParametersRenamesAndMeters)
{
    ModuleBench bench(48000, 64);
    // A cast to a reference throws when the type is wrong, so no null check follows.
    auto& mixer = dynamic_cast<Mixer&>(bench.load(createByType("com.tarvik.StereoMixer4")));
    ModuleWindow* window = openWindow(mixer, frame);
    auto* panel = dynamic_cast<MixerGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));

    // The fader at the top is the maximum, at the bottom nothing.
    Slider* fader = panel->volumeSlider(1);
    // Positions count from the top, the reverse of the value: 0 gives 1.0 and 255 gives 0.0.
    for (int position : {0, 255}) {
        fader->SetValue(position);
        // SetValue sends no event, so the one a user's move would cause is built and processed by
        // hand.
        wxCommandEvent moved(wxEVT_SLIDER, fader->GetId());
        moved.SetEventObject(fader);
        fader->GetEventHandler()->ProcessEvent(moved);
        // Each strip takes four parameters, so strip s begins at 4 * s: the volume here is in
        // strip 1, the mute below at 8 in strip 2, and the pan without an offset in strip 0.
        EXPECT_DOUBLE_EQ(mixer.getParameter(4 + Mixer::Volume)->getNormalizedValue(), position == 0 ? 1.0 : 0.0);
    }
    EXPECT_TRUE(window->getStatusText().rfind("Volume Channel 2: ", 0) == 0) << window->getStatusText();
    click(panel->muteBox(2));
    ASSERT_TRUE(waitUntil([&] {
        bool on = false;
        mixer.getParameter(8 + Mixer::Mute)->getValue(on);
        return on;
    }));
    // From elsewhere: the pan slider follows on the next tick.
    mixer.getParameter(Mixer::Pan)->setValue(0.0);
    window->parameterChanged(Mixer::Pan);
    window->OnIdle(16);
    EXPECT_EQ(panel->panSlider(0)->GetValue(), 0);

    // Strip names: the user's rename reaches the mixer; refresh commands
    // relabel from it.
    panel->textChanged(panel->nameLabel(3)->GetId(), "Kick");
    std::string name;
    mixer.getStripName(3, name);
    EXPECT_EQ(name, "Kick");
    mixer.setStripName(0, "Bass");
    EXPECT_TRUE(panel->handleCommand("MIXERGUI_StripNames_Refresh_0", ""));
    EXPECT_EQ(panel->nameLabel(0)->GetLabel(), "Bass");
    // Strips are numbered from 0 to 3 here, so 9 names none and is refused. The next command is
    // refused for its missing MIXERGUI_ prefix.
    EXPECT_FALSE(panel->handleCommand("MIXERGUI_StripNames_Refresh_9", ""));
    EXPECT_FALSE(panel->handleCommand("StripNames_Refresh_All", ""));
    EXPECT_TRUE(panel->handleCommand("MIXERGUI_StripNames_Refresh_All", ""));

    // A renamed strip keeps its name centred over its fader, like the
    // captions.
    pump(20);
    for (int strip : {0, 3}) {
        const wxRect name = panel->nameLabel(strip)->GetRect();
        const wxRect fader = panel->volumeSlider(strip)->GetRect();
        EXPECT_NEAR(name.x + name.width / 2.0, fader.x + fader.width / 2.0, 1.0) << "strip " << strip + 1;
    }

    // A clipping block lights the clip LED and shows the peak; once blocks
    // stop the LED still goes dark after 500 ms of ticks.
    ASSERT_EQ(panel->meterBoxes().size(), 2u);
    std::vector<Sample> block(64, Sample(0.25));
    // One sample above 1.0 is enough to clip. Its peak of 1.5 is 20 * log10(1.5) = 3.52 dB, shown
    // as "+3.5".
    block[10] = Sample(1.5);
    // Measures the block straight into meter 0 without running the module; the next guiIdle brings
    // the result to the panel.
    Mixer::measure(mixer.meter(0), block.data(), 64, 48000);
    panel->guiIdle(16);
    const MixerGUI::MeterBox& box = panel->meterBoxes()[0];
    EXPECT_TRUE(box.led->state.isLit());
    EXPECT_EQ(box.peakText->GetLabel(), "+3.5");
    EXPECT_FLOAT_EQ(box.meter->level, 1.5f);
    pump(100);
    EXPECT_FALSE(screenshot(window, "mixer-panel").empty());
    // With the tick that lit the LED these make 31 ticks of 16 ms, or 496 ms, so it is still lit;
    // the next reaches 512 ms and puts it out. An extra tick further up would shift this count.
    for (int i = 0; i < 30; ++i)
        panel->guiIdle(16);
    EXPECT_TRUE(box.led->state.isLit());
    panel->guiIdle(16);
    EXPECT_FALSE(box.led->state.isLit());
}

TEST_F(MixersTest, PeakMeterComposesRowsOfItsTwoImages)
{
    auto* meter = new PeakMeter(frame, "", "");
    ASSERT_TRUE(meter->isOk());
    const int h = PeakMeter::kDrawnHeight;
    // Takes a row as lit when its red and green at column 3 equal those of a meter at full level.
    // It leaves level 1 and hold 0 in the meter, so the image under test has to be composed before
    // the first call, and the fields set again for the next one.
    auto lit = [&](const wxImage& image, int row) {
        meter->level = 1.0f;
        meter->hold = 0.0f;
        wxImage full = meter->compose();
        return image.GetRed(3, row) == full.GetRed(3, row) && image.GetGreen(3, row) == full.GetGreen(3, row);
    };
    // The scale is not linear: an eighth of the full level fills the lower half of the rows (0.5
    // cubed is 0.125). The hold value of 1.0 lights the top row alone, so row 1 stays dark.
    meter->level = 0.125f;
    meter->hold = 1.0f;
    wxImage half = meter->compose();
    EXPECT_TRUE(lit(half, 0));  // the hold marker
    EXPECT_FALSE(lit(half, 1));
    EXPECT_FALSE(lit(half, h / 2 - 1));
    EXPECT_TRUE(lit(half, h / 2));
    EXPECT_TRUE(lit(half, h - 1));
    meter->level = 0.0f;
    meter->hold = 0.0f;
    wxImage dark = meter->compose();
    EXPECT_FALSE(lit(dark, h - 1));

    // A damaged image file: one error line, an empty meter.
    const std::string broken = std::string(::testing::TempDir()) + "/peakOn-broken.gif";
    FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The text opens with the signature of a GIF but no image data follows, so the file exists and
    // can be read, yet cannot be decoded.
    std::fputs("GIF89a not really", f);
    std::fclose(f);
    auto* empty = new PeakMeter(frame, broken, broken);
    EXPECT_FALSE(empty->isOk());
    // Composing without images gives an invalid wxImage, so a caller has to check IsOk before
    // reading pixels from it.
    EXPECT_FALSE(empty->compose().IsOk());
    std::remove(broken.c_str());
}

} // namespace
