#include "model/parameters/Parameter.h"
#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "support/ModuleBench.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Slider.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/timedmidi/MIDIParticleArpegiatorGLCanvas.h"
#include "widgets/timedmidi/MIDIParticleArpegiatorGUI.h"
#include "widgets/windows/ModuleWindow.h"

namespace tarvik::particle_arpegiator_panel_test {

using ParticleArpegiatorPanelTest = test::GuiTest;

// The panel comes with the module window: a control per parameter, ids
// from 221, and the view, which draws its scene without an OpenGL error
// while the simulation runs; its particles' notes reach the module, and
// closing the window releases them.
TEST_F(ParticleArpegiatorPanelTest, ViewDrawsAndClosingReleasesTheNotes)
{
    test::ModuleBench bench(44100, 64);
    auto& module = bench.load(new MIDIParticleArpegiator);
    bench.setParameter(MIDIParticleArpegiator::SpectrumColours, 0);
    module.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(module.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<MIDIParticleArpegiatorGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    MIDIParticleArpegiatorGLCanvas* view = panel->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetId(), -2000);
    EXPECT_EQ(view->GetName(), "MidiParticleArpegiatorGLCanvas");

    auto* flow = dynamic_cast<Slider*>(panel->controlOf(MIDIParticleArpegiator::Flow));
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetId(), 222);
    EXPECT_EQ(flow->GetValue(), int(0.5 * 255));
    EXPECT_NE(dynamic_cast<CheckBox*>(panel->controlOf(MIDIParticleArpegiator::ShowBalls)), nullptr);
    EXPECT_EQ(panel->getControlParameter(222), module.getParameter(MIDIParticleArpegiator::Flow));

    // Two seconds of simulated ticks: particles fall and bounce.
    double now = MIDIParticleArpegiatorGLCanvas::hostSeconds();
    bool sounding = false;
    for (int i = 0; i < 48; ++i) {
        now += ParticleSimulation::kPeriod;
        view->tickAt(now);
        for (int n = 0; n < 64; ++n)
            sounding = sounding || module.target(n) == 127;
        if (i % 8 == 0)
            pump(10);
    }
    EXPECT_TRUE(sounding);
    pump(100);
    ASSERT_TRUE(waitUntil([&] { return view->framesDrawn() > 0; }));
    EXPECT_TRUE(view->hasContext());
    EXPECT_EQ(view->glErrorFrames(), 0);
    // A drag turns the scene.
    mouseDown(view, wxPoint(50, 150));
    for (int x = 60; x <= 200; x += 10)
        mouseMove(view, wxPoint(x, 150));
    mouseUp(view, wxPoint(200, 150));
    pump(100);
    EXPECT_NE(view->rotation().w, 1.0f);
    screenshot(window, "particle-arpeggiator-panel");

    bench.runBlocks(4);
    bench.clearOutputs();
    module.closeGUI();
    pump(50);
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ(module.target(n), 0) << n;
    bench.runBlocks(8);
    for (const MIDIEvent& e : bench.midiOutput(0))
        EXPECT_EQ(e.status, 0x80);
}

} // namespace tarvik::particle_arpegiator_panel_test
