// Cost of pull evaluation against the same arithmetic as a plain loop: a
// chain of N one-in one-out modules, and a fan of N modules that one source
// feeds and one input sums. Counter "per_module_block" is seconds per module
// per block (shown with an n suffix for nanoseconds).
#include "common/PlainReferenceLoops.h"
#include "model/context/DSPInfo.h"
#include "model/module/Link.h"
#include "model/module/Nodlet.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace tarvik {
namespace {

constexpr Sample kGain = Sample(0.5);
constexpr Sample kOffset = Sample(0.25);

// out = in * 0.5 + 0.25 on its single channel; with no input it reads the
// silent block, so a source outputs 0.25.
class Scale : public Nodlet {
public:
    explicit Scale(uint32_t inputs)
    {
        declare("com.tarvik.BenchScale", "Scale");
        setChannels(SignalSample, inputs, 1);
    }
    void process() override
    {
        const Sample* in = samplePorts().inputs().empty() ? dsp().silentBlock : samplePorts().in(0);
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            out[k] = in[k] * kGain + kOffset;
    }
};

struct Patch {
    explicit Patch(uint32_t block)
        : quiet(Log::setSink([](Log::Level, const std::string&) {})),
          dsp(44100, static_cast<int32_t>(block), 512, 2, 0, 0)
    {
        Log::setSink(quiet);
    }
    Scale* add(uint32_t inputs)
    {
        modules.push_back(std::make_unique<Scale>(inputs));
        modules.back()->init(nullptr, &dsp);
        return modules.back().get();
    }
    static void connect(Nodlet& producer, Nodlet& listener)
    {
        listener.addInputConnection(&producer, Link{producer.getUID(), 0, listener.getUID(), 0});
        listener.channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Connect);
        producer.channelConnectionOperation(Nodlet::Outputs, 0, Nodlet::Connect);
    }
    // One block: pull the root with the next stamp.
    Sample* block(Nodlet& root)
    {
        Sample* out = nullptr;
        root.getSampleOutput(root.getConnectors(Nodlet::Outputs)[0], stamp, out);
        stamp += dsp.bufferSize;
        return out;
    }

    Log::Sink quiet;
    DSPInfo dsp;
    std::vector<std::unique_ptr<Scale>> modules;
    uint64_t stamp = 0;
};

void perModuleBlock(benchmark::State& state, int64_t modules)
{
    state.counters["per_module_block"] = benchmark::Counter(
        static_cast<double>(modules),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PullChain(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    Patch patch(static_cast<uint32_t>(state.range(1)));
    Scale* previous = patch.add(0);
    for (uint32_t i = 1; i < n; ++i) {
        Scale* next = patch.add(1);
        Patch::connect(*previous, *next);
        previous = next;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.block(*previous));
    perModuleBlock(state, n);
}

// The same arithmetic as a plain loop (bench/common, built apart).
void BM_PlainChain(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    std::vector<std::vector<Sample>> buffers(n, std::vector<Sample>(block));
    const std::vector<Sample> silence(block, 0);
    for (auto _ : state) {
        bench::plainChainBlock(buffers, silence, kGain, kOffset);
        benchmark::DoNotOptimize(buffers[n - 1].data());
        benchmark::ClobberMemory();
    }
    perModuleBlock(state, n);
}

// A source, N - 2 parallel modules, and a module whose single input sums them.
void BM_PullFan(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    Patch patch(static_cast<uint32_t>(state.range(1)));
    Scale* source = patch.add(0);
    Scale* sum = patch.add(1);
    for (uint32_t i = 2; i < n; ++i) {
        Scale* branch = patch.add(1);
        Patch::connect(*source, *branch);
        Patch::connect(*branch, *sum);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.block(*sum));
    perModuleBlock(state, n);
}

void BM_PlainFan(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    std::vector<std::vector<Sample>> buffers(n, std::vector<Sample>(block));
    std::vector<Sample> source(block), mix(block), out(block);
    for (auto _ : state) {
        bench::plainFanBlock(buffers, source, mix, out, kGain, kOffset);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perModuleBlock(state, n);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t block : {64, 256})
        for (int64_t n : {16, 64, 256, 1024})
            b->Args({n, block});
    b->ArgNames({"modules", "block"});
}

BENCHMARK(BM_PullChain)->Apply(sizes);
BENCHMARK(BM_PlainChain)->Apply(sizes);
BENCHMARK(BM_PullFan)->Apply(sizes);
BENCHMARK(BM_PlainFan)->Apply(sizes);

} // namespace
} // namespace tarvik
