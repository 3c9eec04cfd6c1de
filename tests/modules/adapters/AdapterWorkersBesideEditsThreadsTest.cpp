// A DSP or polyphony adapter whose group holds a module on a DSP worker (an
// item of the group's walk), played on a driver's thread while cables
// inside the group are made and taken away, the editor made to wait in each
// step until blocks ran beside it: the steps fence the adapter, and the
// member on the worker with it, so the untouched chain is heard every block
// and the adapter plays as before once the edits are over. Run under the
// thread sanitizer too.
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/module/WrapperNodlet.h"
#include "model/registry/Factory.h"
#include "model/registry/NodletFactory.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "support/AdapterWorkers.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace adapter_workers_beside_edits_test {

// Half its input plus a quarter, a registered type so that a polyphony
// adapter's voices clone it. A step that changes its cables calls the hook
// while it holds the graph lock.
class HalfAndQuarter : public TestModule {
public:
    static constexpr const char* kType = "com.tarvik.test.HalfAndQuarter";
    HalfAndQuarter() : TestModule(kType, "Half and quarter")
    {
        pins(SignalSample, 1, 1);
        onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + Sample(0.25);
        };
    }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        TestModule::connectionStateChanged(direction, channel, disconnected);
        if (const std::function<void()>& hook = inStep())
            hook();
    }
    static std::function<void()>& inStep()
    {
        static std::function<void()> hook;
        return hook;
    }
};

class HalfAndQuarterFactory : public NodletFactory {
public:
    void list(std::vector<FactoryEntry>& out) override { out.push_back(entry()); }
    Nodlet* create(NodletContext* context, const std::string& typeId) override
    {
        if (typeId != HalfAndQuarter::kType)
            return nullptr;
        auto* module = new HalfAndQuarter();
        module->setContext(context);
        return module;
    }
    void clear() override {}
    static FactoryEntry entry()
    {
        return FactoryEntry(HalfAndQuarter::kType, "Half and quarter", "Test\tHalf and quarter");
    }
    static void offer()
    {
        static HalfAndQuarterFactory factory;
        Factory::instance()->addEntry(&factory, entry());
    }
};

Link cable(Nodlet& from, int32_t out, Nodlet& to, int32_t in)
{
    return Link{from.getUID(), out, to.getUID(), in};
}

// A group holding `worked` (into every sample output of the group, fed by
// its first sample input where it has one) and `spare`, which nothing
// reads; the cable the test makes and takes away runs from worked to spare.
NodletGroup* groupOf(NodletInstance& instance, uint32_t sampleInputs, uint32_t midiInputs)
{
    auto* group = new NodletGroup(nullptr);
    group->init(&instance, instance.getDSPInfo());
    group->setChannels(sampleInputs, 2, midiInputs, 0, 0, 0, 0, 0, 0, 0);
    auto* worked = new HalfAndQuarter();
    auto* spare = new HalfAndQuarter();
    for (Nodlet* m : {static_cast<Nodlet*>(worked), static_cast<Nodlet*>(spare)}) {
        m->init(&instance, instance.getDSPInfo());
        group->addNodlet(m);
    }
    if (sampleInputs > 0) {
        EXPECT_TRUE(group->linkNodlets(cable(*group, 0, *worked, 0), true));
    }
    for (int32_t out : {0, 1}) {
        EXPECT_TRUE(group->linkNodlets(cable(*worked, 0, *group, out), true));
    }
    return group;
}

struct WorkedAdapter {
    const char* name;
    std::function<Nodlet*(NodletInstance& instance)> make;
    int32_t signal;  // of the adapter's input the patch feeds
    Sample heard;    // the adapter's output
};

void PrintTo(const WorkedAdapter& kind, std::ostream* out)
{
    *out << kind.name;
}

const WorkedAdapter kWorkedAdapters[] = {
    // Fed 0.5, run sample by sample at the patch's rate.
    {"DSPAdapter",
     [](NodletInstance& instance) -> Nodlet* {
         std::string message;
         const std::unique_ptr<DSPInfo> settings =
             DSPAdapter::makeInnerSettings(*instance.getDSPInfo(), false, 1.0, message);
         EXPECT_TRUE(settings) << message;
         return new DSPAdapter(&instance, groupOf(instance, 1, 0), settings.get(), false, 1.0);
     },
     SignalSample, Sample(0.5)},
    // A note every block into one voice, which hears no samples.
    {"PolyphonicNodlet",
     [](NodletInstance& instance) -> Nodlet* { return new PolyphonicNodlet(&instance, groupOf(instance, 0, 1), 1); },
     SignalMIDI, Sample(0.25)},
};

// Middle C, loud.
MIDIEvent noteOn()
{
    MIDIEvent on;
    on.status = 0x90;
    on.data1 = 60;
    on.data2 = 100;
    return on;
}

// Waits (10 s at most) until done() holds.
void waitUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// The untouched chain (source -> end) and the adapter fed by a module of
// its own into an end that reads it as a device does (the driver's second
// end), every voice's worked member on a worker (putOutputMembersOnAWorker).
class AdapterWorkersBesideEditsThreads : public ::testing::TestWithParam<WorkedAdapter> {
protected:
    void SetUp() override
    {
        HalfAndQuarterFactory::offer();
        host = std::make_unique<PatchHost>(48000, 64);
        ASSERT_TRUE(addUntouchedChain(*host, source, end));
        adapter = dynamic_cast<WrapperNodlet*>(&host->add(GetParam().make(host->instance())));
        ASSERT_NE(adapter, nullptr);
        TestModule& into = host->add(&(new TestModule())->pins(GetParam().signal, 0, 1));
        into.outputLevel = Sample(0.5);
        if (GetParam().signal == SignalMIDI)
            into.onProcess = [](TestModule& self) { self.midiPorts().out(0).assign(1, noteOn()); };
        sink = &host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        ASSERT_TRUE(host->link(into, 0, *adapter, 0));
        ASSERT_TRUE(host->link(*adapter, 0, *sink, 0));
        putOutputMembersOnAWorker(*adapter, worked, runGroups);
        ASSERT_FALSE(HasFatalFailure());
        driver = std::make_unique<BlockDriver>(host->instance(), *source, *end, sink);
        waitUntil([&] { return driver->ran.load() > 8 && driver->otherHeard.load() == GetParam().heard; });
        ASSERT_EQ(driver->otherHeard.load(), GetParam().heard) << "the adapter plays its worked member";
    }
    void TearDown() override
    {
        HalfAndQuarter::inStep() = nullptr;
        driver.reset();
        releaseAdapterWorkers(worked, runGroups);
        host.reset();
    }

    std::unique_ptr<PatchHost> host;
    TestModule* source = nullptr;
    TestModule* end = nullptr;
    TestModule* sink = nullptr;
    WrapperNodlet* adapter = nullptr;
    std::vector<Nodlet*> worked;
    std::vector<NodletGroup*> runGroups;
    std::unique_ptr<BlockDriver> driver;
};

// A cable from the worked member to the spare one inside the first group,
// made and taken away outside a hold and in one: each step waits until the
// driver ran three blocks beside it (or lost one); none is lost, and the
// adapter plays as before.
TEST_P(AdapterWorkersBesideEditsThreads, CablesInsideAnAdapterWithAMemberOnAWorkerChangeBesideTheBlocks)
{
    LogCapture quiet;
    int steps = 0;
    HalfAndQuarter::inStep() = [&] {
        ++steps;
        const int before = driver->ran.load();
        waitUntil([&] { return driver->ran.load() > before + 2 || driver->missed.load() > 0; });
    };
    NodletGroup& group = *runGroups[0];
    std::vector<Nodlet*> members;
    group.getChildren(members);
    ASSERT_EQ(members.size(), 2u);
    Nodlet* spare = members[0] == worked[0] ? members[1] : members[0];
    const Link inside = cable(*worked[0], 0, *spare, 0);
    for (bool held : {false, true}) {
        std::optional<GraphChangeHold> hold;
        if (held)
            hold.emplace(&host->instance());
        ASSERT_TRUE(group.linkNodlets(inside, true));
        ASSERT_TRUE(group.unlinkNodlets(inside, true));
    }
    HalfAndQuarter::inStep() = nullptr;
    EXPECT_GE(steps, 4);
    EXPECT_EQ(driver->missed.load(), 0) << "blocks of the untouched chain lost, of "
                                        << driver->ran.load() + driver->missed.load();
    const int ran = driver->ran.load();
    driver->otherHeard.store(-1);
    waitUntil([&] { return driver->ran.load() > ran + 8 && driver->otherHeard.load() == GetParam().heard; });
    driver->stop();
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_EQ(driver->otherHeard.load(), GetParam().heard) << "the adapter plays as before";
    for (Nodlet* m : worked)
        EXPECT_TRUE(NodletRunState::of(*m).workerOwned.load() && NodletRunState::of(*m).walkedItem.load())
            << "still its group's walk's worker item";
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterWorkersBesideEditsThreads, ::testing::ValuesIn(kWorkedAdapters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace adapter_workers_beside_edits_test
} // namespace tarvik::test
