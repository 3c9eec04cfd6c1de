// The formula module's two evaluations of one block of 256 samples: sample
// by sample (formulas that name the module's own functions, short blocks,
// the recursive form) and the block evaluation over columns. The counter
// reports the time per sample.
#include "platform/formula/PFormulaLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace formula_bench {

constexpr size_t kBlock = 256;
const char* const kFormulas[] = {"x*y+z", "sin(x)*0.5 + y^2 - abs(z)", "(x+y)*(x-y)/(1+z*z) + min(x, y)"};

struct Inputs {
    Inputs() : x(kBlock), y(kBlock), z(kBlock), out(kBlock)
    {
        for (size_t i = 0; i < kBlock; ++i) {
            x[i] = static_cast<float>(std::sin(0.01 * double(i)));
            y[i] = static_cast<float>(i % 17) * 0.1f;
            z[i] = 0.25f;
        }
    }
    std::vector<float> x, y, z, out;
};

void perSample(benchmark::State& state)
{
    const tarvik::PFormulaLibrary library;
    auto program = library.translate(kFormulas[state.range(0)], "xyz").program;
    Inputs in;
    for (auto _ : state) {
        for (size_t i = 0; i < kBlock; ++i)
            in.out[i] = static_cast<float>(program->evaluate(in.x[i], in.y[i], in.z[i], {}, nullptr));
        benchmark::DoNotOptimize(in.out.data());
    }
    state.counters["per_sample"] = benchmark::Counter(double(state.iterations() * kBlock),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void perBlock(benchmark::State& state)
{
    const tarvik::PFormulaLibrary library;
    auto program = library.translate(kFormulas[state.range(0)], "xyz").program;
    Inputs in;
    const float* inputs[3] = {in.x.data(), in.y.data(), in.z.data()};
    for (auto _ : state) {
        program->evaluateBlock(inputs, in.out.data(), kBlock, {}, nullptr);
        benchmark::DoNotOptimize(in.out.data());
    }
    state.counters["per_sample"] = benchmark::Counter(double(state.iterations() * kBlock),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(perSample)->DenseRange(0, 2);
BENCHMARK(perBlock)->DenseRange(0, 2);

} // namespace formula_bench
