// Large patches replaced and deleted in the running program: the main window
// as the program builds it, with every tool window built (hidden, as at
// start-up: parameters, OSC server, client and monitor, media pool, group
// manager), over a real instance. A chain of N Gains in the main group is
// opened over the untitled patch, then
//   open  - the same file opened over it (the patch closed, then read again)
//   new   - File > New over it
//   delete - opened again, Select All and Delete on the canvas
// each step timed on the GUI thread until its events are handled (the
// program's pending calls and one pass of idle). Run by hand under the GUI
// harness's display:
//   tests/widgets/harness/run-gui-test build/bench/nodlet_app_removal
// NODLET_BENCH_SIZES="2000 5000 10000" sets the sizes (that is the default).
#include "../common/GainChainPatch.h"
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "app/osc/OSCWindows.h"
#include "app/parameters/ParameterWindows.h"
#include "app/tools/ToolWindows.h"
#include "model/groups/NodletGroup.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik {
namespace {

std::vector<int> sizes()
{
    const char* text = std::getenv("NODLET_BENCH_SIZES");
    std::istringstream in(text ? text : "2000 5000 10000");
    std::vector<int> out;
    for (int n = 0; in >> n;)
        out.push_back(n);
    return out;
}

class RemovalInProgram : public test::RunningMainWindowTest {
protected:
    void installTools() override
    {
        installOSCWindows();
        installToolWindows();
        installParameterWindows();
    }
    // Seconds the step took, with the events it left handled.
    template <typename Step>
    double timed(Step step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    size_t modules() const { return document->getRoot()->getChildMap().size(); }
};

TEST_F(RemovalInProgram, NewOpenAndDeleteOfAChainOfGains)
{
    test::LogCapture quiet;
    for (int n : sizes()) {
        // Only this size's lines: the list kept over every size would be
        // copied inside the timed steps.
        quiet.clear();
        const std::string path = folder / ("chain-" + std::to_string(n) + ".nodlet");
        std::ofstream(path) << bench::gainChainPatch(n);
        const double first = timed([&] { window->openPatch(path); });
        ASSERT_EQ(modules(), size_t(n));
        const double open = timed([&] { window->openPatch(path); });
        ASSERT_EQ(modules(), size_t(n));
        instance->setModifiedFlag(0);
        const double made = timed([&] { window->newDocument(); });
        ASSERT_LT(modules(), size_t(n));
        window->openPatch(path);
        pump(20);
        ASSERT_EQ(modules(), size_t(n));
        send(MenuIds::SelectAll);
        const double deleted = timed([&] { send(MenuIds::Delete); });
        EXPECT_EQ(modules(), 0u);
        instance->setModifiedFlag(0);
        std::printf("%6d Gains: open over untitled %.3f s, open over itself %.3f s, new %.3f s, delete %.3f s\n", n,
                    first, open, made, deleted);
        std::fflush(stdout);
        window->newDocument();
        pump(20);
    }
}

} // namespace
} // namespace tarvik
