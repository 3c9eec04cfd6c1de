/*
 * Checks how a loaded module follows changes from its host: sample rate and block size, offline
 * rendering, cables, its name and its window. The bench drives the module, while the control
 * object shared with the test units counts the calls that reach the unit and can make them fail.
 * For the window tests a recording window takes the place of the real one through the module's
 * window maker.
 */
#include "hosts/au/AUTestSupport.h"
#include "model/context/DSPInfo.h"

#include <map>
#include <vector>

namespace tarvik::test {
namespace {

using namespace au;

using NodletAUDSPTest = TestUnitTest;

// Runs in both builds: the unit renders into the module's own blocks, which
// must follow the new size (the old ones would be overrun or leave a tail
// of stale samples).
TEST_F(NodletAUDSPTest, ABlockSizeChangeKeepsTheUnitsAudioOnEveryOutputSample)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    bench.setParameter(0, 0.5);
    bench.setInputConstant(0, 0.5);
    bench.setInputConstant(1, -1.0);
    // The sizes grow, shrink and grow again from the bench's 64 frames, so blocks left at an old
    // size would be too short in one step and too long in another.
    for (int32_t block : {512, 32, 1024}) {
        const uint32_t before = control->initializes;
        bench.changeSettings(48000, block);
        ASSERT_TRUE(m.isEnabled());
        EXPECT_EQ(control->initializes, before + 1) << "the unit is initialised again";
        EXPECT_EQ(control->maxFrames, uint32_t(block));
        EXPECT_DOUBLE_EQ(control->lastSampleRate, 48000.0);
        bench.clearOutputs();
        bench.runBlocks(2);
        ASSERT_EQ(bench.output(0).size(), size_t(2 * block));
        for (size_t i = 0; i < bench.output(0).size(); ++i) {
            // The gain of 0.5 turns the input 0.5 into 0.25 and the input -1.0 into -0.5.
            // Different values on the two channels also show up a swap.
            ASSERT_DOUBLE_EQ(double(bench.output(0)[i]), 0.25) << "block " << block << " sample " << i;
            ASSERT_DOUBLE_EQ(double(bench.output(1)[i]), -0.5) << "block " << block << " sample " << i;
        }
    }
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST_F(NodletAUDSPTest, LatencyAndPinNamesFollowTheNewRate)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tlat", 2, 2, "Latency"));
    bench.changeSettings(96000, 128);
    // The unit's latency is a time, 0.0025 seconds, so at 96000 Hz it comes to 240 samples; a
    // value kept from the bench's 44100 Hz would be 110.25.
    EXPECT_DOUBLE_EQ(double(m.getLatencySamples()), 0.0025 * 96000);
    const auto& pins = m.getConnectors(Nodlet::Outputs);
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[2].name, "Latency in samples");
    EXPECT_EQ(pins[3].name, "Clock Out");
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_DOUBLE_EQ(double(bench.output(2).back()), 0.0025 * 96000);
}

TEST_F(NodletAUDSPTest, AFailedReinitialisationDisablesTheModuleForGood)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    control->initFailure = kErrFailedInitialization;
    bench.changeSettings(44100, 128);
    EXPECT_FALSE(m.isEnabled());
    EXPECT_TRUE(log.contains(" AudioUnitInitialize failed on dspInfoChanged"));
    // The unit could be initialised again from here on, yet the module stays disabled and does not
    // even try.
    control->initFailure = 0;
    const uint32_t before = control->initializes;
    bench.changeSettings(44100, 256);
    EXPECT_FALSE(m.isEnabled());
    EXPECT_EQ(control->initializes, before) << "a disabled module leaves its unit alone";
    bench.runBlocks(1);
}

TEST_F(NodletAUDSPTest, OfflineSwitchingCallsTheUnitOnlyOnAChange)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    const uint32_t before = control->offlineSets;
    bench.dsp().offline = 1;
    m.offlineChanged();
    // The second call finds the state already switched, so the unit is called once for the two.
    m.offlineChanged();
    EXPECT_EQ(control->offlineSets, before + 1);
    EXPECT_EQ(control->offlineRender, 1u);
    EXPECT_TRUE(m.isOfflineRender());
    bench.dsp().offline = 0;
    m.offlineChanged();
    EXPECT_EQ(control->offlineRender, 0u);
    EXPECT_FALSE(m.isOfflineRender());
    bench.runBlocks(1);
    EXPECT_EQ(control->offlineSets, before + 2) << "processing sees nothing left to switch";
}

TEST_F(NodletAUDSPTest, CablesInAnyOrderNeverMakeTheCountNegative)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    const int32_t start = m.getConnectedSampleInputs();
    m.connectionStateChanged(Nodlet::Inputs, 0, true);
    m.connectionStateChanged(Nodlet::Inputs, 1, true);
    // In these calls true lowers the count and false raises it, with 0 as the floor. From a start
    // of 0 it stays at 0 here, and the release of input 0 then makes it 1; output 0 and input 7
    // change nothing.
    EXPECT_EQ(m.getConnectedSampleInputs(), std::max(start - 2, 0));
    m.connectionStateChanged(Nodlet::Inputs, 0, false);
    m.connectionStateChanged(Nodlet::Outputs, 0, false);
    m.connectionStateChanged(Nodlet::Inputs, 7, false);
    EXPECT_EQ(m.getConnectedSampleInputs(), std::max(start - 2, 0) + 1) << "only sample inputs count";
}

TEST_F(NodletAUDSPTest, RenamingTellsTheUnitItsContextName)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    m.rename("Lead Gain");
    EXPECT_EQ(m.getName(), "Lead Gain");
    EXPECT_STREQ(control->contextName, "Lead Gain");
}

// What the module asked of its window.
struct RecordingWindow : AUWindow {
    // These are static because make is installed as a plain function pointer and has no fixture to
    // write to. They also outlive the window, so they can be read after it has deleted itself.
    static inline int made = 0;
    static inline RecordingWindow* last = nullptr;
    static inline bool closedForModule = false;
    int shows = 0, hides = 0;
    std::string title;
    std::map<int32_t, std::string> menu;
    std::vector<int32_t> queued;
    void show(bool shown) override { ++(shown ? shows : hides); }
    void setTitle(const std::string& t) override { title = t; }
    void presetsChanged(const std::map<int32_t, std::string>& paths) override { menu = paths; }
    void queueParameterChange(int32_t id) override { queued.push_back(id); }
    // The window owns its own end here: after this call last no longer points to a live object,
    // and just the static flag may be read.
    void closeForModule() override
    {
        closedForModule = true;
        delete this;
    }
    static AUWindow* make(NodletAU&, WindowHandle*)
    {
        ++made;
        return last = new RecordingWindow;
    }
};

class NodletAUWindowTest : public TestUnitTest {
protected:
    void SetUp() override
    {
        TestUnitTest::SetUp();
        // Static values carry over from one test to the next, so the counts start afresh here.
        RecordingWindow::made = 0;
        RecordingWindow::closedForModule = false;
        NodletAU::setWindowMaker(&RecordingWindow::make);
    }
    // The maker is set for the class, not for one module, and would otherwise stay in place for
    // later tests.
    void TearDown() override { NodletAU::setWindowMaker(nullptr); }
};

TEST_F(NodletAUWindowTest, TheWindowIsMadeOnceThenShownHiddenAndRetitled)
{
    NodletAU& m = load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    m.showGUI(nullptr);
    m.showGUI(nullptr);
    ASSERT_EQ(RecordingWindow::made, 1);
    RecordingWindow& w = *RecordingWindow::last;
    EXPECT_EQ(m.getAUWindow(), &w);
    // Each showGUI call shows the window, though just the first one makes it.
    EXPECT_EQ(w.shows, 2);
    EXPECT_EQ(w.menu.size(), 4u) << "three factory presets and User";
    m.hideGUI();
    EXPECT_EQ(w.hides, 1);
    m.rename("Pad");
    EXPECT_EQ(w.title, "Pad");
}

TEST_F(NodletAUWindowTest, AClosedWindowTurnsOpenUiOffAndIsForgotten)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    Parameter* open = m.getParameter(Nodlet::ParamOpenUI);
    ASSERT_NE(open, nullptr);
    m.setParameterBool(open, true);
    m.showGUI(nullptr);
    RecordingWindow* w = RecordingWindow::last;
    m.windowClosed();
    bool value = true;
    open->getValue(value);
    EXPECT_FALSE(value);
    // The window is told of the parameter change before the module forgets it.
    EXPECT_EQ(w->queued, std::vector<int32_t>{Nodlet::ParamOpenUI});
    EXPECT_EQ(m.getAUWindow(), nullptr);
    // The module has let go of the window, so the test deletes it.
    delete w;
    m.windowClosed();
    open->getValue(value);
    EXPECT_FALSE(value) << "a second report only repeats the parameter steps";
    m.showGUI(nullptr);
    EXPECT_EQ(RecordingWindow::made, 2) << "showing again opens a new window";
}

TEST_F(NodletAUWindowTest, AModuleThatGoesClosesItsWindow)
{
    auto* m = makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain");
    {
        // The inner block ends the bench, and with it the module, before the flag is checked.
        ModuleBench own(44100, 64);
        own.load(m);
        m->showGUI(nullptr);
    }
    EXPECT_TRUE(RecordingWindow::closedForModule);
}

} // namespace
} // namespace tarvik::test
