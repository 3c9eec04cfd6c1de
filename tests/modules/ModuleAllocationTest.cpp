#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/AllocationGuard.h"
#include "support/BlockStepCheck.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <atomic>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Types whose processing still touches the heap, each with the fault that
// makes it do so. The test fails when one of them stops allocating, so the
// list only shrinks.
const std::map<std::string, const char*> kKnownExceptions = {};

// Every parameter of the module's own (ids 0 and up) but text ones gets a
// new value: somewhere inside its range, or the other state of a switch.
void changeParameters(ModuleBench& bench, int round)
{
    std::vector<Parameter*> parameters;
    bench.module().getParameters(parameters);
    for (Parameter* p : parameters) {
        if (p->getId() < 0 || p->getType() == Parameter::StringType)
            continue;
        if (p->getType() == Parameter::BoolType) {
            bool on = false;
            p->getValue(on);
            bench.setParameter(p->getId(), on ? 0.0 : 1.0);
            continue;
        }
        const double fraction = (round % 2 == 0) ? 0.37 : 0.81;
        bench.setParameter(p->getId(), p->getUserMin() + (p->getUserMax() - p->getUserMin()) * fraction);
    }
}

// How a run feeds a module's event inputs.
enum class Feed {
    Ordinary,  // a few notes, controllers and programs spread over the blocks
    Dense,     // per port 20 notes and 20 controllers in one block, twice
};

void feedEvents(ModuleBench& bench, Nodlet& module, Feed feed)
{
    for (size_t port = 0; port < module.getNumInputs(SignalMIDI); ++port) {
        if (feed == Feed::Ordinary) {
            for (uint64_t at : {3u, 70u, 200u, 400u, 900u}) {
                bench.addMIDI(port, at, 0x90, 60, 100);
                bench.addMIDI(port, at + 5, 0xB0, 7, 64);
                bench.addMIDI(port, at + 9, 0xC0, 3);
                bench.addMIDI(port, at + 20, 0x80, 60, 0);
            }
            continue;
        }
        for (uint64_t block : {1u, 4u}) {
            for (uint8_t k = 0; k < 20; ++k) {
                const uint64_t at = block * 64 + 3 * k;
                bench.addMIDI(port, at, uint8_t(0x90 | (k % 4)), uint8_t(40 + k), 100);
                bench.addMIDI(port, at + 1, uint8_t(0xB0 | (k % 4)), uint8_t(k), uint8_t(6 * k));
            }
            for (uint8_t k = 0; k < 20; ++k)
                bench.addMIDI(port, (block + 2) * 64 + k, uint8_t(0x80 | (k % 4)), uint8_t(40 + k), 0);
        }
    }
#ifdef NODLET_DISCRETE
    for (size_t port = 0; port < module.getNumInputs(SignalDiscrete); ++port) {
        if (feed == Feed::Ordinary) {
            for (uint64_t at : {0u, 3u, 70u, 71u, 200u, 400u, 900u})
                bench.addDiscrete(port, at + port, 0.5 * double(at % 7) - 1.0);
            continue;
        }
        for (uint64_t block : {1u, 4u})
            for (uint64_t k = 0; k < 40; ++k)
                bench.addDiscrete(port, block * 64 + k, 0.25 * double(k % 9) - 1.0, int32_t(k % 3));
    }
#endif
}

// Every creatable type of the catalogue is loaded into the bench, fed noise,
// MIDI and discrete events, its parameters changed between blocks from this
// thread, and run block by block and (where it can) step by step: nothing
// inside process() or processSample() may allocate, free, wait on a lock,
// log or open a file.
void expectNoTypeAllocates(Feed feed)
{
    size_t checked = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row))
            continue;
        SCOPED_TRACE(row.typeId);
        LogCapture quiet;
        Nodlet* module = BasicNodletsCatalogue::create(row);
        ASSERT_NE(module, nullptr);
        ModuleBench bench(44100, 64);
        bench.load(module);
        for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin)
            bench.setInput(pin, noiseSignal(64 * 16, static_cast<uint32_t>(pin + 1)));
        feedEvents(bench, *module, feed);

        bench.runBlocks(2);
        for (int round = 0; round < 3; ++round) {
            changeParameters(bench, round);
            bench.runBlocks(2);
            bench.runModuleCommands();
            bench.runIdle();
        }
        if (module->hasFlags(Nodlet::FlagStepByStep)) {
            bench.runSamples(64);
            changeParameters(bench, 3);
            bench.runSamples(64);
        }

        const auto known = kKnownExceptions.find(row.typeId);
        if (known != kKnownExceptions.end()) {
            EXPECT_GT(bench.processingAllocations() + bench.processingFrees(), 0u)
                << "listed as allocating (" << known->second << ") but no longer does: drop it from the list";
        } else {
            EXPECT_EQ(bench.processingAllocations(), 0u) << "allocations inside processing";
            EXPECT_EQ(bench.processingFrees(), 0u) << "frees inside processing";
        }
        EXPECT_EQ(bench.processingWaits(), 0u) << "locks, waits or log lines inside processing";
        EXPECT_EQ(bench.processingFileOpens(), 0u) << "files opened inside processing";
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

TEST(ModuleAllocation, NoBuiltinModuleAllocatesWhileProcessing)
{
    expectNoTypeAllocates(Feed::Ordinary);
}

TEST(ModuleAllocation, NoBuiltinModuleAllocatesWithDenseBlocks)
{
    expectNoTypeAllocates(Feed::Dense);
}

// The guard itself sees what processing must not do, not only operator new.
TEST(ModuleAllocation, GuardCountsMallocLocksAndFiles)
{
    const uint64_t a = AllocationGuard::allocations(), f = AllocationGuard::frees();
    const uint64_t w = AllocationGuard::waits(), o = AllocationGuard::fileOpens();
    LogCapture quiet;
    {
        AllocationGuard guard;
        void* volatile p = std::malloc(24);
        p = std::realloc(p, 4000);
        std::free(p);
        char* volatile copy = strdup("guarded");
        std::free(copy);
        std::mutex m;
        m.lock();
        m.unlock();
        Log::info("a line while guarded");
        if (FILE* file = std::fopen("/dev/null", "r"))
            std::fclose(file);
    }
    EXPECT_GE(AllocationGuard::allocations() - a, 3u);
    EXPECT_GE(AllocationGuard::frees() - f, 2u);
    if (AllocationGuard::countsWaitsAndFiles()) {
        EXPECT_GE(AllocationGuard::waits() - w, 2u);
        EXPECT_EQ(AllocationGuard::fileOpens() - o, 1u);
    }
}

// A JACK client thread is cancelled asynchronously wherever it waits: the
// guard's wrapped lock must let that unwind pass (a C++ noexcept frame there
// ended the whole test process with std::terminate).
TEST(ModuleAllocation, AThreadCancelledWhileItWaitsForALockEndsCancelled)
{
    static pthread_mutex_t held = PTHREAD_MUTEX_INITIALIZER;
    static std::atomic<bool> started{false};
    ASSERT_EQ(pthread_mutex_lock(&held), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void*) -> void* {
                      pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
                      started.store(true);
                      pthread_mutex_lock(&held);
                      return nullptr;
                  },
                  nullptr),
              0);
    while (!started.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    pthread_mutex_unlock(&held);
}

} // namespace
} // namespace tarvik::test
