#include "model/parameters/Parameter.h"
#include "modules/midi/utilities/MIDICCLatch.h"
#include "modules/midi/utilities/MIDISplitter.h"
#include "modules/midi/utilities/MIDISwitchers.h"
#include "modules/midi/utilities/MIDIToParams.h"
#include "modules/midi/utilities/ParameterAnnouncer.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

// Runs in the thread-sanitizer tree too (file name *ThreadsTest.cpp).
namespace tarvik::midi_utility_threads_test {

// The processing thread marks ids and posts while the GUI thread takes
// them: every marked id is handed out, and a mark made after a take is
// posted again rather than lost.
TEST(MIDIUtilityThreads, AnnouncerLosesNoMark)
{
    ParameterAnnouncer announcer(200);
    std::atomic<int> posts{0};
    std::atomic<bool> done{false};
    std::set<int32_t> taken;
    std::thread gui([&] {
        while (!done.load()) {
            if (posts.load() > 0) {
                posts.fetch_sub(1);
                announcer.take([&](int32_t id) { taken.insert(id); });
            }
        }
    });
    for (int32_t round = 0; round < 20000; ++round) {
        announcer.mark(round % 200);
        if (announcer.shouldPost())
            posts.fetch_add(1);
    }
    done.store(true);
    gui.join();
    announcer.take([&](int32_t id) { taken.insert(id); });
    EXPECT_EQ(taken.size(), 200u);
    EXPECT_FALSE(announcer.shouldPost()) << "nothing is left marked";
}

// The GUI thread flips every parameter of the switchers, the splitter, the
// latch and the to-parameter modules while the processing thread runs
// blocks of notes, pedals and program changes: requests reach processing
// without a data race, and a switcher still follows the panel afterwards.
TEST(MIDIUtilityThreads, ParameterChangesDuringProcessing)
{
    const std::vector<std::function<Nodlet*()>> makers = {
        [] { return new MIDISwitcher; },         [] { return new MIDISwitcher2(32); },
        [] { return new MIDISplitter; },         [] { return new MIDICCLatch; },
        [] { return new MIDIAftertouchToParams(true); }, [] { return new MIDIPCToParam(true); },
    };
    constexpr int kBlocks = 60;
    for (const auto& make : makers) {
        test::ModuleBench bench(44100, 64);
        Nodlet& module = bench.load(make());
        SCOPED_TRACE(module.getTypeId());
        for (int b = 0; b < kBlocks; ++b) {
            const uint64_t at = uint64_t(b) * 64;
            bench.addMIDI(0, at + 1, 0x90, uint8_t(40 + b % 30), 100);
            bench.addMIDI(0, at + 9, 0xB0, 64, uint8_t(b % 2 ? 127 : 0));
            bench.addMIDI(0, at + 20, uint8_t(0xC0 | (b % 16)), uint8_t(b % 20), 0);
            bench.addMIDI(0, at + 30, 0xA0, uint8_t(b), uint8_t(b));
            bench.addMIDI(0, at + 40, 0x80, uint8_t(40 + (b + 15) % 30), 0);
        }
        std::vector<Parameter*> parameters;
        module.getParameters(parameters);
        std::erase_if(parameters, [](Parameter* p) { return p->getId() < 0; });
        std::atomic<bool> done{false};
        std::thread gui([&] {
            for (int round = 0; !done.load(); ++round) {
                for (Parameter* p : parameters) {
                    if (p->getType() == Parameter::BoolType)
                        module.setParameterBool(p, (round + p->getId()) % 3 == 0);
                    else
                        module.setParameterDouble(p, p->getMin() + (p->getMax() - p->getMin()) * ((round * 37) % 100) / 99.0);
                    module.fireParameterUpdate(p, true);
                }
            }
        });
        bench.runBlocks(kBlocks);
        done.store(true);
        gui.join();
        // After the churn a selection from the panel still lands.
        if (auto* switcher = dynamic_cast<MIDISwitcherBase*>(&module)) {
            bench.setParameter(MIDISwitcherBase::ActiveOutput, 3);
            bench.clearOutputs();
            bench.addMIDI(0, uint64_t(kBlocks) * 64 + 5, 0x90, 1, 1);
            bench.runBlocks(1);
            ASSERT_EQ(bench.midiOutput(3).size(), 1u);
            EXPECT_EQ(switcher->getActiveOutput(), 3);
        }
    }
}

} // namespace tarvik::midi_utility_threads_test
