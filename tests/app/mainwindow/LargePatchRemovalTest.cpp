// Replacing or deleting a patch of many modules in the main window with
// every tool window built: the link window, which hears of each module
// going, shows its path labels again once for the whole removal, and the
// canvas takes a deleted selection off its scene in one pass.
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "app/osc/OSCWindows.h"
#include "app/parameters/ParameterWindows.h"
#include "app/tools/ToolWindows.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/parameters/ParameterPoolWindow.h"
#include "model/groups/NodletGroup.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {
namespace {

constexpr int kModules = 40;

// A chain of Gains in the main group, each feeding the next.
std::string chainPatch()
{
    auto uid = [](int i) { return "\"UID_" + std::to_string(100 + i) + "\""; };
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n"
                       "<NodletGroup id=\"UID_1\" displayName=\"Chain\" processingMode=\"process\">\n";
    for (int i = 0; i < kModules; ++i)
        text += "<Nodlet id=" + uid(i) + " type=\"com.tarvik.Gain\" displayName=\"Gain\" processingMode=\"process\">"
                "<Geometry x=\"" + std::to_string(i * 150) + "\" y=\"0\" w=\"120\" h=\"60\"/></Nodlet>\n";
    for (int i = 1; i < kModules; ++i)
        text += "<Link producerId=" + uid(i - 1) + " producerChannel=\"0\" listenerId=" + uid(i) +
                " listenerChannel=\"0\"/>\n";
    return text + "</NodletGroup>\n</BoardLayout>\n";
}

class LargePatchRemovalTest : public test::RunningMainWindowTest {
protected:
    void installTools() override
    {
        installOSCWindows();
        installToolWindows();
        installParameterWindows();
    }
    ParameterPoolWindow* links() const
    {
        return dynamic_cast<ParameterPoolWindow*>(window->toolWindow(MenuIds::Parameters));
    }
    size_t modules() const { return document->getRoot()->getChildMap().size(); }
};

TEST_F(LargePatchRemovalTest, TheLinkWindowShowsItsPathsOnceForAWholeRemoval)
{
    test::LogCapture quiet;
    ASSERT_NE(links(), nullptr);
    links()->Show();  // its trees are filled when it is first shown
    pump(20);
    const std::string path = folder / "chain.nodlet";
    std::ofstream(path) << chainPatch();
    struct Removal {
        const char* name;
        std::function<void()> run;
        uint64_t scenePasses;  // the canvas shows another group for the others
    };
    const std::vector<Removal> removals{
        {"New", [this] { window->newDocument(); }, 0},
        {"Open over it", [&] { window->openPatch(path); }, 0},
        {"Select All, Delete",
         [this] {
             send(MenuIds::SelectAll);
             send(MenuIds::Delete);
         },
         1},
    };
    for (const Removal& removal : removals) {
        ASSERT_TRUE(window->openPatch(path));
        pump(20);
        ASSERT_EQ(modules(), size_t(kModules));
        const std::string first = document->getRoot()->getChildMap().begin()->first;
        ASSERT_TRUE(links()->moduleItem(ParameterPoolGUI::SourceTree, first).IsOk());
        const size_t refreshes = links()->pathRefreshes();
        const uint64_t passes = window->canvas()->getScene()->removalPasses();

        removal.run();
        pump(50);
        instance->setModifiedFlag(0);
        // Module by module, each removal read both trees' selections.
        EXPECT_EQ(links()->pathRefreshes() - refreshes, 1u) << removal.name;
        EXPECT_EQ(window->canvas()->getScene()->removalPasses() - passes, removal.scenePasses) << removal.name;
        EXPECT_EQ(links()->sourcePathText(), "Source: ") << removal.name;
        if (removal.scenePasses) {
            EXPECT_EQ(modules(), 0u);
            EXPECT_FALSE(links()->moduleItem(ParameterPoolGUI::SourceTree, first).IsOk());
        }
    }
}

} // namespace
} // namespace tarvik
