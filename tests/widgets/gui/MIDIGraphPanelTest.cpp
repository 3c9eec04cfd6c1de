#include "support/ModuleBench.h"
#include "widgets/controls/CachedChoice.h"
#include "widgets/controls/Choice.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/midigraph/MIDIGraphCanvas.h"
#include "widgets/midigraph/MIDIGraphGUI.h"
#include "widgets/midigraph/MIDIGraphParamsDialog.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/transposers/NoteRemappers.h"

#include <cmath>
#include <memory>

namespace tarvik::test {
namespace midi_graph_panel_test {

class MIDIGraphPanelTest : public GuiTest {
protected:
    // The module (and its window) goes before the frame.
    void TearDown() override
    {
        bench.reset();
        GuiTest::TearDown();
    }

    void open(Nodlet* module = new MIDICCValueRemapper)
    {
        bench.reset();
        bench = std::make_unique<ModuleBench>();
        remapper = &bench->load(module);
        remapper->showGUI(ModuleWindow::handleOf(frame));
        window = dynamic_cast<ModuleWindow*>(remapper->getWindow());
        ASSERT_NE(window, nullptr);
        panel = dynamic_cast<MIDIGraphGUI*>(window->getPanel());
        ASSERT_NE(panel, nullptr);
        canvas = panel->canvas();
        ASSERT_TRUE(waitUntil([this] { return canvas->IsShownOnScreen(); }));
        pump(50);
    }

    int value(int i) const
    {
        int v = -1;
        remapper->getParameter(i)->getValue(v);
        return v;
    }

    // A pointer x inside the column of point i.
    int xOf(int i) const
    {
        for (int x = 0; x < canvas->GetClientSize().x; ++x)
            if (MIDIGraphMaths::columnAt(x, canvas->plot()) == i)
                return x;
        ADD_FAILURE() << "no column for point " << i;
        return 0;
    }

    // The y at which the drawn value is v.
    int yOf(int v) const
    {
        return static_cast<int>(std::lround(MIDIGraphMaths::valueY(v, 0, 127, canvas->plot())));
    }

    std::unique_ptr<ModuleBench> bench;
    Nodlet* remapper = nullptr;
    ModuleWindow* window = nullptr;
    MIDIGraphGUI* panel = nullptr;
    MIDIGraphCanvas* canvas = nullptr;
};

// The value remapper's window shows the identity map as a rising line;
// hovering names the point under the pointer; a stroke sets the points it
// crosses and fills those it skipped, pinned to the range above and below
// the curve area; a new stroke does not join the previous one.
TEST_F(MIDIGraphPanelTest, StrokesDrawTheMapIntoTheModule)
{
    open();
    const MIDIGraphMaths::Plot& plot = canvas->plot();
    EXPECT_GT(plot.leftMargin, 0);
    EXPECT_FLOAT_EQ(canvas->pointHeight(0), static_cast<float>(plot.bottom));
    EXPECT_FLOAT_EQ(canvas->pointHeight(127), static_cast<float>(MIDIGraphMaths::kTop));
    EXPECT_FALSE(screenshot(window, "midi-graph-identity").empty());

    mouseMove(canvas, wxPoint(xOf(40), yOf(64)));
    EXPECT_EQ(window->getStatusText(), "Point 40:  40 ");
    mouseMove(canvas, wxPoint(xOf(50), 5));
    EXPECT_EQ(window->getStatusText(), "Point 40:  40 ") << "above the curve area";

    mouseDown(canvas, wxPoint(xOf(10), yOf(0)));
    mouseMove(canvas, wxPoint(xOf(10), yOf(0) + 1));
    EXPECT_EQ(value(10), 0);
    mouseMove(canvas, wxPoint(xOf(20), yOf(100)));
    mouseUp(canvas, wxPoint(xOf(20), yOf(100)));
    pump(30);
    for (int i = 11; i < 20; ++i)
        EXPECT_EQ(value(i), (i - 10) * 10) << i;
    EXPECT_NEAR(value(20), 100, 1);
    EXPECT_EQ(value(21), 21);
    EXPECT_FALSE(canvas->HasCapture());

    // A stroke far right, dragged above and then below the curve area.
    mouseDown(canvas, wxPoint(xOf(60), 2));
    mouseMove(canvas, wxPoint(xOf(60), 1));
    EXPECT_EQ(value(60), 127);
    mouseMove(canvas, wxPoint(xOf(61), canvas->GetClientSize().y - 2));
    EXPECT_EQ(value(61), 0);
    mouseUp(canvas, wxPoint(xOf(61), canvas->GetClientSize().y - 2));
    for (int i = 21; i < 60; ++i)
        EXPECT_EQ(value(i), i) << "strokes stay apart";
    EXPECT_FLOAT_EQ(canvas->pointHeight(61), static_cast<float>(plot.bottom));
    EXPECT_FALSE(screenshot(window, "midi-graph-drawn").empty());
}

// A value set elsewhere moves its point on the window's tick and shows in
// the status line; a larger window gives the curve more room.
TEST_F(MIDIGraphPanelTest, FollowsChangesAndGrowsWithTheWindow)
{
    open();
    Parameter* p5 = remapper->getParameter(5);
    remapper->setParameterInt(p5, 100);
    window->OnIdle(1000.0 / 60);
    EXPECT_NEAR(canvas->pointHeight(5), MIDIGraphMaths::valueY(100, 0, 127, canvas->plot()), 0.01);
    EXPECT_EQ(window->getStatusText(), "Point 5: 100 ");

    const wxSize before = canvas->GetSize();
    window->SetSize(window->GetSize() + wxSize(200, 150));
    ASSERT_TRUE(waitUntil([&] { return canvas->GetSize().y > before.y + 100; }));
    pump(50);
    EXPECT_GT(canvas->plot().height, 228);
    EXPECT_FLOAT_EQ(canvas->pointHeight(0), static_cast<float>(canvas->plot().bottom));
    EXPECT_NEAR(canvas->pointHeight(5), MIDIGraphMaths::valueY(100, 0, 127, canvas->plot()), 0.01);
    EXPECT_FALSE(screenshot(window, "midi-graph-enlarged").empty());
}

// A double click opens "Graph Settings": with the points given in reverse
// the lower point takes the start value; Cancel changes nothing.
TEST_F(MIDIGraphPanelTest, GraphSettingsFillARangeOrCancel)
{
    open();
    onNextDialog([](wxDialog* d) {
        auto* dialog = dynamic_cast<MIDIGraphParamsDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle(), "Graph Settings");
        EXPECT_EQ(dialog->startPointChoice->GetCount(), 128u);
        EXPECT_EQ(dialog->endValueChoice->GetString(7), "  7");
        EXPECT_EQ(dialog->endPointChoice->GetSelection(), 127);
        EXPECT_EQ(dialog->startPointChoice->GetBestSize(), dialog->endValueChoice->GetBestSize());
        dialog->startPointChoice->SetSelection(100);
        dialog->startValueChoice->SetSelection(10);
        dialog->endPointChoice->SetSelection(20);
        dialog->endValueChoice->SetSelection(90);
        EXPECT_FALSE(screenshot(dialog, "midi-graph-settings").empty());
        wxCommandEvent ok(wxEVT_MENU, MIDIGraphParamsDialog::kOkId);
        dialog->FindWindow(MIDIGraphParamsDialog::kOkId)->GetEventHandler()->ProcessEvent(ok);
    });
    doubleClick(canvas, wxPoint(xOf(64), yOf(64)));
    ASSERT_TRUE(waitUntil([this] { return value(60) == 50; }));
    EXPECT_EQ(value(20), 10);
    EXPECT_EQ(value(100), 90);
    EXPECT_EQ(value(19), 19);
    EXPECT_EQ(value(101), 101);
    EXPECT_FALSE(canvas->HasCapture());

    onNextDialog([](wxDialog* d) {
        auto* dialog = dynamic_cast<MIDIGraphParamsDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->startValueChoice->SetSelection(127);
        key(dialog, WXK_ESCAPE);
    });
    canvas->runSettings();
    pump(30);
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(value(60), 50);

    canvas->applyRamp(30, 64, 40, 64, MIDIGraphMaths::Ramp::Log10);
    for (int i = 30; i <= 40; ++i)
        EXPECT_EQ(value(i), 64) << i;
}

// The velocity remappers' curve: a stroke on point 100 changes the velocity
// of the messages each one remaps (note-ons, or note-offs for the other).
TEST_F(MIDIGraphPanelTest, VelocityRemapperCurvesReachTheNotes)
{
    struct Case {
        int32_t form;
        uint8_t status;
        const char* shot;
    };
    for (const Case& c : {Case{0, 0x90, "midi-graph-velocity"}, Case{1, 0x80, "midi-graph-note-off-velocity"}}) {
        SCOPED_TRACE(c.shot);
        open(new MIDINoteVelocityRemapper(c.form));
        const int y = yOf(30);
        mouseDown(canvas, wxPoint(xOf(100), y));
        mouseMove(canvas, wxPoint(xOf(100), y + 1));
        mouseUp(canvas, wxPoint(xOf(100), y + 1));
        pump(30);
        const int drawn = value(100);
        EXPECT_NEAR(drawn, 30, 2);
        EXPECT_EQ(value(99), 99);
        EXPECT_FALSE(screenshot(window, c.shot).empty());

        bench->addMIDI(0, 0, c.status, 60, 100);
        bench->addMIDI(0, 1, c.status, 62, 99);
        bench->runBlocks(1);
        ASSERT_EQ(bench->midiOutput(0).size(), 2u);
        EXPECT_EQ(bench->midiOutput(0)[0].data2, drawn);
        EXPECT_EQ(bench->midiOutput(0)[1].data2, 99);
    }
}

} // namespace midi_graph_panel_test
} // namespace tarvik::test
