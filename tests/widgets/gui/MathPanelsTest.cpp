/*
 * Types text into the bound boxes of the Clip and Counter panels and checks what reaches the
 * module and what the box shows afterwards. Each test loads a module into a bench, opens its
 * window through the fixture and finds the panel by a checked cast. Entries go in through the
 * boxes as key presses, and results are read back from the module's parameters.
 */
#include "support/ModuleBench.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/math/ClipGUI.h"
#include "widgets/math/CounterGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/math/Clip.h"
#include "modules/math/Counter.h"

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

class MathPanelsTest : public GuiTest {
protected:
    // Gives null when the module's window is no ModuleWindow, so the tests assert on the result
    // before they use it. The wait lets the window appear before focus and keys are sent to it.
    ModuleWindow* openWindow(Nodlet& module)
    {
        module.showGUI(ModuleWindow::handleOf(frame));
        auto* window = dynamic_cast<ModuleWindow*>(module.getWindow());
        if (window)
            waitUntil([window] { return window->IsShownOnScreen(); });
        return window;
    }

    // Replaces the field's text as the user would and presses Return.
    void enter(TextBox* box, const std::string& text)
    {
        box->SetFocus();
        // ChangeValue sends no text event, so emptying the box does not count as an entry of its
        // own.
        box->ChangeValue("");
        type(box, text);
        key(box, WXK_RETURN);
        pump(20);
    }

    static double valueOf(Nodlet& module, int id)
    {
        double v = 0;
        module.getParameter(id)->getValue(v);
        return v;
    }
};

// Entries that keep the bounds strictly ordered are taken (a decimal comma
// too, in single precision); others put the current bound back.
TEST_F(MathPanelsTest, ClipPanelTakesOrderedBoundsOnly)
{
    ModuleBench bench;
    Clip& clip = bench.load(new Clip);
    ModuleWindow* window = openWindow(clip);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<ClipGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->lowerId(), 221);
    EXPECT_EQ(panel->lowerBox()->GetValue(), "-1.0");

    enter(panel->lowerBox(), "0,5");
    EXPECT_EQ(valueOf(clip, Clip::LowerBound), 0.5);
    bench.setInputConstant(0, 0.2);
    bench.runBlocks(1);
    // The constant input 0.2 lies below the new lower bound, so the output is the bound itself.
    EXPECT_EQ(bench.output(0)[0], Sample(0.5)) << "the module follows";

    // 2 lies above the higher bound of 1.0. The refused text gives way to the stored value with
    // six decimals.
    enter(panel->lowerBox(), "2");
    EXPECT_EQ(valueOf(clip, Clip::LowerBound), 0.5);
    EXPECT_EQ(panel->lowerBox()->GetValue(), "0.500000");
    enter(panel->lowerBox(), "1");
    EXPECT_EQ(valueOf(clip, Clip::LowerBound), 0.5) << "equal bounds";

    enter(panel->lowerBox(), "0.1");
    // 0.1 rounded to single precision and widened again is 0.10000000149011612; a comparison with
    // 0.1 would fail.
    EXPECT_EQ(valueOf(clip, Clip::LowerBound), 0.10000000149011612);

    panel->higherBox()->SetFocus();
    panel->higherBox()->ChangeValue("");
    type(panel->higherBox(), "abc");
    // Leaves the box by Tab instead of Return: a refused text has to go on that way out too.
    key(panel->higherBox(), WXK_TAB);
    ASSERT_TRUE(waitUntil([panel] { return panel->higherBox()->GetValue() == "1.0"; }));
    EXPECT_EQ(valueOf(clip, Clip::HigherBound), 1.0);

    // A change made elsewhere shows on the window's next tick.
    clip.getParameter(Clip::HigherBound)->setValue(4.0);
    window->parameterChanged(Clip::HigherBound);
    window->OnIdle(1000.0 / 60);
    // Compares the first character alone, which leaves the number of decimals open.
    EXPECT_EQ(panel->higherBox()->GetValue().ToStdString().rfind("4", 0), 0u) << panel->higherBox()->GetValue();
    EXPECT_FALSE(screenshot(window, "clip-panel").empty());
}

TEST_F(MathPanelsTest, CounterPanelTakesWholeOrderedBoundsOnly)
{
    ModuleBench bench;
    Counter& counter = bench.load(new Counter);
    ModuleWindow* window = openWindow(counter);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<CounterGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);

    enter(panel->lowerBox(), "16");
    EXPECT_EQ(valueOf(counter, Counter::MinValue), 1);
    EXPECT_EQ(panel->lowerBox()->GetValue(), "1");
    // The text begins with a usable number, so reading up to the first letter would wrongly yield
    // 3.
    enter(panel->lowerBox(), "3abc");
    EXPECT_EQ(panel->lowerBox()->GetValue(), "1");
    enter(panel->higherBox(), "8");
    EXPECT_EQ(valueOf(counter, Counter::MaxValue), 8);
    enter(panel->lowerBox(), "5");
    EXPECT_EQ(valueOf(counter, Counter::MinValue), 5);
    // The test runs no block, so the count has to move with the bound change itself.
    EXPECT_EQ(counter.count(), 5) << "the count follows the new minimum";
    EXPECT_FALSE(screenshot(window, "counter-panel").empty());
}

} // namespace
