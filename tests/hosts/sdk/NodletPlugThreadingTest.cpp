#include "hosts/sdk/SDKTestSupport.h"
#include "engine/NodletRunState.h"
#include "model/parameters/Parameter.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace tarvik::test {
namespace {

// The instance sets its parameter from inside every block on the processing
// thread while the GUI thread runs idle passes that announce those changes
// to the parameter's links: the two meet only in the value and the queue.
TEST(NodletPlugThreadingTest, ValuesSetFromProcessingReachLinksThroughTheIdlePass)
{
    SDKTestControl& control = scriptedControl();
    control.paramCount = 1;
    control.params[0] = numberInfo(0, "Level", 0.5, 0.0, 1.0);
    control.setDuringProcess = 1;
    control.setId = 0;
    control.setValue = 0.75;
    ModuleBench bench;
    NodletPlug& module = bench.load(makeScripted());
    Parameter follower(nullptr, 0, "Follower", 0.0, 0.0, 1.0, 0.01, 1, true, "", 2, 0);
    module.addLink(0, &follower);

    std::atomic<bool> done{false};
    std::thread processing([&] {
        for (int i = 0; i < 2000; ++i)
            module.process();
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        bench.runIdle();
    processing.join();
    bench.runIdle();

    double seen = 0.0;
    follower.getValue(seen);
    EXPECT_EQ(seen, 0.75);
    EXPECT_EQ(control.processCalls, 2000);
    module.removeLink(0, &follower);
}

// The scripted instance in a patch whose blocks run on a driver's thread: a
// cable from a module of the patch into it is made and taken away, each
// step lasting four blocks beside it (the editor made to wait there, as a
// descheduled one would): the untouched chain plays every block, whether
// the instance is plain, a transport source, or run by its tick after the
// block (no outputs).
TEST(NodletPlugThreadingTest, ThePatchPlaysEveryBlockWhileACableIntoAnInstanceChanges)
{
    LogCapture quiet;
    const std::pair<const char*, std::function<void(SDKTestControl&)>> kinds[] = {
        {"plain", [](SDKTestControl&) {}},
        {"a transport source", [](SDKTestControl& c) { c.canSource = 1; }},
        {"without outputs", [](SDKTestControl& c) { c.pinCounts[1] = 0; }},
        {"with spectral pins", [](SDKTestControl& c) { std::fill(c.pinCounts + 4, c.pinCounts + 8, 1); }},
    };
    for (const auto& [what, shape] : kinds) {
        SCOPED_TRACE(what);
        shape(scriptedControl());
        PatchHost host(48000, 64);
        NodletPlug& plug = host.add(makeScripted());
        ASSERT_EQ(NodletRunState::ticksAfterBlock(plug), plug.getConnectors(Nodlet::Outputs).empty());
        EXPECT_EQ(missedBesideSlowCables(host, plug), 0);
    }
}

// A module of the test's own with magnitude pins: a source numbering its
// frames (counted from 1), or a reader of the instance's frames.
class FrameModule : public TestModule {
public:
    using Nodlet::magnitudePorts;
    static FrameModule* source()
    {
        auto* m = new FrameModule();
        m->pins(SignalMagnitude, 0, 1);
        m->onProcess = [m, made = 0.0f](TestModule& self) mutable {
            for (float* frame : m->magnitudePorts().out(0))
                frame[0] = ++made;
            (void)self;
        };
        return m;
    }
    // Reads the instance's magnitudes on its first input and the source's
    // on its second: each frame the instance made follows the one read
    // before it (none read twice, none skipped), and was made of the
    // source's frame of the same block.
    static FrameModule* reader()
    {
        auto* m = new FrameModule();
        m->pins(SignalSample, 0, 1).pins(SignalMagnitude, 2, 0);
        m->onProcess = [m, last = 0.0f](TestModule&) mutable {
            const auto& made = m->magnitudePorts().in(0);
            const auto& read = m->magnitudePorts().in(1);
            for (size_t f = 0; f < made.size(); ++f) {
                if (made[f][0] == 0.0f)
                    continue;
                if ((last != 0.0f && made[f][0] != last + 1.0f) || made[f][1] != read[f][0])
                    m->faults.fetch_add(1);
                last = made[f][0];
                m->frames.fetch_add(1);
            }
        };
        return m;
    }
    std::atomic<int> frames{0};
    std::atomic<int> faults{0};
};

// Until the driver's untouched chain has heard four blocks.
void awaitFourBlocks(BlockDriver& driver)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (driver.ran.load() <= 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The scripted instance with a frequency and a magnitude input, fed frames
// by a source, and the same outputs, whose magnitudes a reader reads (or
// none, run by its tick after the block): a cable into its frequency input,
// and one out of its frequency output, made and taken away, each step
// lasting four blocks beside it. The untouched chain plays every block; the
// instance, left as it stands meanwhile, plays on after the steps, and its
// reader reads every frame it makes once, none skipped.
TEST(NodletPlugThreadingTest, ThePatchPlaysEveryBlockWhileCablesOfAnInstancesSpectralPinsChange)
{
    LogCapture quiet;
    for (const int64_t outputs : {1, 0}) {
        SCOPED_TRACE(outputs ? "frames in and out" : "frames in, run by its tick");
        SDKTestControl& control = scriptedControl();
        const int64_t counts[8] = {0, 0, 0, 0, 1, outputs, 1, outputs};
        std::copy(counts, counts + 8, control.pinCounts);
        PatchHost host(48000, 64);
        NodletPlug& plug = host.add(makeScripted());
        FrameModule& source = host.add(FrameModule::source());
        ASSERT_TRUE(host.link(source, 0, plug, 1));
        FrameModule* reader = outputs ? &host.add(FrameModule::reader()) : nullptr;
        if (reader) {
            TestModule& readerEnd = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
            ASSERT_TRUE(host.link(plug, 1, *reader, 0));
            ASSERT_TRUE(host.link(source, 0, *reader, 1));
            ASSERT_TRUE(host.link(*reader, 0, readerEnd, 0));
        }
        TestModule* chainSource = nullptr;
        TestModule* chainEnd = nullptr;
        ASSERT_TRUE(addUntouchedChain(host, chainSource, chainEnd));
        auto* stepped = new SteppedModule();
        stepped->pins(SignalFrequency, 1, 1);
        SteppedModule& side = host.add(stepped);
        {
            BlockDriver driver(host.instance(), *chainSource, *chainEnd);
            awaitFourBlocks(driver);
            EXPECT_EQ(cableInAndOutSlowly(host, driver, side, plug), 2);
            if (outputs) {
                EXPECT_EQ(cableInAndOutSlowly(host, driver, side, plug, true), 2);
            }
            driver.stop();
            EXPECT_EQ(driver.missed.load(), 0);
        }
        const int ranBefore = control.processCalls;
        const int readBefore = reader ? reader->frames.load() : 0;
        {
            BlockDriver driver(host.instance(), *chainSource, *chainEnd);
            awaitFourBlocks(driver);
        }
        EXPECT_GT(control.processCalls, ranBefore) << "the instance plays on";
        if (reader) {
            EXPECT_GT(reader->frames.load(), readBefore);
            EXPECT_EQ(reader->faults.load(), 0);
        }
    }
}

} // namespace
} // namespace tarvik::test
