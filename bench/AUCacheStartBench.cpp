// A start of the unit format over a cache of N lines whose units are all
// gone from the system (16 layouts a unit), as after a unit folder was
// emptied: every line is read, found missing and removed, and the cache
// rewritten. The time per line stays flat as N grows when the update is
// linear. Run: nodlet_bench --benchmark_filter=AUCacheStart
#include "hosts/au/AUFormat.h"
#include "platform/au/PAUComponents.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace tarvik;

void writeGoneUnitsCache(const std::string& path, int64_t lines)
{
    std::ofstream out(path, std::ios::binary);
    for (int64_t i = 0; i < lines; ++i) {
        AUInfo info;
        info.unitCode = info.subType = static_cast<uint32_t>(1000 + i / 16);
        info.type = 0x61756678;  // 'aufx'
        info.manufacturer = 0x54737476;
        info.version = 1;
        info.numIns = info.numOuts = static_cast<int32_t>(1 + i % 16);
        info.multiLayout = true;
        info.category = "AU Effects";
        info.company = "Bench";
        info.name = "Unit " + std::to_string(i / 16);
        out << info.toLine() << "\n";
    }
}

void AUCacheStart(benchmark::State& state)
{
    Log::setSink([](Log::Level, const std::string&) {});
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nodlet-bench-au-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // No unit folder: nothing is installed.
    PAUComponents::instance().setFolders({(folder / "none").string()});
    for (auto _ : state) {
        state.PauseTiming();
        writeGoneUnitsCache((folder / "au_x64.cache").string(), state.range(0));
        state.ResumeTiming();
        AUFormat format(folder.string(), ProbeRunner(""));
        format.start();
        benchmark::DoNotOptimize(format.infos().size());
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AUCacheStart)->Arg(16000)->Arg(32000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
