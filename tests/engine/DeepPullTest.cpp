#include "engine/walk/BlockSchedule.h"
#include "engine/walk/GroupWalks.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/GroupTestSupport.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/ScheduleTwin.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;

// A real-time thread's stack is small (a JACK process thread's held a pull
// of some 1,450 modules): 256 KiB here, a few hundred modules deep for
// calls nested per module.
constexpr size_t kSmallStack = 256 * 1024;

// Under the sanitizers every module costs several times the memory and time;
// chains a fifth as long still need a hundred times the stack a recursive
// pull would find here.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kChainScale = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kChainScale = 5;
#else
constexpr int kChainScale = 1;
#endif
#else
constexpr int kChainScale = 1;
#endif

// Runs f on a thread of its own with a stack of kSmallStack bytes.
void onSmallStack(const std::function<void()>& f)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&f)), 0);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// A chain of modules, each reading the one before; every 101st also sums
// the one two before into the same input, and every 997th reads a cable
// back from three modules on (a cycle: the block before). Each module counts
// the samples it ran, so one run twice, out of turn or not at all shows.
class DeepChain : public test::TwinBase<TestModule> {
public:
    explicit DeepChain(int n) : TwinBase(16, 512, 2)
    {
        for (int k = 0; k < n; ++k)
            for (auto* side : {&pulled, &scheduled}) {
                auto m = std::make_unique<TestModule>();
                m->pins(SignalSample, k % 997 == 500 ? 2 : 1, 1).halfSumCounting();
                m->init(&context, &dsp);
                side->push_back(std::move(m));
            }
        for (int k = 1; k < n; ++k) {
            connect(k - 1, k, 0);
            if (k % 101 == 0)
                connect(k - 2, k, 0);
            if (k % 997 == 500 && k + 3 < n)
                connect(k + 3, k, 1);
        }
        build({n - 1});
    }
    void connect(int producer, int listener, int in)
    {
        test::connectSample(*pulled[size_t(producer)], 0, *pulled[size_t(listener)], in);
        test::connectSample(*scheduled[size_t(producer)], 0, *scheduled[size_t(listener)], in);
    }
};

// Pulled from its end on a thread with a real-time thread's stack, a chain
// of 100,000 modules (20,000 under the sanitizers) runs in as little stack as a short one, through the
// typed and through the combined reads, and gives what the walk gives.
TEST(DeepPull, ALongChainPullsOnASmallStackAsTheWalkRunsIt)
{
    constexpr int kModules = 100000 / kChainScale;
    DeepChain chain(kModules);
    ASSERT_EQ(chain.schedule.order().size(), size_t(kModules));
    Nodlet& end = *chain.pulled.back();
    const PinInfo& out = end.getConnectors(Nodlet::Outputs)[0];
    uint64_t stamp = 0;
    for (bool combined : {false, true, false}) {
        SCOPED_TRACE(combined ? "combined" : "typed");
        onSmallStack([&] {
            if (!combined) {
                end.evaluateForStamp(stamp);
                return;
            }
            Sample* samples = nullptr;
            std::vector<MIDIEvent> midi;
            end.evaluate(out, stamp, samples, midi, nullptr, nullptr);
        });
        chain.schedule.run(stamp);
        for (size_t i = 0; i < chain.pulled.size(); ++i) {
            ASSERT_EQ(chain.pulled[i]->blocks, chain.scheduled[i]->blocks) << "module " << i;
            for (uint32_t k = 0; k < chain.dsp.bufferSize; ++k)
                ASSERT_EQ(chain.pulled[i]->getSampleOutputBuffer(0)[k], chain.scheduled[i]->getSampleOutputBuffer(0)[k])
                    << "module " << i << " sample " << k;
        }
        stamp += chain.dsp.bufferSize;
    }
}

// One step: out = the sum of the inputs / 2 + its step count / 1000.
class ChainStepper : public Nodlet {
public:
    explicit ChainStepper(uint32_t inputs)
    {
        declare("com.tarvik.test.Stepper", "Stepper");
        setChannels(SignalSample, inputs, 1);
    }
    void process() override {}
    void processSample() override
    {
        Sample x = 0;
        for (Sample in : samplePorts().extra().inStep)
            x += in;
        samplePorts().extra().outStep[0] = x * Sample(0.5) + Sample(count++) * Sample(0.001);
    }
    uint64_t count = 0;
};

// A group run one step at a time whose output pin reads the end of a chain
// of 20,000 modules (4,000 under the sanitizers; a cable back every 997th): pulled step by step on a
// small stack, it gives what its compiled steps give, step by step.
TEST(DeepPull, AGroupsStepsPullALongChainOnASmallStack)
{
    constexpr int kModules = 20000 / kChainScale;
    test::LogCapture quiet;
    DSPInfo dsp(44100, 16, 512, 2, 0, 0);
    test::GroupContext context(&dsp);
    std::unique_ptr<NodletGroup> groups[2];
    std::vector<ChainStepper*> chains[2];
    for (int side = 0; side < 2; ++side) {
        auto& group = groups[side];
        group = std::make_unique<NodletGroup>(nullptr);
        group->init(&context, &dsp);
        group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        std::vector<std::string> uids;
        for (int k = 0; k < kModules; ++k) {
            auto* m = new ChainStepper(k % 997 == 500 ? 2 : 1);
            m->init(&context, &dsp);
            group->addNodlet(m);
            chains[side].push_back(m);
            uids.push_back(m->getUID());
        }
        const std::string g = group->getUID();
        ASSERT_TRUE(group->linkNodlets(Link{g, 0, uids[0], 0}, true));
        for (int k = 1; k < kModules; ++k) {
            ASSERT_TRUE(group->linkNodlets(Link{uids[size_t(k - 1)], 0, uids[size_t(k)], 0}, true));
            if (k % 997 == 500) {
                ASSERT_TRUE(group->linkNodlets(Link{uids[size_t(k + 3)], 0, uids[size_t(k)], 1}, true));
            }
        }
        ASSERT_TRUE(group->linkNodlets(Link{uids.back(), 0, g, 0}, true));
        group->beginSampleRun();
    }
    publishGroupWalks(*groups[0]);
    for (uint64_t step = 0; step < 4; ++step) {
        Sample out[2];
        for (int side = 0; side < 2; ++side) {
            NodletGroup& group = *groups[side];
            group.getStepInputs()[0] = Sample(step + 1) * Sample(0.25);
            group.setCurrentStamp(step);
            if (side == 0)
                group.processSample();
            else
                onSmallStack([&] { group.processSample(); });
            out[side] = group.getStepOutputs()[0];
        }
        ASSERT_EQ(out[0], out[1]) << "step " << step;
    }
    for (int k = 0; k < kModules; ++k) {
        ASSERT_EQ(chains[1][size_t(k)]->count, 4u) << "module " << k;
        ASSERT_EQ(chains[1][size_t(k)]->getStepOutputs()[0], chains[0][size_t(k)]->getStepOutputs()[0]) << "module " << k;
    }
    for (auto& group : groups)
        group->endSampleRun();
}

} // namespace
} // namespace tarvik
