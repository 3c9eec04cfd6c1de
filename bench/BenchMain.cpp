// The one entry point of nodlet_bench; every other bench file only registers.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
