#include "support/FakeNodletContext.h"
#include "support/ModuleBench.h"
#include "support/TestModule.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/meters/LevelStrip.h"
#include "widgets/meters/MonitorGUI.h"
#include "widgets/meters/PeakMeter.h"

#include "model/context/DSPInfo.h"
#include "model/events/MIDIActivityFlags.h"
#include "model/module/PinInfo.h"
#include "model/module/PinMeter.h"

#include <wx/weakref.h>

#include <algorithm>
#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;
using tarvik::test::TestModule;

namespace {

using MonitorTest = GuiTest;

MonitorGUI* openMonitor(TestModule& module, int& x, int& y)
{
    auto* window = new MonitorGUI(nullptr, &module, module.getNumInputs(SignalSample),
                                  module.getNumOutputs(SignalSample), module.getNumInputs(SignalMIDI),
                                  module.getNumOutputs(SignalMIDI), x, y);
    window->Show();
    return window;
}

// Two audio inputs, one MIDI input and two audio outputs: three strips in the
// inputs row and two in the outputs row; levels, holds and the clip LED
// follow the records the engine fills, MIDI LEDs follow channel activity.
TEST_F(MonitorTest, MonitorShowsLevelsClipAndMidiActivity)
{
    ModuleBench bench;
    auto& module = bench.load(&(new TestModule("com.tarvik.Test", "Looper"))->pins(SignalSample, 2, 2).pins(
                                  SignalMIDI, 1, 0));
    ASSERT_EQ(findNodletByUID(module.getUID()), &module);
    int x = -1, y = -1;
    MonitorGUI* window = openMonitor(module, x, y);
    ASSERT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));
    EXPECT_TRUE(module.isMonitoring());
    EXPECT_GE(y, 50);
    EXPECT_EQ(window->inputStrips().size(), 2u);
    EXPECT_EQ(window->midiInputStrips().size(), 1u);
    EXPECT_EQ(window->outputStrips().size(), 2u);
    EXPECT_EQ(window->inputStrips()[1]->label->GetLabel(), "Chn 2");

    // A clipping block on input 1, a hold of exactly 1 on output 2.
    PinMeter* in0 = module.run().meterToRead(true, 0);
    ASSERT_NE(in0, nullptr);
    *in0 = PinMeter{1, 1.2f, 1.2f, 1.2f, 0.0, 1, -1.2f};
    PinMeter* out1 = module.run().meterToRead(false, 1);
    *out1 = PinMeter{0, 0.125f, 0.125f, 1.0f, 0.0, 1, 0.125f};
    MIDIEvent events[2] = {};
    events[0].status = 0x93;  // channel 4
    events[1].status = 0xF8;  // a clock: channel 1
    module.run().midiActivity(true, 0)->mark(events, events + 2);
    window->OnIdle(16);
    const LevelStrip& strip = *window->inputStrips()[0];
    EXPECT_TRUE(strip.clip->state.isLit());
    EXPECT_EQ(strip.hold->GetLabel(), "+1.6");
    EXPECT_EQ(strip.value->GetLabel(), "-1.200");
    EXPECT_EQ(in0->updated, 0);
    EXPECT_EQ(in0->clipped, 0);
    EXPECT_EQ(window->outputStrips()[1]->hold->GetLabel(), "+0.0");
    EXPECT_FLOAT_EQ(window->outputStrips()[1]->meter->level, 0.125f);
    const auto& leds = window->midiInputStrips()[0].leds;
    EXPECT_TRUE(leds[3]->state.isLit());
    EXPECT_TRUE(leds[0]->state.isLit());
    EXPECT_FALSE(leds[1]->state.isLit());
    pump(150);
    EXPECT_FALSE(screenshot(window, "monitor-window").empty());

    // Processing stops: no record turns fresh, yet the clip LED and the MIDI
    // LEDs go dark 500 ms after their last trigger.
    for (int i = 0; i < 31; ++i)
        window->OnIdle(16);
    EXPECT_FALSE(strip.clip->state.isLit());
    EXPECT_FALSE(leds[3]->state.isLit());
    EXPECT_EQ(strip.hold->GetLabel(), "+1.6");

    // The close box ends the window and the monitored flag.
    window->Close();
    EXPECT_FALSE(module.isMonitoring());
    EXPECT_EQ(std::count(bench.context().guiIdleListeners.begin(), bench.context().guiIdleListeners.end(),
                         static_cast<GuiIdleListener*>(window)),
              0);
    pump(50);
}

// The module deleted before its monitor (the instance lives on): the next
// tick closes the window without touching the module. A window placed by
// the caller goes where it is told.
TEST_F(MonitorTest, MonitorClosesWhenItsModuleGoes)
{
    DSPInfo dsp(48000, 64, 512, 2, 0, 0);
    tarvik::test::FakeNodletContext context(&dsp);
    auto* module = new TestModule();
    module->pins(SignalSample, 1, 1);
    ASSERT_TRUE(module->init(&context, &dsp));
    int x = 200, y = 120;
    MonitorGUI* window = openMonitor(*module, x, y);
    ASSERT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));
    EXPECT_EQ(window->GetPosition(), wxPoint(200, 120));
    window->OnIdle(16);
    EXPECT_FALSE(window->isClosed());
    wxWeakRef<MonitorGUI> watched(window);
    delete module;
    window->OnIdle(16);
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(context.guiIdleListeners.empty());
    ASSERT_TRUE(waitUntil([&] { return !watched; }));
}

} // namespace
