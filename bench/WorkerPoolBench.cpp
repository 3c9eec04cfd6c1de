// Independent heavy modules evaluated on the DSP workers against the same
// patch on one thread. The driver wakes the workers, waits for their passes
// (the part the waiting reads do in a full engine) and then pulls the sum.
#include "model/context/DSPInfo.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/NodletInstance.h"
#include "engine/workers/ProcessingThread.h"
#include "engine/workers/ThreadPolicy.h"
#include "support/HeavyNodlets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace tarvik;

struct PoolPatch {
    PoolPatch(int groups, int passes)
    {
        HostGUITimer::instance();
        instance.init(44100, 256, "", false);
        DSPInfo* dsp = instance.getDSPInfo();
        sum = std::make_unique<test::SumNodlet>(uint32_t(groups));
        sum->init(&instance, dsp);
        for (int i = 0; i < groups; ++i) {
            sources.push_back(std::make_unique<test::HeavySource>(1.0 + i, passes));
            sources.back()->init(&instance, dsp);
            test::connectSample(*sources.back(), 0, *sum, i);
        }
    }
    // Declared first so that it is destroyed last: the sum and the sources were initialised with
    // its address and go before it.
    NodletInstance instance;
    std::unique_ptr<test::SumNodlet> sum;
    std::vector<std::unique_ptr<test::HeavySource>> sources;
};

// The baseline: it creates no pool and wakes no worker, so one pull on the sum per iteration is
// all the driver does.
void OneThread(benchmark::State& state)
{
    PoolPatch patch(int(state.range(0)), int(state.range(1)));
    uint64_t stamp = 0;
    for (auto _ : state) {
        // Advances by the 256 also passed to init, so each iteration asks for a stamp not seen
        // before: 256, 512, 768.
        stamp += 256;
        patch.sum->evaluateForStamp(stamp);
        benchmark::DoNotOptimize(patch.sum->output()[0]);
    }
}

void OnWorkers(benchmark::State& state)
{
    const int groups = int(state.range(0));
    PoolPatch patch(groups, int(state.range(1)));
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(DSPWorkerThreadPool::workerCountForProcessors(processorCount()));
    if (pool->workerCount() == 0) {
        state.SkipWithError("no DSP workers on a single processor");
        DSPWorkerThreadPool::destroy();
        return;
    }
    // The -1 names no particular worker; removal below reads the index back from the source.
    for (auto& source : patch.sources)
        pool->assignWorker(source.get(), -1);
    // Gathered after the assignment, and only from active workers, because the wait below would
    // never end for a worker that makes no pass.
    std::vector<DSPWorkerThread*> active;
    for (int i = 0; i < pool->workerCount(); ++i)
        if (pool->getWorker(i)->isActive())
            active.push_back(pool->getWorker(i));
    std::vector<uint64_t> before(active.size());

    uint64_t stamp = 0;
    for (auto _ : state) {
        stamp += 256;
        // The counts have to be read before the wake: a worker that finished its pass before its
        // count was taken would leave the wait spinning on a number that no longer changes.
        for (size_t i = 0; i < active.size(); ++i)
            before[i] = active[i]->passCount();
        pool->wakeWorkers(stamp);
        for (size_t i = 0; i < active.size(); ++i)
            while (active[i]->passCount() == before[i])
                std::this_thread::yield();
        // Pulled with the stamp the workers were woken for, and only after each active one has
        // counted a new pass.
        patch.sum->evaluateForStamp(stamp);
        benchmark::DoNotOptimize(patch.sum->output()[0]);
    }
    state.counters["workers"] = double(active.size());
    // The sources leave their workers while both the pool and the patch still exist.
    for (auto& source : patch.sources)
        pool->removeFromWorker(source->getWorkerIndex(), source.get());
    DSPWorkerThreadPool::destroy();
    // Holds the patch in scope until no processing thread is counted as live, so none runs on into
    // the next benchmark.
    while (ProcessingThread::liveCount() > 0)
        std::this_thread::yield();
}

// Arguments: groups, filter passes per sample (the cost of one group).
BENCHMARK(OneThread)->Args({4, 48})->Args({4, 512})->Args({8, 512})->Unit(benchmark::kMicrosecond)->UseRealTime();
// Real time is what counts here, as the main thread's CPU time would leave out the work done on
// the workers.
BENCHMARK(OnWorkers)->Args({4, 48})->Args({4, 512})->Args({8, 512})->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
