// The first blocks over a chain of N Gains just built back (each
// initialised and loaded, as a paste or an undo builds them), on another
// thread as the GUI thread builds them, then walked by a compiled schedule
// at 48 kHz, block 256, in the processor's forms. Counters "first", "second"
// and "third" are the walking thread's CPU milliseconds of those blocks,
// "steady" the median of blocks 20 to 59, and "flushed" a steady block run
// after the caches were filled with other data. NODLET_BENCH_BUILDER_CPU
// pins the building thread to that processor (pin the bench elsewhere).
// Run: nodlet_bench --benchmark_filter=FirstBlockOverNewGains
#include "engine/walk/BlockSchedule.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/module/Link.h"
#include "modules/audio/mixing/Gain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using namespace tarvik;

double threadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void connectGains(Nodlet& producer, Nodlet& listener)
{
    listener.addInputConnection(&producer, Link{producer.getUID(), 0, listener.getUID(), Gain::Left});
    listener.channelConnectionOperation(Nodlet::Inputs, Gain::Left, Nodlet::Connect);
    producer.channelConnectionOperation(Nodlet::Outputs, 0, Nodlet::Connect);
}

void buildChain(size_t gains, DSPInfo& dsp, std::vector<std::unique_ptr<Gain>>& chain, std::vector<Nodlet*>& all)
{
    if (const char* cpu = std::getenv("NODLET_BENCH_BUILDER_CPU")) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(std::atoi(cpu), &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
    for (size_t i = 0; i < gains; ++i) {
        chain.push_back(std::make_unique<Gain>());
        chain.back()->init(nullptr, &dsp);
        chain.back()->postLoad();
        if (i > 0)
            connectGains(*chain[i - 1], *chain[i]);
        all.push_back(chain.back().get());
    }
}

void FirstBlockOverNewGains(benchmark::State& state)
{
    constexpr uint32_t kBlock = 256;
    constexpr int kBlocks = 60;
    const auto gains = static_cast<size_t>(state.range(0));
    std::vector<char> other(64 << 20);
    // The program's forms on this processor (the other benches keep theirs).
    const ProcessorFeatures before = ProcessorFeatures::current();
    ProcessorFeatures::set(ProcessorFeatures::detect());
    double first = 0, second = 0, third = 0, steady = 0, flushed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DSPInfo dsp(48000, kBlock, 512, 2, 0, 0);
        std::vector<std::unique_ptr<Gain>> chain;
        std::vector<Nodlet*> all;
        std::thread builder([&] { buildChain(gains, dsp, chain, all); });
        builder.join();
        BlockSchedule schedule;
        schedule.build(all);
        state.ResumeTiming();
        std::vector<double> times;
        uint64_t stamp = 0;
        for (int b = 0; b < kBlocks; ++b, stamp += kBlock) {
            const double start = threadMilliseconds();
            schedule.run(stamp);
            times.push_back(threadMilliseconds() - start);
        }
        std::fill(other.begin(), other.end(), char(stamp));
        benchmark::DoNotOptimize(other.data());
        const double start = threadMilliseconds();
        schedule.run(stamp);
        flushed += threadMilliseconds() - start;
        first += times[0];
        second += times[1];
        third += times[2];
        std::vector<double> rest(times.begin() + 20, times.end());
        std::nth_element(rest.begin(), rest.begin() + rest.size() / 2, rest.end());
        steady += rest[rest.size() / 2];
        state.PauseTiming();
        chain.clear();
        state.ResumeTiming();
    }
    ProcessorFeatures::set(before);
    const double n = double(state.iterations());
    state.counters["first"] = first / n;
    state.counters["second"] = second / n;
    state.counters["third"] = third / n;
    state.counters["steady"] = steady / n;
    state.counters["flushed"] = flushed / n;
}
BENCHMARK(FirstBlockOverNewGains)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
