// Opening and closing large patches through the document, as the File menu
// does: a patch file of N gain modules, each feeding the next, with a
// parameter link every 100 modules. Counters "open" and "close" are the
// seconds each step took (one run per size; both grow linearly when all is
// well). Run: nodlet_bench --benchmark_filter=PatchOpenClose
#include "common/GainChainPatch.h"
#include "document/NodletDocument.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/CommandProcessor.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "modules/Register.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace tarvik;

// Accepts what the document submits and drops it, so no command work enters the measured times.
class NoCommands : public CommandProcessor {
public:
    void setRedoAccelerator(const std::string&) override {}
    void submitChangeGroup(Nodlet*, Nodlet*) override {}
    void submitReplaceNodlet(Nodlet*, Nodlet*, const std::string&) override {}
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PatchOpenClose(benchmark::State& state)
{
    // The benchmark function is entered again for each size, but a static initialiser runs once
    // per process, so the modules are registered a single time.
    static const bool registered = [] {
        PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
        Log::setSink([](Log::Level, const std::string&) {});
        registerBuiltinModules();
        Factory::setSetup(FactorySetup::standard());
        return true;
    }();
    (void)registered;
    const int modules = static_cast<int>(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("nodlet-bench-" + std::to_string(::getpid()) + ".nodlet"))
            .string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before openDocument reads it.
    std::ofstream(path) << bench::gainChainPatch(modules);

    HostGUITimer::instance()->setup([] { return 0.0; });
    // Not an owner: makeDocument below fills it in and hands the document itself on as a
    // unique_ptr. It must be set before the loop uses it, and must not be used after
    // instance.reset().
    NodletDocument* document = nullptr;
    InstanceServices services;
    services.makeCommandProcessor = [] { return std::make_unique<NoCommands>(); };
    services.makeDocument = [&document](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
        auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
        document = made.get();
        return made;
    };
    auto instance = std::make_unique<NodletInstance>(services);
    instance->init(44100, 64, "", false);

    // Each pass overwrites these rather than adding to them, which suits the single iteration set
    // at registration.
    double open = 0, close = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool loaded = document->openDocument(path, nullptr);
        open = secondsSince(start);
        // The child map is looked at only if loading succeeded. The check sits between the two
        // timed spans, so it counts towards neither open nor close.
        if (!loaded || document->getRoot()->getChildMap().size() != size_t(modules))
            state.SkipWithError("the patch did not open whole");
        start = std::chrono::steady_clock::now();
        document->clear();
        close = secondsSince(start);
    }
    state.counters["open"] = open;
    state.counters["close"] = close;
    // The instance goes before the timer it ran with; the next size then sets the timer up afresh.
    instance.reset();
    HostGUITimer::destroy();
    std::filesystem::remove(path);
}

// Sizes rise tenfold, so linear growth shows as about ten times the seconds from one to the next.
// Real time matches the steady clock behind the counters.
BENCHMARK(PatchOpenClose)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
