#pragma once
#include "devices/block/BlockFrame.h"
#include "engine/NodletInstance.h"
#include "model/context/GroupAccess.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tarvik::test {

// A module whose cable steps take their time: each step that links or
// unlinks it calls inStep under the graph lock, as a holder descheduled in
// the middle of the step would wait there.
class SteppedModule : public TestModule {
public:
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        TestModule::connectionStateChanged(direction, channel, disconnected);
        if (inStep)
            inStep();
    }
    std::function<void()> inStep;
};

// Runs the patch's blocks on a thread of its own, as a device's driver
// does: the source plays a new level every block and the end must hear it
// on its first input. A second end it reads as a device reads its inputs,
// unless the block leaves it for a step that changes it.
class BlockDriver : public BlockIO {
public:
    BlockDriver(NodletInstance& instance, TestModule& source, TestModule& end, TestModule* other = nullptr)
        : instance_(instance), source_(source), end_(end), other_(other), thread_([this] { run(); })
    {
    }
    ~BlockDriver() override { stop(); }
    void stop()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    void blockOutput(uint64_t stamp) override
    {
        heard_ = end_.samplePorts().in(0)[end_.dsp().bufferSize - 1];
        if (!other_)
            return;
        if (endLeftForStep(*other_, stamp)) {
            otherLeft.fetch_add(1);
            return;
        }
        if (!other_->samplePorts().inputs().empty())
            otherHeard.store(other_->samplePorts().in(0)[0]);
        if (!other_->midiPorts().inputs().empty())
            otherHeard.store(Sample(other_->midiPorts().in(0).size()));
    }

    std::atomic<int> ran{0};      // blocks that ran and heard the source
    std::atomic<int> missed{0};   // blocks that did not run, or heard something else
    std::atomic<int> otherLeft{0};  // blocks that left the second end as it stands
    std::atomic<Sample> otherHeard{-1};

private:
    void run()
    {
        for (int level = 1; !stop_.load(); ++level) {
            source_.outputLevel = Sample(level);
            heard_ = -1;
            const bool played = BlockFrame::run(instance_, this) == BlockFrame::Ran && heard_ == Sample(level);
            (played ? ran : missed).fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    NodletInstance& instance_;
    TestModule& source_;
    TestModule& end_;
    TestModule* other_;
    Sample heard_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Makes a cable from producer into listener (side is one of the two), at
// side's level (the group it is a member of, else the patch's), and takes it
// away again, the editor made to wait in each step until the driver has run
// four blocks beside it (or given one up), as a descheduled one would, after
// calling inEachStep there. Returns the steps that waited so (two), or -1
// when a step failed.
inline int cableSlowly(PatchHost& host, BlockDriver& driver, SteppedModule& side, Nodlet& producer,
                       Nodlet& listener, const std::function<void()>& inEachStep = {})
{
    int steps = 0;
    side.inStep = [&] {
        ++steps;
        if (inEachStep)
            inEachStep();
        const int before = driver.ran.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (driver.ran.load() <= before + 3 && driver.missed.load() == 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    Link cable;
    cable.producerUID = producer.getUID();
    cable.listenerUID = listener.getUID();
    GroupAccess* parent = GroupAccess::parentOf(&side);
    auto* group = parent ? dynamic_cast<NodletGroup*>(parent->asGroupNodlet()) : nullptr;
    NodletGroup& level = group ? *group : host.root();
    const bool done = level.linkNodlets(cable, true) && level.unlinkNodlets(cable, true);
    side.inStep = nullptr;
    return done ? steps : -1;
}

// cableSlowly from side into listener (outOf: from listener into side).
inline int cableInAndOutSlowly(PatchHost& host, BlockDriver& driver, SteppedModule& side, Nodlet& listener,
                               bool outOf = false, const std::function<void()>& inEachStep = {})
{
    return outOf ? cableSlowly(host, driver, side, listener, side, inEachStep)
                 : cableSlowly(host, driver, side, side, listener, inEachStep);
}

// A source into an end that no edit touches, played on a driver's thread
// beside the listener (added to the host already), while a cable from a
// module of its own into the listener is made and taken away slowly
// (cableInAndOutSlowly). Returns the blocks missed meanwhile, or -1 when
// the steps did not run as asked.
inline int missedBesideSlowCables(PatchHost& host, Nodlet& listener)
{
    TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
    TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    auto* stepped = new SteppedModule();
    stepped->pins(SignalSample, 0, 1);
    SteppedModule& side = host.add(stepped);
    if (!host.link(source, 0, end, 0))
        return -1;
    BlockDriver driver(host.instance(), source, end);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (driver.ran.load() <= 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const int steps = cableInAndOutSlowly(host, driver, side, listener);
    driver.stop();
    return steps == 2 ? driver.missed.load() : -1;
}

// The chain no edit touches: a source into an end its driver runs, added
// to host. False when the cable between them was refused.
inline bool addUntouchedChain(PatchHost& host, TestModule*& source, TestModule*& end)
{
    source = &host.add(&(new TestModule())->pins(SignalSample, 0, 1));
    end = &host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    return host.link(*source, 0, *end, 0);
}

// A patch that plays beside a module an edit changes: a source into the
// first input of an end that no edit touches, and the module (added to the
// host already) between two modules of its own, played into the end's
// second input.
struct PlayedBeside {
    PlayedBeside(PatchHost& host, Nodlet& module)
        : source(host.add(&(new TestModule())->pins(SignalSample, 0, 1))),
          end(host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd())),
          into(host.add(&(new TestModule())->pins(SignalSample, 0, 1))),
          outOf(host.add(&(new TestModule())->pins(SignalSample, 1, 1)))
    {
        EXPECT_TRUE(host.link(source, 0, end, 0));
        EXPECT_TRUE(host.link(into, 0, module, 0));
        EXPECT_TRUE(host.link(module, 0, outOf, 0));
        EXPECT_TRUE(host.link(outOf, 0, end, 1));
    }
    TestModule& source;
    TestModule& end;
    TestModule& into;
    TestModule& outOf;
};

// A wait in the middle of a step the GUI thread takes under the graph lock
// (a plug-in slow to answer while its pins are rebuilt): 2 ms, as a holder
// descheduled there, then until the driver has run a block or given one
// up. The blocks it saw are counted. `wait` fits a plug-in's C hook.
struct SlowStep {
    static void wait(void* self)
    {
        auto& slow = *static_cast<SlowStep*>(self);
        BlockDriver& driver = slow.driver;
        ++slow.waits;
        const int ran = driver.ran.load();
        const int missed = driver.missed.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int ranAfterSleep = driver.ran.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (driver.ran.load() == ranAfterSleep && driver.missed.load() == missed &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        slow.ran += driver.ran.load() - ran;
        slow.missed += driver.missed.load() - missed;
    }
    void clear() { waits = ran = missed = 0; }
    BlockDriver& driver;
    int waits = 0;
    int ran = 0;
    int missed = 0;
};

} // namespace tarvik::test
