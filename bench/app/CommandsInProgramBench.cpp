// The editing commands over a large patch in the running main window, with
// every tool window built as at start-up: each step (a command's Do, its
// Undo and its Redo) timed on the GUI thread until its pending calls and
// one idle pass are handled, with the walks the engine compiled for it.
// Run by hand under the GUI harness's display:
//   tests/widgets/harness/run-gui-test build/bench/nodlet_app_removal --gtest_filter='CommandsInProgram*'
// NODLET_BENCH_SIZES="5000 10000" sets the sizes (that is the default);
// NODLET_BENCH_STEPS="copy paste" keeps the steps whose names start so.
// bench/app/command-growth.py runs it once a size and round and gives the
// growth of each step's medians.
// NODLET_BENCH_PERF="ctl-fifo ack-fifo" profiles only the steps named in
// NODLET_BENCH_PROFILE (whole names with '-' for a space, e.g. "group" or
// "group-undo"), under
//   perf record --control=fifo:ctl-fifo,ack-fifo -D -1 ...
// NODLET_BENCH_CALLGRIND=1 counts each step's main-thread instructions and
// cache misses under
//   valgrind --tool=callgrind --cache-sim=yes --instr-atstart=no --collect-atstart=no ...
// one dump a step, named after it (bench/app/command-counts.py runs it).
#include "../common/GainChainPatch.h"
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "app/osc/OSCWindows.h"
#include "app/parameters/ParameterWindows.h"
#include "app/tools/ToolWindows.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "editor/commands/links/UnlinkNodletsBundleCommand.h"
#include "editor/commands/modules/AlignCommand.h"
#include "editor/commands/modules/ChangeColourCommand.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "editor/commands/modules/ResetColourCommand.h"
#include "engine/walk/BlockRunner.h"
#include "model/groups/NodletGroup.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "util/ModuleHeap.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <wx/app.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define NODLET_HAS_CALLGRIND 1
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// The general heap as the program's main sets it up (for the removal bench
// of the same binary too).
[[maybe_unused]] const bool generalHeapSetUp = (moduleheap::setUpGeneralHeap(), true);

std::vector<int> benchSizes()
{
    const char* text = std::getenv("NODLET_BENCH_SIZES");
    std::istringstream in(text ? text : "5000 10000");
    std::vector<int> out;
    for (int n = 0; in >> n;)
        out.push_back(n);
    return out;
}

bool stepWanted(const std::string& name)
{
    const char* text = std::getenv("NODLET_BENCH_STEPS");
    if (!text)
        return true;
    std::istringstream in(text);
    for (std::string prefix; in >> prefix;)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Switches perf's collection on or off through its control fifos.
void perfControl(const std::string& step, const char* command)
{
    const char* fifos = std::getenv("NODLET_BENCH_PERF");
    const char* wanted = std::getenv("NODLET_BENCH_PROFILE");
    if (!fifos || !wanted)
        return;
    std::istringstream names(wanted);
    std::string dashed = step;
    std::replace(dashed.begin(), dashed.end(), ' ', '-');
    bool named = false;
    for (std::string name; names >> name;)
        named = named || name == dashed;
    if (!named)
        return;
    std::istringstream in(fifos);
    std::string control, ack;
    in >> control >> ack;
    std::ofstream(control) << command << std::endl;
    std::string answer;
    std::ifstream(ack) >> answer;
}

// Counts the calling thread's work only while a step runs and writes one
// dump a step. The simulated caches are fed from the first step on, so
// every step starts from what the steps before left in them, as it does
// without the counter.
class StepCounts {
public:
    StepCounts() : on_(std::getenv("NODLET_BENCH_CALLGRIND") != nullptr) {}
    void begin()
    {
#ifdef NODLET_HAS_CALLGRIND
        if (!on_)
            return;
        if (!instrumenting_)
            CALLGRIND_START_INSTRUMENTATION;
        instrumenting_ = true;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
#endif
    }
    void end([[maybe_unused]] int n, [[maybe_unused]] const std::string& step)
    {
#ifdef NODLET_HAS_CALLGRIND
        if (!on_)
            return;
        CALLGRIND_TOGGLE_COLLECT;
        const std::string name = std::to_string(n) + " " + step;
        CALLGRIND_DUMP_STATS_AT(name.c_str());
#endif
    }

private:
    bool on_;
    bool instrumenting_ = false;
};

class CommandsInProgram : public test::RunningMainWindowTest {
protected:
    void installTools() override
    {
        installOSCWindows();
        installToolWindows();
        installParameterWindows();
    }
    StepCounts counts;
    EditHistory* history() const { return EditHistory::of(instance.get()); }
    Scene* scene() const { return window->canvas()->getScene(); }
    NodletGroup* root() const { return document->getRoot(); }
    std::vector<GLObject*> everything() const
    {
        return std::vector<GLObject*>(scene()->getChildren().begin(), scene()->getChildren().end());
    }
    // The CPU time the calling (main) thread has used.
    static double mainThreadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    // The page faults the calling (main) thread has taken (first touches of
    // memory the heap took from the system).
    static long mainThreadFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
    // Runs the step, prints its time, the main thread's CPU time, the
    // walks compiled, the main thread's heap allocations and frees and its
    // page faults.
    void timed(int n, const std::string& name, const std::function<void()>& step)
    {
        const uint64_t compiled = BlockRunner::compilationCount();
        const uint64_t allocations = test::AllocationGuard::allocations();
        const uint64_t frees = test::AllocationGuard::frees();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = mainThreadSeconds();
        const long faultsStart = mainThreadFaults();
        perfControl(name, "enable");
        counts.begin();
        {
            test::AllocationGuard counted;
            step();
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        counts.end(n, name);
        perfControl(name, "disable");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = mainThreadSeconds() - cpuStart;
        const long faults = mainThreadFaults() - faultsStart;
        auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
        std::printf("%6d Gains: %-22s %7.3f s, main thread %7.3f s CPU, %llu compilations, %llu allocations, %llu "
                    "frees, %ld faults\n",
                    n, name.c_str(), seconds, cpu, count(BlockRunner::compilationCount() - compiled),
                    count(test::AllocationGuard::allocations() - allocations),
                    count(test::AllocationGuard::frees() - frees), faults);
        std::fflush(stdout);
    }
    // Do, Undo and Redo of the command, then Undo again to leave the patch
    // as it was.
    void doUndoRedo(int n, const std::string& name, const std::function<wxCommand*()>& make)
    {
        if (!stepWanted(name))
            return;
        wxCommand* command = make();
        timed(n, name, [&] { history()->submit(command); });
        timed(n, name + " undo", [&] { history()->undo(); });
        timed(n, name + " redo", [&] { history()->redo(); });
        history()->undo();
        pump(20);
    }
};

TEST_F(CommandsInProgram, EveryCommandDoUndoAndRedoOnAChainOfGains)
{
    test::LogCapture quiet;
    for (int n : benchSizes()) {
        const std::string path = folder / ("chain-" + std::to_string(n) + ".nodlet");
        std::ofstream(path) << bench::gainChainPatch(n);
        // The lines the patch before logged are dropped: kept over every
        // size, they would be counted as the program's and their growing
        // list would be copied inside the timed steps.
        quiet.clear();
        // What the patches before left in use: only what the program keeps
        // whichever patch it shows (the clipboard's last copy, the canvas's
        // glyph textures and kept frames), about the same after each patch.
        const struct mallinfo2 heap = mallinfo2();
        std::printf("%6d Gains: before opening %7.1f MB in use, heap %7.1f MB\n", n,
                    double(heap.uordblks + heap.hblkhd) / 1e6, double(heap.arena + heap.hblkhd) / 1e6);
        ASSERT_TRUE(window->openPatch(path));
        pump(20);
        ASSERT_EQ(root()->getChildMap().size(), size_t(n));
        if (stepWanted("copy")) {
            send(MenuIds::SelectAll);
            timed(n, "copy", [&] { send(MenuIds::Copy); });
        }
        doUndoRedo(n, "paste", [&] {
            send(MenuIds::SelectAll);
            send(MenuIds::Copy);
            return new PasteSelectionCommand(root(), instance.get());
        });
        doUndoRedo(n, "delete", [&] {
            return new CutSelectionCommand(root(), everything(), instance.get(), CutSelectionCommand::Delete,
                                           "Delete");
        });
        doUndoRedo(n, "group", [&] {
            return new GroupSelectionCommand(root(), everything(), instance.get(), NodletRect{20, 30, 0, 0},
                                             [](NodletGroup*, GroupSettings&) { return true; });
        });
        doUndoRedo(n, "colour", [&] {
            return new ChangeColourCommand(everything(), instance.get(), wxColour(10, 200, 30));
        });
        doUndoRedo(n, "reset colour", [&] { return new ResetColourCommand(everything(), instance.get()); });
        doUndoRedo(n, "align", [&] {
            return new AlignCommand(everything(), instance.get(), AlignCommand::DistributeHorizontally);
        });
        doUndoRedo(n, "unlink", [&] {
            return new UnlinkNodletsBundleCommand(root(), root()->getLinks(), instance.get());
        });
        instance->setModifiedFlag(0);
        window->newDocument();
        pump(20);
    }
}

} // namespace
} // namespace tarvik
