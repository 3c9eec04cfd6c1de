// Palette paths for N plug-in entries of one name, as a damaged scan cache
// can hold them: the time per entry stays flat as N grows when numbering is
// linear.
#include "hosts/common/ScanCache.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tarvik;

void PalettePathsOfOneName(benchmark::State& state)
{
    const std::string path = "VST\tAcme\tSame";
    for (auto _ : state) {
        PalettePaths paths;
        for (int64_t i = 0; i < state.range(0); ++i) {
            std::string taken = path;
            if (paths.contains(taken))
                taken = PalettePaths::suffixed(path, paths.freeSuffix(path));
            paths.insert(taken);
        }
        benchmark::DoNotOptimize(paths);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PalettePathsOfOneName)->Arg(1000)->Arg(16000);

} // namespace
