/*
 * Opens the program's editor views one by one in a real frame, feeds them synthesized mouse, key
 * and command events, and checks both the widgets and the model behind them. A test builds the
 * model first, then the panel over it, waits until it is on screen and only then sends input,
 * because clicks depend on a finished layout. Input posted to the toolkit is awaited with
 * waitUntil, while events passed to ProcessEvent take effect before the call returns. Panels are
 * destroyed before the bench that holds their model goes out of scope.
 */
#include "devices/block/BlockFrame.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "widgets/GuiFonts.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/curves/CurveView.h"
#include "widgets/curves/CurveViewFrame.h"
#include "widgets/curves/EnvelopeGUI.h"
#include "widgets/curves/TLLayerGraph.h"
#include "widgets/graphs/BaseGraphCanvas.h"
#include "widgets/graphs/BaseGraphCanvas2.h"
#include "widgets/graphs/GraphGUI.h"
#include "widgets/controls/Slider.h"
#include "widgets/graphs/GraphGUI2.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/harness/WheelNotch.h"
#include "widgets/transport/SyncTransportGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/shaping/LookupTable.h"
#include "modules/transport/SyncTransport.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <map>

using namespace tarvik;
using tarvik::test::GuiTest;

namespace {

// A curve kept in memory, ordered by x, so that the view's edits can be read straight from the
// public map.
class MapStore : public CurveDB {
public:
    std::map<double, double> getPoints() override { return points; }
    double getPosition() override { return position; }
    void getPositions(std::vector<double>&) override {}
    bool isMultiChannel() override { return false; }
    // emplace leaves an existing entry alone: adding a point at an x already present changes
    // neither the count nor the old y.
    void addPoint(double x, double y) override { points.emplace(x, y); }
    // The key is compared exactly, so the view has to hand back the very x it was given; a rounded
    // one would erase nothing.
    void deletePoint(double x) override { points.erase(x); }
    void setSlideMode(bool on) override { slide = on; }
    bool getSlideMode() override { return slide; }
    std::map<double, double> points;
    double position = 0;
    bool slide = false;
};

using ViewsTest = GuiTest;

// One process opens the views in turn: each window opens, takes synthesized
// input and is screenshot.
TEST_F(ViewsTest, CurveViewAndLookupTableEditorOpenAndRespond)
{
    {
        MapStore store;
        // At first the view draws 128 pixels for one unit of x, so these points lie 0, 128 and 320
        // pixels from the left margin.
        store.points = {{0.0, 0.0}, {1.0, 1.0}, {2.5, 0.25}};
        store.position = 1.5;
        bool destroyed = false;
        auto* curveFrame = new CurveViewFrame(frame);
        // The callback writes to a local of this block by reference, so the view must be gone
        // before the block ends. The wait after Destroy sees to that.
        auto* view = new CurveView(curveFrame, store, [&] { destroyed = true; });
        curveFrame->Show();
        ASSERT_TRUE(waitUntil([&] { return view->IsShownOnScreen(); }));
        pump(200);
        view->OnIdle(60);
        pump(100);

        // A click on the empty plot adds a point there and shows it.
        const int plotH = view->graphLayer().getPlotHeight();
        ASSERT_GT(plotH, 100);
        // 192 pixels at 128 per unit is x = 1.5, which a double holds exactly, so the lookup by
        // key below is sound. Half the plot height gives a y near 0.5, of which only the leading
        // "0." is checked.
        click(view, wxPoint(TLLayerGraph::LeftMargin + 192, TLLayerGraph::TopMargin + plotH / 2));
        ASSERT_TRUE(waitUntil([&] { return store.points.size() == 4; }));
        EXPECT_EQ(store.points.count(1.5), 1u);
        EXPECT_TRUE(curveFrame->GetStatusBar()->GetStatusText(0).StartsWith("x: 1.500000 y: 0."));

        // Click the point at x 1 to select it, then Delete removes it alone.
        click(view, wxPoint(TLLayerGraph::LeftMargin + 128, TLLayerGraph::TopMargin));
        ASSERT_TRUE(waitUntil([&] { return view->graphLayer().selectedIds().size() == 1; }));
        key(view, WXK_DELETE);
        ASSERT_TRUE(waitUntil([&] { return store.points.size() == 3; }));
        EXPECT_EQ(store.points.count(1.0), 0u);
        // Zoom in with '-'.
        key(view, '-');
        // Zooming in doubles the scale from 128 to 256 pixels per unit.
        ASSERT_TRUE(waitUntil([&] { return view->graphLayer().getPixelsPerUnit() == 256; }));
        pump(200);
        EXPECT_FALSE(screenshot(curveFrame, "curve-view").empty());
        // A top-level window is not deleted inside Destroy but later, from the event loop, hence
        // the wait.
        curveFrame->Destroy();
        ASSERT_TRUE(waitUntil([&] { return destroyed; }));
    }
    {
        tarvik::test::ModuleBench bench(48000, 64);
        auto& table = bench.load(new LookupTable(512));
        auto* panel = new GraphGUI(table, frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->SetClientSize(700, 420);
        frame->Layout();
        ASSERT_TRUE(waitUntil([&] { return panel->canvas()->IsShownOnScreen(); }));
        pump(200);

        // A press and a drag along the top edge set the points under it to 1.
        BaseGraphCanvas* canvas = panel->canvas();
        const int x0 = canvas->leftMargin();
        ASSERT_GT(x0, 0);
        // The press and the moves go through the event loop, and the wait for entry 30, near the
        // end of the drag, shows that the last move was handled before point 20 is read.
        mouseDown(canvas, wxPoint(x0 + 10, 5));
        mouseMove(canvas, wxPoint(x0 + 12, 5));
        mouseMove(canvas, wxPoint(x0 + 30, 8));
        mouseUp(canvas, wxPoint(x0 + 30, 8));
        ASSERT_TRUE(waitUntil([&] { return table.entry(30) > 0.99; }));
        double v = 0;
        // Point 20 is read both through its parameter and from the table itself, so that the drag
        // is seen to reach the two alike.
        table.getParameter(20)->getValue(v);
        EXPECT_DOUBLE_EQ(v, 1.0);
        EXPECT_DOUBLE_EQ(static_cast<double>(table.entry(20)), 1.0);

        // The interpolation choice sets its parameter.
        panel->interpolationChoice()->SetSelection(4);
        wxCommandEvent choice(wxEVT_CHOICE, panel->interpolationChoice()->GetId());
        choice.SetEventObject(panel->interpolationChoice());
        panel->interpolationChoice()->GetEventHandler()->ProcessEvent(choice);
        EXPECT_EQ(table.interpolation(), 4);

        // The clipboard text reads back; "0.1;;0.3" sets points 0 and 2.
        panel->applyTableText("0.1;;0.3");
        table.getParameter(0)->getValue(v);
        EXPECT_DOUBLE_EQ(v, 0.1);
        table.getParameter(2)->getValue(v);
        EXPECT_DOUBLE_EQ(v, 0.3);
        // Written out with six decimals: the first nine characters are point 0 and its separator.
        EXPECT_EQ(panel->tableText().substr(0, 9), "0.100000;");
        panel->applyRamp(100, 300, -1, 1, 2);
        table.getParameter(102)->getValue(v);
        // -1/3 is a third of the way from -1 to 1, reached at the third point of the ramp, counted
        // from 100.
        EXPECT_NEAR(v, -1.0 / 3, 1e-9);
        pump(200);
        EXPECT_FALSE(screenshot(frame, "lookup-table-editor").empty());
        // The sizer belongs to the frame, which the fixture made. It is taken off before its only
        // panel is destroyed, and the panel goes before the table it was given by reference.
        frame->SetSizer(nullptr);
        panel->Destroy();
        pump(50);
    }
}

TEST_F(ViewsTest, TransportWindowOpensAndResponds)
{
    tarvik::test::ModuleBench bench(48000, 64);
    auto& transport = bench.load(new SyncTransport());
    auto* panel = new SyncTransportGUI(transport, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Fit();
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    pump(100);

    // The boxes show one position in two ways. Bars count from 1 and have four quarter notes, so
    // bar 129 is 128 * 4 = 512 quarter notes from the start.
    EXPECT_EQ(panel->inBox()->GetValue(), "1.01.000");
    EXPECT_EQ(panel->inQuarterNotesBox()->GetValue(), "0.0");
    EXPECT_EQ(panel->outBox()->GetValue(), "129.01.000");
    EXPECT_EQ(panel->outQuarterNotesBox()->GetValue(), "512.0");
    EXPECT_EQ(panel->tempoBox()->GetValue(), "120.0");
    EXPECT_EQ(panel->position()->GetLabel(), "1.01.000");
    EXPECT_EQ(panel->slider()->GetValue(), 0);
    EXPECT_TRUE(panel->button(SyncTransportGUI::Play)->IsEnabled());
    EXPECT_TRUE(panel->button(SyncTransportGUI::Pause)->IsEnabled());
    EXPECT_TRUE(panel->button(SyncTransportGUI::Home)->IsEnabled());
    EXPECT_FALSE(panel->button(SyncTransportGUI::Stop)->IsEnabled());
    // The cast to the base class first makes the dynamic_cast test the real type of the object,
    // not the type loop() is declared to return.
    EXPECT_NE(dynamic_cast<CheckBox*>(static_cast<wxWindow*>(panel->loop())), nullptr);
    const wxString smallFont = GuiFonts::smallSystemFont().GetNativeFontInfoUserDesc();
    EXPECT_EQ(panel->loop()->GetFont().GetNativeFontInfoUserDesc(), smallFont);

    // The position slider is the program's: one wheel notch steps 5 of its
    // 1000 and locates the stopped transport there at once.
    wxSlider* slider = panel->slider();
    EXPECT_EQ(slider->GetMax(), 1000);
    test::wheelNotchUp(slider);
    EXPECT_EQ(slider->GetValue(), 5);
    // The slider's range covers the 512 quarter notes, so step 5 of 1000 is 0.005 * 512 = 2.56.
    EXPECT_DOUBLE_EQ(transport.getCurrent().getPPQ(), 0.005 * 512);

    // Each caption sits on the middle line of the field it names.
    auto middle = [](wxWindow* w) { return w->GetRect().y + w->GetRect().height / 2.0; };
    // Looks only at the direct children of the panel and wants the label to match in full; a
    // caption inside a nested window would come back as null.
    auto caption = [&](const wxString& text) -> wxWindow* {
        for (wxWindow* child : panel->GetChildren())
            if (dynamic_cast<wxStaticText*>(child) && child->GetLabel() == text)
                return child;
        return nullptr;
    };
    const std::pair<const char*, wxWindow*> captions[] = {
        {"In", panel->inBox()}, {"Out", panel->outBox()}, {"Tempo", panel->tempoBox()}};
    for (const auto& [text, field] : captions) {
        wxWindow* label = caption(text);
        ASSERT_NE(label, nullptr) << text;
        // Centres may fall on half pixels when the heights of label and field differ in parity, so
        // one pixel of difference is allowed.
        EXPECT_NEAR(middle(label), middle(field), 1.0) << text;
    }

    // The click travels through the event loop, so the status text is the sign that the command
    // has been handled and the parameter can be read.
    click(panel->button(SyncTransportGUI::Play));
    ASSERT_TRUE(waitUntil([&] { return panel->lastStatus() == "Playing"; }));
    bool playing = false;
    transport.getParameter(0)->getValue(playing);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(panel->button(SyncTransportGUI::Stop)->IsEnabled());
    // While running, a slider move waits for the next block; the refresh
    // before it leaves the slider where the user put it.
    transport.update();
    ASSERT_TRUE(transport.isRunning());
    slider->SetValue(500);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    // The order matters: this refresh comes while the move is still pending, when the transport's
    // own position is still near 0. The update after it carries the move out, to 500 / 1000 * 512
    // = 256 quarter notes.
    panel->guiIdle(60);
    EXPECT_EQ(slider->GetValue(), 500);
    transport.update();
    EXPECT_DOUBLE_EQ(transport.getCurrent().getPPQ(), 256.0);
    panel->guiIdle(60);
    EXPECT_EQ(slider->GetValue(), 500);
    click(panel->button(SyncTransportGUI::Stop));
    ASSERT_TRUE(waitUntil([&] { return panel->lastStatus() == "Stopped"; }));

    // In typed as bar.beat.tick: the quarter-note box follows.
    panel->inBox()->SetFocus();
    // Bar 3, beat 1 is two full bars after the start, so 2 * 4 = 8 quarter notes.
    panel->inBox()->SetValue("3.01.000");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, panel->inBox()->GetId());
    panel->inBox()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(panel->inQuarterNotesBox()->GetValue(), "8.0");
    EXPECT_DOUBLE_EQ(transport.getIn().getPPQ(), 8.0);

    // A tempo out of range goes back to the parameter's text.
    for (const char* text : {"0", "1000", "abc"}) {
        panel->tempoBox()->SetValue(text);
        wxCommandEvent tempo(wxEVT_TEXT_ENTER, panel->tempoBox()->GetId());
        panel->tempoBox()->GetEventHandler()->ProcessEvent(tempo);
        EXPECT_NE(panel->tempoBox()->GetValue(), text);
    }
    panel->tempoBox()->SetValue("999.999");
    wxCommandEvent tempo(wxEVT_TEXT_ENTER, panel->tempoBox()->GetId());
    panel->tempoBox()->GetEventHandler()->ProcessEvent(tempo);
    double bpm = 0;
    transport.getParameter(6)->getValue(bpm);
    EXPECT_DOUBLE_EQ(bpm, 999.999);
    pump(100);
    EXPECT_FALSE(screenshot(frame, "transport-window").empty());
    frame->SetSizer(nullptr);
    panel->Destroy();
    pump(50);
}

// The module window ticks its panel: a transport that nothing follows,
// played from its window, shows the position the device's blocks move it
// to, and a slider move while it plays is where the next block starts.
TEST_F(ViewsTest, TransportWindowFollowsTheBlocksOfAnUnconnectedTransport)
{
    // Unlike the bench, this host runs whole blocks through BlockFrame, so the transport is moved
    // on as it would be by the device and not by calls from the test.
    tarvik::test::PatchHost host(48000, 256);
    auto& transport = host.add(new SyncTransport());
    transport.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(transport.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<SyncTransportGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    // The lambda returns nothing, as ASSERT needs. A failed block leaves the lambda only, so the
    // test itself goes on and its later checks may fail as well.
    auto blocks = [&](int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(BlockFrame::run(host.instance(), nullptr), BlockFrame::Ran);
    };
    click(panel->button(SyncTransportGUI::Play));
    ASSERT_TRUE(waitUntil([&] { return panel->lastStatus() == "Playing"; }));

    // Two seconds of blocks at 120 BPM: just short of the second bar.
    blocks(375);
    window->OnIdle(60);
    // One copy of the position serves all the checks. Anything from 3.9 up to 4 quarter notes
    // gives the same slider position: 3.9 / 512 * 1000 = 7.6 and 4 / 512 * 1000 = 7.8 are both cut
    // to 7.
    const MusicalPosition played = transport.getCurrent();
    EXPECT_GT(played.getPPQ(), 3.9);
    EXPECT_EQ(panel->position()->GetLabel(), played.text);
    EXPECT_EQ(panel->slider()->GetValue(), static_cast<int>(played.getPPQ() / 512 * 1000));

    wxSlider* slider = panel->slider();
    slider->SetValue(500);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    // The block after the move begins at 256 quarter notes, and 256 / 4 = 64 full bars make that
    // bar 65.
    blocks(1);
    window->OnIdle(60);
    EXPECT_EQ(panel->position()->GetLabel(), "65.01.000");
    EXPECT_EQ(slider->GetValue(), 500);
    // One block more has to move the position on: a slider move is used up by one block and must
    // not hold the transport in place.
    blocks(1);
    window->OnIdle(60);
    EXPECT_NE(panel->position()->GetLabel(), "65.01.000");
    transport.closeGUI();
    pump(50);
}

} // namespace

namespace {

TEST_F(ViewsTest, EnvelopeEditorOpensOneCurveWindow)
{
    tarvik::test::ModuleBench bench(48000, 64);
    auto& envelope = bench.load(new Envelope(0));
    // Three points, the number the curve window has to show at the end, after it was closed and
    // shown again.
    envelope.addPoint(0.0, 0.0);
    envelope.addPoint(0.5, 1.0);
    envelope.addPoint(2.0, 0.0);
    auto* panel = new EnvelopeGUI(envelope, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Fit();
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    EXPECT_EQ(panel->parameterBox()->GetLabel(), "Force back to zero on retrigger");
    EXPECT_FALSE(panel->parameterBox()->GetValue());
    // Both boxes are the program's check boxes, in its small font.
    const wxCheckBox* boxes[] = {panel->slideBox(), panel->parameterBox()};
    for (const wxCheckBox* box : boxes) {
        // The panel hands out plain wxCheckBox pointers, so the cast checks the real class. Fonts
        // are compared by their description, since two equal fonts need not be the same object.
        EXPECT_NE(dynamic_cast<const CheckBox*>(box), nullptr) << box->GetLabel();
        EXPECT_EQ(box->GetFont().GetNativeFontInfoUserDesc(), GuiFonts::smallSystemFont().GetNativeFontInfoUserDesc())
            << box->GetLabel();
    }
    pump(100);
    EXPECT_FALSE(screenshot(frame, "envelope-panel").empty());

    wxWindow* button = panel->FindWindow(panel->buttonId());
    ASSERT_NE(button, nullptr);
    click(button);
    // The curve window is made by the first click, so the pointer is tested before it is used.
    ASSERT_TRUE(waitUntil([&] { return panel->curveWindow() && panel->curveWindow()->IsShownOnScreen(); }));
    CurveViewFrame* curve = panel->curveWindow();
    // A second click with the window open must keep the one already there; the pointer is compared
    // after a pause long enough for a new window to have appeared.
    click(button);
    pump(100);
    EXPECT_EQ(panel->curveWindow(), curve);

    // Slide mode reaches the store; the parameter box commits its parameter.
    click(panel->slideBox());
    ASSERT_TRUE(waitUntil([&] { return envelope.getSlideMode(); }));
    click(panel->parameterBox());
    // The parameter is polled because the click arrives through the event loop. The value is read
    // afresh on every turn.
    ASSERT_TRUE(waitUntil([&] {
        bool on = false;
        envelope.getParameter(1)->getValue(on);
        return on;
    }));

    // Closing the window only hides it; the next click shows the same one.
    curve->Close();
    pump(100);
    EXPECT_FALSE(curve->IsShown());
    click(button);
    ASSERT_TRUE(waitUntil([&] { return curve->IsShown(); }));
    // The refresh brings the reopened view up to date with the envelope before its points are
    // counted.
    panel->guiIdle(60);
    pump(200);
    EXPECT_EQ(curve->view->graphLayer().pointRecords().size(), 3u);
    EXPECT_FALSE(screenshot(curve, "envelope-editor").empty());
    frame->SetSizer(nullptr);
    panel->Destroy();
    pump(100);
}

} // namespace

namespace {

TEST_F(ViewsTest, FirTableEditorTakesOnlyAWholeLengthInRange)
{
    tarvik::test::ModuleBench bench(48000, 64);
    auto& fir = bench.load(new FIRTable());
    auto* panel = new GraphGUI2(fir, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetClientSize(700, 480);
    frame->Layout();
    ASSERT_TRUE(waitUntil([&] { return panel->canvas()->IsShownOnScreen(); }));
    Parameter* length = fir.getParameter(FIRTable::kLengthId);
    // The text of the starting length. Each refused text must bring it back, so the next pass
    // starts from the same state.
    const wxString before = panel->lengthBox()->GetValue();
    for (const char* text : {"0", "5000", "12x"}) {
        // ChangeValue raises no event, so the text is judged only when commitLengthText is called.
        // "12x" is refused whole, and its leading 12 is not taken as a length.
        panel->lengthBox()->ChangeValue(text);
        panel->commitLengthText();
        EXPECT_EQ(panel->lengthBox()->GetValue(), before) << text;
    }
    panel->lengthBox()->ChangeValue("4096");
    panel->commitLengthText();
    int value = 0;
    length->getValue(value);
    EXPECT_EQ(value, 4096);
    // 4096 is accepted and puts the slider at 255, while 5000 was refused.
    EXPECT_EQ(panel->lengthSlider()->GetValue(), 255);

    // A drag at the very top sets the points under it to 1.
    mouseDown(panel->canvas(), wxPoint(50, 2));
    // The drag goes on past the upper edge to y -20, as it does when the user overshoots; the
    // points must still get the top value.
    mouseMove(panel->canvas(), wxPoint(52, 0));
    mouseMove(panel->canvas(), wxPoint(60, -20));
    mouseUp(panel->canvas(), wxPoint(60, -20));
    // Polled through the parameter, since mouse events arrive by way of the event loop. v starts
    // at 0 on every turn, so an old reading cannot satisfy the condition.
    ASSERT_TRUE(waitUntil([&] {
        double v = 0;
        fir.getParameter(20)->getValue(v);
        return v > 0.999;
    }));
    pump(100);
    EXPECT_FALSE(screenshot(frame, "fir-table-editor").empty());
    frame->SetSizer(nullptr);
    panel->Destroy();
    pump(50);
}

} // namespace
