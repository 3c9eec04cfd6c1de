/*
 * Checks which frames FloatingFrames tracks and how their level changes when floating is switched
 * on and off. The fixture attaches its own set of frames and a setter that records calls, so the
 * first test can compare frame, floating and raise exactly; the second test removes the setter and
 * looks at the window style itself. Whether frames float at all depends on the setting
 * Application.floatOnparent, which the tests write before they call setFloatingLevel.
 */
#include "platform/preferences/Settings.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/windows/FloatingFrames.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace tarvik {
namespace {

class FloatingFramesTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        FloatingFrames::attach(*wxTheApp, frames);
        FloatingFrames::setLevelSetter([this](wxFrame* f, bool floating, bool raise) {
            calls.emplace_back(f, floating, raise);
        });
    }
    void TearDown() override
    {
        // The setter captures this fixture and the set is a member of it, so both are taken back
        // before the fixture goes.
        FloatingFrames::setLevelSetter({});
        FloatingFrames::detach();
        // Back to 0, so that a later test does not start with floating frames.
        writeConfigIntValue("Application.floatOnparent", 0);
        GuiTest::TearDown();
    }

    std::set<wxFrame*> frames;
    std::vector<std::tuple<wxFrame*, bool, bool>> calls;
};

TEST_F(FloatingFramesTest, FramesFollowActivationOnlyWhenAskedFor)
{
    auto* shown = new wxFrame(frame, wxID_ANY, "shown");
    auto* hidden = new wxFrame(frame, wxID_ANY, "hidden");
    shown->Show();
    FloatingFrames::add(shown);
    // Adding a frame twice is allowed and leaves one entry.
    FloatingFrames::add(shown);
    FloatingFrames::add(hidden);
    EXPECT_EQ(frames, (std::set<wxFrame*>{shown, hidden}));

    writeConfigIntValue("Application.floatOnparent", 0);
    FloatingFrames::setFloatingLevel(true);
    EXPECT_TRUE(calls.empty());

    writeConfigIntValue("Application.floatOnparent", 1);
    FloatingFrames::setFloatingLevel(true);
    // Compared as a set because the frames are ordered by address, which makes the order of the
    // calls unpredictable.
    std::set<std::tuple<wxFrame*, bool, bool>> got(calls.begin(), calls.end());
    EXPECT_EQ(got, (std::set<std::tuple<wxFrame*, bool, bool>>{{shown, true, false}, {hidden, true, false}}));
    // Resigning: back to the normal level; only the visible one is raised.
    calls.clear();
    FloatingFrames::setFloatingLevel(false);
    got = {calls.begin(), calls.end()};
    EXPECT_EQ(got, (std::set<std::tuple<wxFrame*, bool, bool>>{{shown, false, true}, {hidden, false, false}}));

    // A destroyed frame leaves the set; removing a stranger changes nothing.
    hidden->Destroy();
    // A frame's Destroy is carried out later by the event loop, so the set is read after a pump.
    pump(50);
    EXPECT_EQ(frames, (std::set<wxFrame*>{shown}));
    FloatingFrames::remove(frame);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(FloatingFramesTest, TheToolkitLevelKeepsAFrameAboveWhileActive)
{
    FloatingFrames::setLevelSetter({});
    writeConfigIntValue("Application.floatOnparent", 1);
    auto* tool = new wxFrame(frame, wxID_ANY, "tool");
    tool->Show();
    FloatingFrames::add(tool);
    FloatingFrames::setFloatingLevel(true);
    EXPECT_TRUE(tool->HasFlag(wxSTAY_ON_TOP));
    FloatingFrames::setFloatingLevel(false);
    EXPECT_FALSE(tool->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(tool->IsShown());
}

} // namespace
} // namespace tarvik
