/*
 * Drives a VST3 module's editor with a recording window in place of the toolkit's. SetUp installs
 * a maker that the module's showGUI reaches, and the fixture keeps the window it makes. The tests
 * then compare two records: what the module asked of the window, and what the plug-in's side noted
 * in control. Work that belongs to the view's run loop needs ticks of the module, while closing
 * the window acts at once through its destructor.
 */
#include "hosts/vst3/VST3EditorWindow.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tarvik::test {
namespace {

// A window without a toolkit: it records what the module asks of it and,
// like the real one, tells the module from its destructor.
class RecordingWindow : public VST3EditorWindow {
public:
    RecordingWindow(NodletVST3* module, Frame frame) : module_(module), frame(std::move(frame)) {}
    // Calls back into the module, so module_ must still be alive here: a test that deletes the
    // window does so before its bench ends.
    ~RecordingWindow() override { module_->windowClosed(); }

    int getWidth() override { return width; }
    int getHeight() override { return height; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void show(bool visible) override
    {
        // The flag is inherited, not declared in this class, so the override has to set it itself.
        shown = visible;
        ++shows;
    }
    void setTitle(const std::string&) override {}
    void parameterChanged(int) override {}
    WindowHandle* getParentWindow() const override { return nullptr; }
    void OnIdle(double) override {}
    void parameterUpdated(Parameter*) override {}

    uintptr_t viewParent() override { return 0; }
    // Only noted: width and height stay as they are, so getWidth and getHeight go on answering 0
    // after a resize.
    void resizeToView(int w, int h) override { resizes.emplace_back(w, h); }
    void place(const NodletRect&) override {}
    void enablePresets() override { presetsEnabled = true; }
    void setCurrentPreset(int index) override { current = index; }
    void addPreset(const std::string& name, int index) override { presets.emplace_back(name, index); }
    void rebuildPresetMenu() override { ++rebuilds; }

    NodletVST3* module_;
    Frame frame;
    int width = 0;
    int height = 0;
    int shows = 0;
    std::vector<std::pair<int, int>> resizes;
    bool presetsEnabled = false;
    // -1 tells "no preset was ever chosen" apart from index 0, the first preset.
    int current = -1;
    std::vector<std::pair<std::string, int>> presets;
    int rebuilds = 0;
};

// Keeps a pointer to the latest window made, and the count of all made. The pointer is not cleared
// when a window is destroyed, so after that it may be used again only once another showGUI has
// refilled it.
class NodletVST3WindowTest : public Vst3Test {
protected:
    void SetUp() override
    {
        Vst3Test::SetUp();
        // The maker captures this fixture, so TearDown has to take it out again before the fixture
        // is destroyed.
        VST3EditorWindow::install([this](NodletVST3* module, WindowHandle*, const VST3EditorWindow::Frame& frame) {
            window = new RecordingWindow(module, frame);
            ++windowsMade;
            return window;
        });
    }
    void TearDown() override { VST3EditorWindow::install(nullptr); }

    // GUI ticks that reach the view's run loop: timers need time to pass.
    void ticks(NodletVST3& module, int count)
    {
        // The sleep, not the number given to OnIdle, is what lets timers come due: five ticks span
        // about 60 ms of real time.
        for (int i = 0; i < count; ++i) {
            module.OnIdle(16.0);
            usleep(12000);
        }
    }

    RecordingWindow* window = nullptr;
    int windowsMade = 0;
    // Declared ahead of homeEnv, which reads its path, and so destroyed after it: HOME points to
    // an existing folder for as long as it is redirected.
    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path()};
    LogCapture log;
};

TEST_F(NodletVST3WindowTest, TheViewIsAttachedToTheWindowAsAnX11ChildAndItsPresetsListed)
{
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    m.showGUI(nullptr);
    ASSERT_EQ(m.pluginWindow(), window);
    EXPECT_EQ(window->frame.width, 300);
    EXPECT_EQ(window->frame.height, 120);
    EXPECT_EQ(control->attachedCalls, 1);
    EXPECT_STREQ(control->attachedType, "X11EmbedWindowID");
    EXPECT_TRUE(control->gotRunLoop) << "the frame answers the run-loop query";
    EXPECT_TRUE(window->isShown());
    EXPECT_TRUE(window->resizes.empty()) << "the view kept its size";

    // The preset list: the plug-in's programs, each with its menu name.
    EXPECT_TRUE(window->presetsEnabled);
    EXPECT_EQ(window->rebuilds, 1);
    ASSERT_EQ(window->presets.size(), m.presetMenuNames().size());
    EXPECT_EQ(window->presets[0], std::make_pair(m.presetMenuNames().at(0), 0));
    EXPECT_EQ(window->current, 0);

    // Shown again, the same window and view: nothing is made or listed again.
    m.hideGUI();
    EXPECT_FALSE(window->isShown());
    m.showGUI(nullptr);
    EXPECT_TRUE(window->isShown());
    EXPECT_EQ(windowsMade, 1);
    EXPECT_EQ(control->viewsCreated, 1);
    EXPECT_EQ(window->rebuilds, 1);

    // A preset saved while the window is open joins its menu as the current one.
    ASSERT_TRUE(m.savePresetFile("Bright"));
    // The count goes from 1 to 2 and the new preset takes index 2. Only the last entry is looked
    // at, so this holds whether the module adds one entry or lists them all again.
    EXPECT_EQ(window->rebuilds, 2);
    EXPECT_EQ(window->presets.back(), std::make_pair(std::string("Bright"), 2));
    EXPECT_EQ(window->current, 2);
}

TEST_F(NodletVST3WindowTest, TheWindowTakesTheViewsSizeWithinTheEditorBounds)
{
    struct Case {
        int32_t first[2];
        int32_t attached[2];  // 0: unchanged
        int frame[2];
        std::vector<std::pair<int, int>> resizes;
    };
    // A view of 0 x 0 gets a 200 x 200 window, while -20 x 9000, out of bounds on both sides, gets
    // 400 for each. In the second row the window starts at 200 x 200 and is resized once, to 640 x
    // 360, when the view changes size on being attached.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {200, 200}, {}},
        {{0, 0}, {640, 360}, {200, 200}, {{640, 360}}},
        {{500, 300}, {0, 0}, {500, 300}, {}},
        {{-20, 9000}, {0, 0}, {400, 400}, {}},
    };
    for (const Case& c : cases) {
        // control is shared by all rounds, so it is reset before the sizes are put in; a reset
        // after them would wipe them.
        control->reset();
        control->viewWidth = c.first[0];
        control->viewHeight = c.first[1];
        control->attachedWidth = c.attached[0];
        control->attachedHeight = c.attached[1];
        ModuleBench bench(44100, 64);
        auto& m = bench.load(makeEffect());
        m.showGUI(nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->frame.width, c.frame[0]) << c.first[0] << " x " << c.first[1];
        EXPECT_EQ(window->frame.height, c.frame[1]) << c.first[0] << " x " << c.first[1];
        EXPECT_EQ(window->resizes, c.resizes) << c.first[0] << " x " << c.first[1];
        // The bench ends with this round, so the pointer is dropped; the next round's null check
        // then proves that a new window was made.
        window = nullptr;
    }
}

TEST_F(NodletVST3WindowTest, TheViewsOwnRequestsResizeTheWindowBoundedAndTheViewHearsTheSize)
{
    // Each side is bounded by itself: in 0 x 300 the width falls back to 400 and the height is
    // kept, and 6000 x 100 becomes 400 x 100.
    const struct {
        int32_t asked[2];
        std::pair<int, int> given;
    } cases[] = {
        {{640, 480}, {640, 480}},
        {{0, 300}, {400, 300}},
        {{6000, 100}, {400, 100}},
    };
    for (const auto& c : cases) {
        control->reset();
        control->resizeWidth = c.asked[0];
        control->resizeHeight = c.asked[1];
        ModuleBench bench(44100, 64);
        auto& m = bench.load(makeEffect());
        m.showGUI(nullptr);
        ASSERT_NE(window, nullptr);
        ticks(m, 5);
        EXPECT_GT(control->timerCalls, 0) << "the view's timer runs on the GUI tick";
        EXPECT_EQ(control->resizeAnswer, 0);
        // One request makes one resize although five ticks ran, and the view is told the bounded
        // size, not the one it asked for.
        ASSERT_EQ(window->resizes.size(), 1u);
        EXPECT_EQ(window->resizes[0], c.given);
        EXPECT_EQ(control->onSizeWidth, c.given.first);
        EXPECT_EQ(control->onSizeHeight, c.given.second);
        window = nullptr;
    }

    // A request for a view the module does not show changes nothing.
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    vst3::ViewRect rect{0, 0, 10, 10};
    // Answered with kResultOk though nothing is resized. window was set to null at the end of the
    // last round, so it also shows that no window was made.
    EXPECT_EQ(m.resizeView(nullptr, &rect), vst3::kResultOk);
    EXPECT_EQ(window, nullptr);
}

TEST_F(NodletVST3WindowTest, ClosingTheWindowRemovesAndReleasesTheViewAndTurnsOpenUIOff)
{
    // Held by pointer so that the test can end the module itself and still read the counters in
    // control.
    auto bench = std::make_unique<ModuleBench>(44100, 64);
    auto& m = bench->load(makeEffect());
    Parameter* openUI = m.getParameter(Nodlet::ParamOpenUI);
    m.showGUI(nullptr);
    ASSERT_NE(window, nullptr);
    m.setParameterBool(openUI, true);
    ticks(m, 2);

    // The module hears of this from the window's destructor, and the checks follow without a tick:
    // view, timers and parameter must all be settled when delete returns.
    delete window;  // the user closed it: the toolkit deletes the frame
    EXPECT_EQ(control->removedCalls, 1);
    EXPECT_EQ(control->viewsReleased, 1);
    EXPECT_EQ(m.getWindow(), nullptr);
    EXPECT_EQ(m.plugView(), nullptr);
    EXPECT_EQ(m.runLoop().timerCount(), 0u);
    // Starts as true, so the check fails if getValue leaves it untouched.
    bool open = true;
    openUI->getValue(open);
    EXPECT_FALSE(open);
    ticks(m, 2);  // nothing of the view is served any more

    // The next showGUI makes a new view and window; deleting the module
    // with it open removes the view before the plug-in goes.
    m.showGUI(nullptr);
    EXPECT_EQ(windowsMade, 2);
    EXPECT_EQ(control->viewsCreated, 2);
    // The test does not delete the window this time: ending the module alone has to take both
    // counts from 1 to 2.
    bench.reset();
    EXPECT_EQ(control->removedCalls, 2);
    EXPECT_EQ(control->viewsReleased, 2);
}

TEST_F(NodletVST3WindowTest, WithoutAViewOrAnX11ViewThereIsNoWindow)
{
    ModuleBench bench(44100, 64);
    control->noView = true;
    auto& none = bench.load(makeEffect());
    none.showGUI(nullptr);
    EXPECT_EQ(windowsMade, 0);
    EXPECT_TRUE(log.contains("no view! generic?"));

    control->noView = false;
    control->refuseX11 = true;
    ModuleBench other(44100, 64);
    auto& refusing = other.load(makeEffect());
    refusing.showGUI(nullptr);
    refusing.showGUI(nullptr);
    EXPECT_EQ(windowsMade, 0);
    EXPECT_EQ(control->attachedCalls, 0);
    // Each of the two calls makes a view. One has been released by now and the other is still
    // held, hence 2 created and 1 released.
    EXPECT_EQ(control->viewsCreated, 2);
    EXPECT_EQ(control->viewsReleased, 1) << "a view that got no window is not kept beside the next";
}

TEST_F(NodletVST3WindowTest, AParameterTheEditorMovesReachesTheLearnReceiverOnTheTick)
{
    // Declared before the bench, so it outlives the module that is given a pointer to it.
    struct Receiver : ParameterUpdateCallback {
        void parameterUpdated(Parameter* p) override { got.push_back(p); }
        std::vector<Parameter*> got;
    } receiver;
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    m.showGUI(nullptr);
    m.handler().performEdit(1, 0.3);
    m.OnIdle(16.0);
    EXPECT_TRUE(receiver.got.empty()) << "nobody learning";
    // The 0.3 edit was made with no receiver set and is not kept for later: only the 0.4 edit
    // reaches this one.
    m.setParameterUpdateCallback(&receiver);
    m.handler().performEdit(1, 0.4);
    m.OnIdle(16.0);
    // A second tick with no new edit: the count of 1 below shows that an edit is delivered once.
    m.OnIdle(16.0);
    ASSERT_EQ(receiver.got.size(), 1u);
    // performEdit takes the plug-in's own id, so it goes through moduleIdOf before the module's
    // parameter is looked up.
    EXPECT_EQ(receiver.got[0], m.getParameter(m.moduleIdOf(1)));
    delete window;
    EXPECT_EQ(m.parameterUpdateCallback(), nullptr) << "the window's receiver goes with it";
}

} // namespace
} // namespace tarvik::test
