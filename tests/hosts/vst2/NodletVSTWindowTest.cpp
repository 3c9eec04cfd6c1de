/*
 * Runs a module for the test plug-in with fake windows in place of real ones and checks when its
 * editor opens, hides, closes, resizes, idles and takes keys. The fixture installs two window
 * factories, so showGUI ends in a FakeWindow, either the editor's window or the generic one. What
 * the module asks of the window lands in FakeWindow's fields, what reaches the plug-in lands in
 * the control object of the loaded library, and the tests compare the two. Work that the plug-in
 * starts through its host callback is seen only after OnIdle.
 */
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/vst2/VSTGUIBase.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {
namespace {

// A window of the module as the GUI library would make it, recording what
// the module asks of it.
class FakeWindow : public VSTGUIBase, public VSTEditorWindow {
public:
    explicit FakeWindow(NodletVST* module, bool editor) : module_(module), editor_(editor) { ++made; }
    // The open state is read before editorWindowClosed is called, so it shows how the module left
    // the editor and not what that call does to it. Both calls go through module_, so the module
    // has to outlive its window.
    ~FakeWindow() override
    {
        ++destroyed;
        editorOpenAtDestruction = module_->isEditorOpen();
        if (editor_)
            module_->editorWindowClosed();
    }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    int getX() override { return 100; }
    int getY() override { return 100; }
    // Keeps the size only, with the casts cutting any fraction. The position is dropped, since
    // getX and getY answer a fixed 100.
    bool setGeometry(const NodletRect& rect) override
    {
        width = static_cast<int>(rect.w);
        height = static_cast<int>(rect.h);
        return true;
    }
    // Calls that hide are counted in shows too, so a count of 2 means two showings only where
    // nothing was hidden in between.
    void show(bool visible) override
    {
        shown = visible;
        ++shows;
    }
    void setTitle(const std::string&) override {}
    void parameterChanged(int id) override { changed.push_back(id); }
    WindowHandle* getParentWindow() const override { return nullptr; }
    void OnIdle(double) override {}
    void enablePrograms(bool) override {}
    void addProgramName(const std::string& name) override { programs.push_back(name); }
    void clearPrograms() override { programs.clear(); }
    void setCurrentProgram(int index) override { current = index; }
    void setProgramName(const std::string&) override {}
    std::string currentProgramName() const override { return {}; }
    void parameterUpdated(Parameter* p) override { touched.push_back(p); }

    // No real window stands behind this handle. It is a recognisable value that a test looks for
    // in control->editorParent to prove that it was handed on unchanged.
    uintptr_t editorParent() override { return 0x4242; }
    void fitToView(int w, int h) override
    {
        viewWidth = w;
        viewHeight = h;
    }
    void sizeToRequest(int w, int h) override
    {
        requestWidth = w;
        requestHeight = h;
    }
    void place(const NodletRect&) override {}
    // Answers with what fitToView stored last, which is 0 by 0 before its first call.
    void editorSize(int& w, int& h) override
    {
        w = viewWidth;
        h = viewHeight;
    }

    // Static, because the tests read them after the window is deleted. editorOpenAtDestruction
    // holds the answer of the window destroyed last.
    static inline int made = 0;
    static inline int destroyed = 0;
    static inline bool editorOpenAtDestruction = false;
    NodletVST* module_;
    bool editor_;
    int width = 0, height = 0, shows = 0;
    int viewWidth = 0, viewHeight = 0, requestWidth = 0, requestHeight = 0;
    std::vector<int> changed;
    std::vector<std::string> programs;
    int current = -1;
    std::vector<Parameter*> touched;
};

class NodletVSTWindowTest : public TestPluginTest {
protected:
    void SetUp() override
    {
        TestPluginTest::SetUp();
        FakeWindow::made = FakeWindow::destroyed = 0;
        // The first factory makes the generic window and the second the editor's, noting the frame
        // it was asked for. The second captures the fixture, so TearDown replaces both with empty
        // functions before the fixture goes.
        VSTWindowFactories::install(
            [](NodletVST* m, const NodletRect&, WindowHandle*) -> VSTGUIBase* { return new FakeWindow(m, false); },
            [this](NodletVST* m, WindowHandle*, const VSTWindowFactories::EditorFrame& f) -> VSTGUIBase* {
                frames.push_back(f);
                return new FakeWindow(m, true);
            });
    }
    void TearDown() override { VSTWindowFactories::install({}, {}); }

    // Null when the module has no window, which is why some tests assert on the result before they
    // use it.
    FakeWindow* window(NodletVST& m) { return dynamic_cast<FakeWindow*>(m.pluginWindow()); }
    std::vector<VSTWindowFactories::EditorFrame> frames;
};

TEST_F(NodletVSTWindowTest, EditorSizesOutsideTheBoundsOpenAt400)
{
    struct Case {
        int16_t width, height;
        int frameWidth, frameHeight;
    };
    // Each side is judged on its own: width 0 becomes 400 while height 300 stays, 6000 becomes 400
    // beside an unchanged 200, and 500 by 300 passes as it is.
    for (const Case& c : {Case{0, 300, 400, 300}, Case{6000, 200, 400, 200}, Case{500, 300, 500, 300}}) {
        control->reset();
        control->flags |= vst2::effFlagsHasEditor;
        control->editorWidth = c.width;
        control->editorHeight = c.height;
        // Emptied for each case, so that the expected size of 1 counts the window of this module
        // alone.
        frames.clear();
        ModuleBench bench;
        auto& module = bench.load(makeTestModule());
        module.showGUI(nullptr);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].width, c.frameWidth) << c.width;
        EXPECT_EQ(frames[0].height, c.frameHeight) << c.width;
        EXPECT_EQ(control->editorParent, 0x4242u) << "the editor opens in the window's panel";
        EXPECT_TRUE(module.isEditorOpen());
    }
}

TEST_F(NodletVSTWindowTest, HidingKeepsTheEditorAndClosingClosesItBeforeTheWindowGoes)
{
    control->flags |= vst2::effFlagsHasEditor;
    ModuleBench bench;
    auto& module = bench.load(makeTestModule());
    module.showGUI(nullptr);
    FakeWindow* w = window(module);
    ASSERT_NE(w, nullptr);
    module.hideGUI();
    EXPECT_FALSE(w->isShown());
    module.showGUI(nullptr);
    EXPECT_TRUE(w->isShown());
    EXPECT_EQ(control->editorOpenCalls, 1) << "showing again does not reopen the editor";
    EXPECT_EQ(FakeWindow::made, 1);

    module.closeGUI();
    EXPECT_EQ(control->editorCloseCalls, 1);
    // The window's destructor took this value, so false means that the module had closed the
    // editor before it deleted the window.
    EXPECT_FALSE(FakeWindow::editorOpenAtDestruction) << "effEditClose comes before the window goes";
    EXPECT_EQ(module.pluginWindow(), nullptr);
    EXPECT_FALSE(module.isEditorOpen());
    // Starts as true, so the false expected below can only come from the parameter.
    bool openUI = true;
    module.getParameter(Nodlet::ParamOpenUI)->getValue(openUI);
    EXPECT_FALSE(openUI);

    module.showGUI(nullptr);
    EXPECT_EQ(control->editorOpenCalls, 2) << "a new window opens the editor again";
}

TEST_F(NodletVSTWindowTest, DeletingTheModuleWithItsEditorOpenClosesTheEditorFirst)
{
    control->flags |= vst2::effFlagsHasEditor;
    {
        ModuleBench bench;
        auto& module = bench.load(makeTestModule());
        module.showGUI(nullptr);
        ASSERT_TRUE(module.isEditorOpen());
    }
    // The bench and its module are gone here, so the checks use only the control and the static
    // counters, which outlive them.
    EXPECT_EQ(control->editorCloseCalls, 1);
    EXPECT_EQ(FakeWindow::destroyed, 1);
    EXPECT_FALSE(FakeWindow::editorOpenAtDestruction);
    EXPECT_EQ(control->closeCalls, 1);
}

TEST_F(NodletVSTWindowTest, SizeRequestsAreBoundedAndIdleDrivesTheEditor)
{
    control->flags |= vst2::effFlagsHasEditor;
    control->resizeWidth = 640;
    control->resizeHeight = 7000;
    ModuleBench bench;
    auto& module = bench.load(makeTestModule());
    module.showGUI(nullptr);
    FakeWindow* w = window(module);
    module.OnIdle(16.0);
    EXPECT_EQ(control->editorIdleCalls, 1);
    // The plug-in's request for 640 by 7000 is bounded like the first frame: 640 is kept, and 7000
    // lies past the limit and turns into 400. The plug-in is still answered with 1.
    EXPECT_EQ(w->requestWidth, 640);
    EXPECT_EQ(w->requestHeight, 400) << "a height past 5280 is not taken";
    EXPECT_EQ(control->sizeWindowAnswer, 1);
    module.hideGUI();
    module.OnIdle(16.0);
    EXPECT_EQ(control->editorIdleCalls, 1) << "a hidden editor gets no idle calls";
}

TEST_F(NodletVSTWindowTest, GenericWindowShowsAgainAndHearsOfChangesAndAutomation)
{
    // The editor flag stays unset here, so showGUI takes the generic window, which is also given
    // the program names.
    ModuleBench bench;
    auto& module = bench.load(makeTestModule());
    module.showGUI(nullptr);
    FakeWindow* w = window(module);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->programs, (std::vector<std::string>{"First", "Second"}));
    module.showGUI(nullptr);
    EXPECT_EQ(FakeWindow::made, 1);
    EXPECT_EQ(w->shows, 2);

    module.setParameterDouble(module.getParameter(0), 0.25);
    ASSERT_FALSE(w->changed.empty());
    EXPECT_EQ(w->changed.back(), 0);

    // The plug-in's own automation reaches a learning window on the GUI tick.
    module.setLearnListener(w);
    // Plays the plug-in's part: parameter 2 is reported as moved to 0.75 through the host
    // callback. The empty list right after it shows that the callback itself does not touch the
    // window.
    control->host(control->lastEffect, vst2::audioMasterAutomate, 2, 0, nullptr, 0.75f);
    EXPECT_TRUE(w->touched.empty());
    module.OnIdle(16.0);
    ASSERT_EQ(w->touched.size(), 1u);
    EXPECT_EQ(w->touched[0], module.getParameter(2));

    module.closeGUI();
    EXPECT_EQ(FakeWindow::destroyed, 1);
    // The listener was the window just deleted, so a pointer left behind would dangle.
    EXPECT_EQ(module.getLearnListener(), nullptr);
}

TEST_F(NodletVSTWindowTest, ProgramThePluginChoseItselfIsSelectedInTheWindow)
{
    control->flags |= vst2::effFlagsHasEditor;
    ModuleBench bench;
    auto& module = bench.load(makeTestModule());
    module.showGUI(nullptr);
    FakeWindow* w = window(module);
    EXPECT_EQ(w->current, 0);
    // Goes straight to the plug-in and past the preset parameter, so the module learns of program
    // 1 only from the display update that follows. The next OnIdle then brings both the window and
    // the parameter from 0 to 1.
    module.dispatch(vst2::effSetProgram, 0, 1);
    control->host(control->lastEffect, vst2::audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    module.OnIdle(16.0);
    EXPECT_EQ(w->current, 1);
    int preset = -1;
    module.getParameter(Nodlet::ParamPresetNumber)->getValue(preset);
    EXPECT_EQ(preset, 1);
}

TEST_F(NodletVSTWindowTest, EditorKeysGoToThePlugin)
{
    control->flags |= vst2::effFlagsHasEditor;
    ModuleBench bench;
    auto& module = bench.load(makeTestModule());
    // The arguments are down or up, key index, key value and modifier. No window was shown before,
    // and the keys reach the plug-in all the same.
    module.sendEditKey(true, 97, 0, 1.0f);
    EXPECT_EQ(control->keyDownCalls, 1);
    EXPECT_EQ(control->lastKeyIndex, 97);
    EXPECT_EQ(control->lastKeyModifier, 1.0f);
    module.sendEditKey(false, 28, 11, 0.0f);
    EXPECT_EQ(control->keyUpCalls, 1);
    EXPECT_EQ(control->lastKeyValue, 11);
}

} // namespace
} // namespace tarvik::test
