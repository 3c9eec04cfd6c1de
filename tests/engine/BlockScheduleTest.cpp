#include "engine/walk/BlockSchedule.h"

#include "engine/walk/BlockRunner.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/CommandProcessor.h"
#include "engine/services/PatchDocument.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/module/NodletStepClaim.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/ScheduleTwin.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;
using test::TwinBase;

// Every module keeps a running state, so a module run twice, out of order
// or with the wrong cycle delay shows.
class Twin : public TwinBase<TestModule> {
public:
    explicit Twin(int32_t block = 16) : TwinBase(block, 512, 2) {}

    // A module with `inputs` sample inputs and one output:
    // out[k] = sum of inputs[n - 1 - k] * 0.5 + its sample count * 0.001. A module that
    // lends its outputs to the schedule is compared through its readers.
    // Outputs past the first hold their index plus the first output's samples.
    int add(uint32_t inputs, uint32_t midiIn = 0, uint32_t midiOut = 0, bool lends = false, uint32_t outputs = 1)
    {
        lending.push_back(lends);
        for (auto* side : {&pulled, &scheduled}) {
            auto m = std::make_unique<TestModule>();
            m->pins(SignalSample, inputs, outputs).pins(SignalMIDI, midiIn, midiOut);
            auto count = std::make_shared<double>(0);
            m->onProcess = [count](TestModule& self) {
                const uint32_t n = self.dsp().bufferSize;
                for (uint32_t k = 0; k < n; ++k) {
                    // Read back to front: an output that shares a block with
                    // an input it reads gives other samples.
                    Sample x = 0;
                    for (Sample* in : self.samplePorts().inputs())
                        x += in[n - 1 - k];
                    self.samplePorts().out(0)[k] = x * Sample(0.5) + (*count)++ * Sample(0.001);
                }
                if (self.getNumOutputs(SignalMIDI) > 0)
                    self.getMIDIOutputEvents(0).push_back(MIDIEvent{});
                if (self.getNumInputs(SignalMIDI) > 0)
                    self.samplePorts().out(0)[0] += static_cast<Sample>(self.getMIDIInputEvents(0).size());
                // Written last: a block shared with an input or an output
                // still to be read changes what its readers see.
                const LaneArray<Sample*>& outs = self.samplePorts().outputs();
                for (size_t j = 1; j < outs.size(); ++j)
                    for (uint32_t k = 0; k < n; ++k)
                        outs[j][k] = outs[0][k] + static_cast<Sample>(j);
            };
            m->init(&context, &dsp);
            m->wholeBlocks(lends && side == &scheduled);
            side->push_back(std::move(m));
        }
        return static_cast<int>(pulled.size()) - 1;
    }
    void connect(int producer, int out, int listener, int in)
    {
        test::connectSample(*pulled[producer], out, *pulled[listener], in);
        test::connectSample(*scheduled[producer], out, *scheduled[listener], in);
    }
    // One block both ways; every module's first output must agree.
    void block(uint64_t stamp)
    {
        for (int e : ends_)
            pulled[e]->evaluateForStamp(stamp);
        schedule.run(stamp);
        for (size_t i = 0; i < pulled.size(); ++i)
            for (uint32_t k = 0; k < dsp.bufferSize && !lending[i]; ++k)
                ASSERT_EQ(pulled[i]->getSampleOutputBuffer(0)[k], scheduled[i]->getSampleOutputBuffer(0)[k])
                    << "module " << i << " sample " << k << " stamp " << stamp;
    }

    std::vector<bool> lending;
};

TEST(BlockSchedule, MatchesPullEvaluationOnSumsCyclesModesAndEvents)
{
    Twin t;
    const int a = t.add(0), b = t.add(0), c = t.add(1);
    const int sum = t.add(1);              // three cables into one input
    const int loopA = t.add(1), loopB = t.add(1);
    const int end = t.add(2);
    const int midiSource = t.add(0, 0, 1), midiSink = t.add(0, 1, 0);
    const int unused = t.add(0);            // read by nobody but an end itself
    const int reversed = t.add(1);          // a sum whose cables run against the walk
    t.connect(a, 0, c, 0);
    t.connect(a, 0, sum, 0);
    t.connect(b, 0, sum, 0);
    t.connect(c, 0, sum, 0);
    t.connect(sum, 0, loopA, 0);
    t.connect(loopA, 0, loopB, 0);
    t.connect(loopB, 0, loopA, 0);          // feedback: one block late
    t.connect(loopA, 0, end, 0);
    t.connect(sum, 0, end, 1);
    t.connect(midiSource, 1, midiSink, 0);  // output 1: the MIDI pin follows the sample pin
    t.connect(c, 0, reversed, 0);
    t.connect(a, 0, reversed, 0);
    t.build({end, midiSink, unused, reversed});
    EXPECT_EQ(t.schedule.order().size(), 11u);

    uint64_t stamp = 0;
    for (int k = 0; k < 3; ++k, stamp += 16)
        t.block(stamp);
    t.each(c, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeBypass, false); });
    t.each(loopB, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeMute, false); });
    for (int k = 0; k < 40; ++k, stamp += 16)   // through the fades
        t.block(stamp);
    t.each(c, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeProcess, false); });
    t.each(b, [](Nodlet& m) { m.setEnabled(false); });
    for (int k = 0; k < 40; ++k, stamp += 16)
        t.block(stamp);
    EXPECT_EQ(t.scheduled[midiSink]->blocks, t.pulled[midiSink]->blocks);
}

// Small blocks add their eager sums in place, four samples a turn: sizes
// that leave one, two and three samples over, and a one-entry walk.
TEST(BlockSchedule, SmallBlocksOfAnySizeSumAsThePullDoes)
{
    for (int32_t block : {1, 6, 15}) {
        SCOPED_TRACE(block);
        Twin t(block);
        const int end = t.add(1);
        for (int v = 0; v < 3; ++v) {
            const int source = t.add(0), filter = t.add(1);
            t.connect(source, 0, filter, 0);
            t.connect(filter, 0, end, 0);
        }
        t.build({end});
        for (uint64_t s = 0; s < 6u * uint32_t(block); s += uint32_t(block))
            ASSERT_NO_FATAL_FAILURE(t.block(s));
    }
    Twin lone;
    const int only = lone.add(0);
    lone.build({only});
    for (uint64_t s = 0; s < 3 * 16; s += 16)
        ASSERT_NO_FATAL_FAILURE(lone.block(s));
    EXPECT_EQ(lone.scheduled[only]->blocks, 3);
}

TEST(BlockSchedule, RunsEveryModuleOncePerBlockWithoutClaimsLeftBehind)
{
    Twin t;
    const int src = t.add(0), mid = t.add(1), end = t.add(1);
    t.connect(src, 0, mid, 0);
    t.connect(mid, 0, end, 0);
    t.build({end});
    ASSERT_EQ(t.schedule.order().size(), 3u);
    EXPECT_EQ(t.schedule.order()[0], t.scheduled[src].get());
    EXPECT_EQ(t.schedule.order()[2], t.scheduled[end].get());
    for (uint64_t s = 0; s < 5 * 16; s += 16)
        t.block(s);
    EXPECT_EQ(t.scheduled[src]->blocks, 5);
    EXPECT_EQ(t.scheduled[mid]->blocks, 5);
    // A pull after the schedule ran finds the block done.
    Sample* out = nullptr;
    t.scheduled[end]->getSampleOutput(t.scheduled[end]->getConnectors(Nodlet::Outputs)[0], 64, out);
    EXPECT_EQ(t.scheduled[end]->blocks, 5);
}

// A module that may run ahead at the block start (as a file player does),
// reading a cable back from the module after it on a cycle. Run ahead, it
// reads its inputs as they stand; at its place in the walk, the cable back
// gives the block before, as pulling the end gives it. Either way every
// module runs once a block (pulled at its place, it ran the module after it
// first, which the walk then ran again).
TEST(BlockSchedule, AModuleThatRunsAheadRunsOnceABlockAsThePullRunsIt)
{
    Twin t;
    const int src = t.add(0), ahead = t.add(2), after = t.add(1), end = t.add(2);
    t.connect(src, 0, ahead, 0);
    t.connect(after, 0, ahead, 1);  // back: the block before
    t.connect(ahead, 0, after, 0);
    t.connect(after, 0, end, 0);
    t.connect(src, 0, end, 1);  // pulled in the blocks the module ran ahead
    t.each(ahead, [](Nodlet& m) { markRunsAhead(m); });
    t.build({end});
    ASSERT_EQ(t.schedule.order()[1], t.scheduled[ahead].get());
    int blocks = 0;
    for (uint64_t s = 16; s <= 12 * 16; s += 16, ++blocks) {
        if (s % 48 == 0)
            t.each(ahead, [s](Nodlet& m) { ASSERT_TRUE(runSettledStep(m, s)); });
        ASSERT_NO_FATAL_FAILURE(t.block(s));
    }
    for (int m : {src, ahead, after, end})
        EXPECT_EQ(t.scheduled[m]->blocks, blocks) << "module " << m;
}

// Modules that lend their outputs: voices summed into one input (the first
// writes the sum itself), chains and a fan-out through pooled blocks, a
// feedback edge (never lent) and mode fades (their own buffers). Only the
// modules that do not lend are compared; a lent block overwritten too early
// or read after the walk shows in them.
TEST(BlockSchedule, LentOutputsShareFewBlocksAndGiveThePullEvaluationsSamples)
{
    Twin t(BlockSchedule::kLendFromBlock);
    const bool lend = true;
    const int end = t.add(2);
    std::vector<int> voices;
    for (int v = 0; v < 6; ++v) {
        const int source = t.add(0, 0, 0, lend), filter = t.add(1, 0, 0, lend);
        t.connect(source, 0, filter, 0);
        t.connect(filter, 0, end, 0);
        voices.push_back(filter);
        if (v == 0) {
            const int tap = t.add(1, 0, 0, lend);   // a second reader of the first source
            t.connect(source, 0, tap, 0);
            t.connect(tap, 0, end, 1);
        }
    }
    const int loopA = t.add(1, 0, 0, lend), loopB = t.add(1, 0, 0, lend);
    t.connect(voices[1], 0, loopA, 0);
    t.connect(loopA, 0, loopB, 0);
    t.connect(loopB, 0, loopA, 0);          // read before loopB runs: its own buffer
    t.connect(loopB, 0, end, 1);
    const int unread = t.add(0, 0, 0, lend);
    t.build({end, unread});
    std::vector<Sample*> own;
    for (auto& m : t.scheduled)
        own.push_back(m->getSampleOutputBuffer(0));
    EXPECT_GE(t.schedule.poolBlocks(), 1u);
    EXPECT_LE(t.schedule.poolBlocks(), 3u);

    uint64_t stamp = 0;
    for (int k = 0; k < 3; ++k, stamp += t.dsp.bufferSize)
        t.block(stamp);
    t.each(voices[2], [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeBypass, false); });
    t.each(voices[0], [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeMute, false); });
    for (int k = 0; k < 40; ++k, stamp += t.dsp.bufferSize)
        t.block(stamp);
    t.each(voices[2], [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeProcess, false); });
    t.each(voices[0], [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeProcess, false); });
    for (int k = 0; k < 40; ++k, stamp += t.dsp.bufferSize)
        t.block(stamp);
    for (size_t i = 0; i < t.pulled.size(); ++i)
        EXPECT_EQ(t.scheduled[i]->blocks, t.pulled[i]->blocks) << "module " << i;
    // Between walks every module has its own buffers back.
    for (size_t i = 0; i < t.scheduled.size(); ++i)
        EXPECT_EQ(t.scheduled[i]->getSampleOutputBuffer(0), own[i]) << "module " << i;
}

// Outputs no cable reads write into the schedule's sink blocks: voices of
// two modules with three outputs each, of which only the first is read (and
// one second output, by a tap). No read output may change, and a cable
// added to an unread output later gets it a block of its own in the new
// schedule.
TEST(BlockSchedule, UnreadOutputsWriteIntoSinksThatNoReaderSees)
{
    Twin t(BlockSchedule::kLendFromBlock);
    const bool lend = true;
    const int end = t.add(2);
    std::vector<int> sources, filters;
    for (int v = 0; v < 3; ++v) {
        const int source = t.add(0, 0, 0, lend, 3), filter = t.add(1, 0, 0, lend, 3);
        t.connect(source, 0, filter, 0);
        t.connect(filter, 0, end, 0);
        sources.push_back(source);
        filters.push_back(filter);
    }
    const int tap = t.add(1);
    t.connect(sources[0], 1, tap, 0);
    t.connect(tap, 0, end, 1);
    t.build({end});
    EXPECT_EQ(t.schedule.sinkBlocks(), 2u);
    std::vector<Sample*> own;
    for (auto& m : t.scheduled)
        own.push_back(m->getNumOutputs(SignalSample) > 2 ? m->getSampleOutputBuffer(2) : nullptr);
    uint64_t stamp = 0;
    for (int k = 0; k < 4; ++k, stamp += t.dsp.bufferSize)
        t.block(stamp);
    for (size_t i = 1; i < t.scheduled.size() - 1; ++i)
        EXPECT_EQ(t.scheduled[i]->getSampleOutputBuffer(2), own[i]) << "module " << i;

    // A reader of the last filter's third output, and a new schedule.
    const int late = t.add(1);
    t.connect(filters[2], 2, late, 0);
    t.connect(late, 0, end, 1);
    t.build({end});
    for (int k = 0; k < 4; ++k, stamp += t.dsp.bufferSize)
        t.block(stamp);
    for (size_t i = 0; i < t.pulled.size(); ++i)
        EXPECT_EQ(t.scheduled[i]->blocks, t.pulled[i]->blocks) << "module " << i;
}

// A module that throws in the middle of a walk: the lent outputs of the
// modules run before it are theirs again when the exception leaves the walk.
TEST(BlockSchedule, AnExceptionInTheWalkGivesLentOutputsBack)
{
    Twin t(BlockSchedule::kLendFromBlock);
    const int source = t.add(0, 0, 0, true), filter = t.add(1, 0, 0, true), end = t.add(1);
    t.connect(source, 0, filter, 0);
    t.connect(filter, 0, end, 0);
    bool fail = false;
    t.scheduled[end]->onProcess = [&fail](TestModule&) {
        if (fail)
            throw std::runtime_error("module fault");
    };
    t.build({end});
    ASSERT_GE(t.schedule.poolBlocks(), 1u);
    Sample* own = t.scheduled[source]->getSampleOutputBuffer(0);
    Sample* ownFilter = t.scheduled[filter]->getSampleOutputBuffer(0);
    t.schedule.run(0);
    fail = true;
    EXPECT_THROW(t.schedule.run(t.dsp.bufferSize), std::runtime_error);
    EXPECT_EQ(t.scheduled[source]->getSampleOutputBuffer(0), own);
    EXPECT_EQ(t.scheduled[filter]->getSampleOutputBuffer(0), ownFilter);
}

// A module that writes a system exclusive record in the blocks it is told
// to, as the system exclusive creator does.
class SysExModule : public TestModule {
public:
    bool writes = false;
    void process() override
    {
        if (writes)
            sysExOutput().push_back(SysExMessage{});
        TestModule::process();
    }
};

// The walk empties a module's system exclusive records in the block after
// it wrote some, as the pull evaluation does, and leaves them empty in the
// blocks it writes none.
TEST(BlockSchedule, SystemExclusiveRecordsLastOneBlock)
{
    test::TwinBase<SysExModule> t(16, 512, 2);
    for (auto* side : {&t.pulled, &t.scheduled}) {
        auto m = std::make_unique<SysExModule>();
        m->pins(SignalMIDI, 0, 1);
        m->init(&t.context, &t.dsp);
        side->push_back(std::move(m));
    }
    t.build({0});
    for (const bool writes : {true, false, false, true, true, false}) {
        t.each(0, [writes](Nodlet& m) { static_cast<SysExModule&>(m).writes = writes; });
        const uint64_t stamp = t.scheduled[0]->blocks * uint64_t(t.dsp.bufferSize);
        t.pulled[0]->evaluateForStamp(stamp);
        t.schedule.run(stamp);
        EXPECT_EQ(t.scheduled[0]->getSysExMessages().size(), writes ? 1u : 0u) << "stamp " << stamp;
        EXPECT_EQ(t.pulled[0]->getSysExMessages().size(), writes ? 1u : 0u) << "stamp " << stamp;
    }
    EXPECT_EQ(t.scheduled[0]->blocks, 6);
}

// A group's children may read its inputs after the walk (a device inside
// it, pulled by its driver), so a block a group reads in place is not lent;
// the same cable into a plain module is.
TEST(BlockSchedule, ABlockAGroupReadsInPlaceIsNeverLent)
{
    test::LogCapture quiet;
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    test::FakeNodletContext context(&dsp);
    for (bool intoGroup : {true, false}) {
        TestModule source;
        source.pins(SignalSample, 0, 1).wholeBlocks();
        source.init(&context, &dsp);
        NodletGroup group(nullptr);
        group.init(&context, &dsp);
        group.setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        TestModule plain;
        plain.pins(SignalSample, 1, 0);
        plain.init(&context, &dsp);
        Nodlet& reader = intoGroup ? static_cast<Nodlet&>(group) : plain;
        test::connectSample(source, 0, reader, 0);
        BlockSchedule schedule;
        schedule.build({&source, &reader});
        EXPECT_EQ(schedule.poolBlocks(), intoGroup ? 0u : 1u) << (intoGroup ? "group" : "plain module");
        schedule.run(0);
    }
}

// A document whose root group is a real group.
class RootDocument : public PatchDocument {
public:
    explicit RootDocument(NodletGroup*& root) : root_(root) {}
    GroupAccess* getRootGroup() override { return root_; }
    std::string getPath() override { return "Untitled"; }
    bool openDocument(const std::string&, const std::string*) override { return false; }
    bool saveDocument(const std::string&, const ScreenRect*, bool, bool) override { return false; }
    std::string getDefaultLayoutPath(bool) override { return {}; }

private:
    NodletGroup*& root_;
};

// A running instance whose root group a test edits as the editor does,
// beside the same patch under a plain context, pulled as the reference.
// Modules keep a running count (out = sum of inputs / 2 + count / 1000), so
// a module run by a stale schedule, run twice or not at all shows in every
// later block.
class EditedTwin {
    NodletGroup* root_ = nullptr;
    InstanceServices services_;

public:
    EditedTwin() : pulledDsp(44100, 16, 512, 2, 0, 0), pulledContext(&pulledDsp)
    {
        HostGUITimer::instance();
        services_.makeDocument = [this](NodletInstance&, std::unique_ptr<CommandProcessor>) {
            return std::make_unique<RootDocument>(root_);
        };
        instance = std::make_unique<NodletInstance>(services_);
        instance->init(44100, 16, "", false);
        scheduledRoot = std::make_unique<NodletGroup>(nullptr);
        scheduledRoot->init(instance.get(), instance->getDSPInfo());
        pulledRoot.init(&pulledContext, &pulledDsp);
        root_ = scheduledRoot.get();
    }
    ~EditedTwin()
    {
        scheduledRoot.reset();
        root_ = nullptr;
    }
    // The root of each side: 0 the running instance's, 1 the pulled one.
    NodletGroup& root(int side) { return side == 0 ? *scheduledRoot : pulledRoot; }
    static TestModule* counting(uint32_t inputs, NodletGroup& into)
    {
        auto* m = new TestModule();
        m->pins(SignalSample, inputs, 1).halfSumCounting();
        m->init(into.getContext(), into.getDSPInfo());
        into.addNodlet(m);
        return m;
    }
    // One block: the runner, then each side's end as its driver runs it;
    // every module's output must agree. idle: the GUI's event pass first.
    void block(uint64_t stamp, const std::vector<TestModule*>& scheduled, const std::vector<TestModule*>& pulled,
               size_t end, bool idle = true)
    {
        if (idle)
            instance->OnIdle(0);
        instance->getBlockRunner()->runBlock(stamp);
        scheduled[end]->evaluateForStamp(stamp);
        pulled[end]->evaluateForStamp(stamp);
        for (size_t i = 0; i < scheduled.size(); ++i)
            for (uint32_t k = 0; k < 16; ++k)
                ASSERT_EQ(scheduled[i]->getSampleOutputBuffer(0)[k], pulled[i]->getSampleOutputBuffer(0)[k])
                    << "module " << i << " sample " << k << " stamp " << stamp;
    }

    test::LogCapture quiet;
    std::unique_ptr<NodletInstance> instance;
    DSPInfo pulledDsp;
    test::FakeNodletContext pulledContext;
    std::unique_ptr<NodletGroup> scheduledRoot;
    NodletGroup pulledRoot{nullptr};
};

// One patch edited through its root group as the editor edits it, twice:
// in a running instance, whose block runner must follow every change, and
// under a plain context, pulled from its end as the reference. The end
// stands for a device: the runner runs what it reads, then the test pulls
// it as a device's driver does. Every module keeps a running count, so a
// module run by a stale schedule (a producer reached only through a disabled
// module, a removed module, a cable gone, a module nothing pulls) shows in
// every later block.
TEST(BlockSchedule, GraphChangesMidRunAreRunAsThePullEvaluationRunsThem)
{
    EditedTwin twin;
    struct Side {
        NodletGroup* group;
        std::vector<TestModule*> modules;
    };
    Side sides[2] = {{&twin.root(0), {}}, {&twin.root(1), {}}};
    auto add = [&](uint32_t inputs) {
        for (Side& side : sides)
            side.modules.push_back(EditedTwin::counting(inputs, *side.group));
        return sides[0].modules.size() - 1;
    };
    auto edit = [&](const std::function<bool(NodletGroup&, const std::vector<TestModule*>&)>& f) {
        for (Side& side : sides)
            ASSERT_TRUE(f(*side.group, side.modules));
    };
    auto link = [&](size_t producer, size_t listener) {
        edit([&](NodletGroup& g, const std::vector<TestModule*>& m) {
            return g.linkNodlets(Link{m[producer]->getUID(), 0, m[listener]->getUID(), 0}, true);
        });
    };
    auto unlink = [&](size_t producer, size_t listener) {
        edit([&](NodletGroup& g, const std::vector<TestModule*>& m) {
            return g.unlinkNodlets(Link{m[producer]->getUID(), 0, m[listener]->getUID(), 0}, true);
        });
    };
    const size_t end = add(1);
    sides[0].modules[end]->drivenEnd();
    uint64_t stamp = 0;
    auto blocks = [&](int count) {
        for (int b = 0; b < count; ++b, stamp += 16)
            twin.block(stamp, sides[0].modules, sides[1].modules, end);
    };

    const size_t a = add(0), b = add(0), filter = add(1);
    link(a, filter);
    link(filter, end);
    blocks(4);
    link(b, filter);                         // a second cable: now a sum
    blocks(4);
    unlink(a, filter);
    blocks(4);
    edit([&](NodletGroup&, const std::vector<TestModule*>& m) {
        m[filter]->setEnabled(false);        // b is no longer reached
        return true;
    });
    blocks(4);
    edit([&](NodletGroup&, const std::vector<TestModule*>& m) {
        m[filter]->setEnabled(true);
        return true;
    });
    blocks(4);
    const size_t late = add(0);
    link(late, end);
    blocks(4);
    edit([&](NodletGroup& g, const std::vector<TestModule*>& m) {
        Nodlet* removed = g.removeNodlet(m[late]->getUID(), true, true);
        delete removed;                      // the schedule must not name it any more
        return removed != nullptr;
    });
    sides[0].modules.pop_back();
    sides[1].modules.pop_back();
    blocks(4);
    for (size_t i = 0; i < sides[0].modules.size(); ++i)
        EXPECT_EQ(sides[0].modules[i]->blocks, sides[1].modules[i]->blocks) << "module " << i;
    EXPECT_EQ(sides[0].modules[b]->blocks, 5 * 4);   // not before its cable, nor while the filter was off
    EXPECT_EQ(sides[0].modules[a]->blocks, 2 * 4);   // not once nothing reads it
}

// A patch with a group and a group nested in it, twice: in a running
// instance, whose groups run their members through walks of their own, and
// under a plain context, pulled. The groups' members sum, read the group's
// inputs and are edited mid-run (a cable, a module added and removed, a
// module disabled), so a walk that is stale, missing a module or run twice
// shows in every later block; a removed module is freed before the next
// block.
TEST(BlockSchedule, GroupsRunTheirMembersThroughWalksOfTheirOwn)
{
    EditedTwin twin;
    struct Side {
        NodletGroup* root;
        NodletGroup* outer = nullptr;
        NodletGroup* inner = nullptr;
        std::vector<TestModule*> modules;
    };
    Side sides[2] = {{&twin.root(0), nullptr, nullptr, {}}, {&twin.root(1), nullptr, nullptr, {}}};
    for (Side& side : sides) {
        for (NodletGroup** group : {&side.outer, &side.inner}) {
            NodletGroup* parent = group == &side.outer ? side.root : side.outer;
            *group = new NodletGroup(parent);
            (*group)->init(parent->getContext(), parent->getDSPInfo());
            parent->addNodlet(*group);
            (*group)->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    }
    enum Where { InRoot, InOuter, InInner };
    auto groupOf = [](Side& side, Where where) {
        return where == InRoot ? side.root : where == InOuter ? side.outer : side.inner;
    };
    auto add = [&](Where where, uint32_t inputs) {
        for (Side& side : sides)
            side.modules.push_back(EditedTwin::counting(inputs, *groupOf(side, where)));
        return sides[0].modules.size() - 1;
    };
    // -1: the group's own pin (its input pin as a producer, its output pin
    // as a listener); -2 and -3: the outer and inner groups as modules.
    auto uidOf = [&](Side& side, Where where, int i) -> std::string {
        if (i == -1)
            return groupOf(side, where)->getUID();
        if (i == -2)
            return side.outer->getUID();
        if (i == -3)
            return side.inner->getUID();
        return side.modules[size_t(i)]->getUID();
    };
    auto link = [&](Where where, int producer, int listener, bool on = true) {
        for (Side& side : sides) {
            const Link l{uidOf(side, where, producer), 0, uidOf(side, where, listener), 0};
            NodletGroup* group = groupOf(side, where);
            ASSERT_TRUE(on ? group->linkNodlets(l, true) : group->unlinkNodlets(l, true));
        }
    };
    const int end = int(add(InRoot, 1));
    sides[0].modules[size_t(end)]->drivenEnd();
    const int source = int(add(InRoot, 0));
    link(InRoot, source, -2);
    link(InRoot, -2, end);
    const int a = int(add(InOuter, 1)), b = int(add(InOuter, 0));
    link(InOuter, -1, a);
    link(InOuter, a, -3);
    link(InOuter, -3, -1);
    link(InOuter, b, -1);
    const int h1 = int(add(InInner, 1)), h2 = int(add(InInner, 0));
    link(InInner, -1, h1);
    link(InInner, h1, -1);
    link(InInner, h2, -1);

    uint64_t stamp = 0;
    // The first block after an edit runs before the GUI's event pass: the
    // group the edit emptied pulls its members.
    auto blocks = [&](int count) {
        for (int k = 0; k < count; ++k, stamp += 16)
            twin.block(stamp, sides[0].modules, sides[1].modules, size_t(end), k > 0);
    };
    auto walkOf = [&](NodletGroup* group) {
        BlockRunner* walk = BlockRunner::from(NodletRunState::of(*group->getOutputPinModule()).groupWalk.load());
        return walk && walk->current() ? walk->current()->order().size() : 0;
    };
    blocks(4);
    EXPECT_EQ(walkOf(sides[0].outer), 5u);   // a, b, the inner group, both pins
    EXPECT_EQ(walkOf(sides[0].inner), 4u);
    link(InInner, h2, -1, false);
    const int h3 = int(add(InInner, 1));
    link(InInner, h1, h3);
    link(InInner, h3, -1);
    blocks(4);
    for (Side& side : sides)
        side.modules[size_t(a)]->setEnabled(false);
    blocks(4);
    for (Side& side : sides)
        side.modules[size_t(a)]->setEnabled(true);
    for (Side& side : sides) {
        Nodlet* removed = side.inner->removeNodlet(side.modules[size_t(h3)]->getUID(), true, true);
        ASSERT_NE(removed, nullptr);
        delete removed;
        side.modules.pop_back();
    }
    blocks(4);
    EXPECT_EQ(walkOf(sides[0].inner), 3u);
    for (size_t i = 0; i < sides[0].modules.size(); ++i)
        EXPECT_EQ(sides[0].modules[i]->blocks, sides[1].modules[i]->blocks) << "module " << i;
    EXPECT_EQ(sides[0].modules[size_t(h2)]->blocks, 4);   // not once nothing reads it
}

// An end ticked after the block that gathers its inputs in its tick, as
// monitors, parameter and clock-ticked modules do: the walk runs what it
// reads and gathers its inputs (a sum of two cables and a MIDI cable here),
// so the tick pulls nothing and finds this block's samples and events,
// neither the last block's nor silence.
class TickedEnd : public TestModule, public ClockListener {
public:
    ~TickedEnd() override { getContext()->removePostClockListener(this); }
    void clockTick(uint64_t stamp, int preClock) override
    {
        if (preClock)
            return;
        gatherInputs(stamp, true);
        const Sample* in = samplePorts().in(0);
        seen.assign(in, in + dsp().bufferSize);
        events = getMIDIInputEvents(0);
    }
    std::vector<Sample> seen;
    std::vector<MIDIEvent> events;
};

TEST(BlockSchedule, AnEndTickedAfterTheBlockHasItsInputsGatheredByTheWalk)
{
    EditedTwin twin;
    NodletGroup& root = twin.root(0);
    uint64_t now = 0;
    bool ticking = false;
    int pulledInTick = 0;
    auto source = [&](Sample offset) {
        auto* m = new TestModule();
        m->pins(SignalSample, 0, 1);
        m->onProcess = [&, offset](TestModule& self) {
            pulledInTick += ticking;
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = Sample(now + k) + offset;
        };
        m->init(root.getContext(), root.getDSPInfo());
        root.addNodlet(m);
        return m;
    };
    TestModule* a = source(0);
    TestModule* b = source(Sample(0.5));
    auto* notes = new TestModule();
    notes->pins(SignalMIDI, 0, 1);
    notes->onProcess = [&](TestModule& self) {
        pulledInTick += ticking;
        self.getMIDIOutputEvents(0).push_back(MIDIEvent{0x90, uint8_t(now / 16), 100, 0, 3});
    };
    notes->init(root.getContext(), root.getDSPInfo());
    root.addNodlet(notes);
    auto* end = new TickedEnd();
    end->pins(SignalSample, 1, 0).pins(SignalMIDI, 1, 0);
    end->init(root.getContext(), root.getDSPInfo());
    twin.instance->addPostClockListener(end);
    root.addNodlet(end);
    ASSERT_TRUE(root.linkNodlets(Link{a->getUID(), 0, end->getUID(), 0}, true));
    ASSERT_TRUE(root.linkNodlets(Link{b->getUID(), 0, end->getUID(), 0}, true));
    ASSERT_TRUE(root.linkNodlets(Link{notes->getUID(), 0, end->getUID(), 1}, true));

    for (; now < 4 * 16; now += 16) {
        twin.instance->OnIdle(0);
        twin.instance->getBlockRunner()->runBlock(now);
        ticking = true;
        twin.instance->getClock()->postClock(now);
        ticking = false;
        ASSERT_EQ(end->seen.size(), 16u);
        for (uint32_t k = 0; k < 16; ++k)
            ASSERT_EQ(end->seen[k], Sample(2 * (now + k)) + Sample(0.5)) << "sample " << k << " stamp " << now;
        ASSERT_EQ(end->events.size(), 1u) << "stamp " << now;
        EXPECT_EQ(end->events[0].data1, now / 16);
        EXPECT_EQ(end->events[0].offset, 3);
    }
    EXPECT_EQ(pulledInTick, 0);
    EXPECT_EQ(a->blocks, 4);
    EXPECT_EQ(end->blocks, 0);   // its tick does its work, not the walk
}


// The same ends inside groups: one in a group whose output a driven end
// reads (it sums a member the output pin reads and one only it reads, and
// takes a MIDI cable), one in a group without outputs that nothing reads,
// behind a member that reads the group's input pin. The groups' walks run
// what they read and gather for them, so no tick pulls across the group
// boundary or inside it, and both see this block.
TEST(BlockSchedule, EndsTickedAfterTheBlockInsideGroupsHaveTheirInputsGatheredByTheGroupsWalks)
{
    EditedTwin twin;
    NodletGroup& root = twin.root(0);
    uint64_t now = 0;
    bool ticking = false;
    int pulledInTick = 0;
    auto made = [&](NodletGroup& into, TestModule* m) {
        m->init(into.getContext(), into.getDSPInfo());
        into.addNodlet(m);
        return m;
    };
    auto add = [&](NodletGroup& into, uint32_t inputs, Sample offset) {
        auto* m = new TestModule();
        m->pins(SignalSample, inputs, 1);
        m->onProcess = [&, inputs, offset](TestModule& self) {
            pulledInTick += ticking;
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] =
                    (inputs ? self.samplePorts().in(0)[k] * Sample(0.5) : Sample(now + k)) + offset;
        };
        return made(into, m);
    };
    auto ticked = [&](NodletGroup& into) {
        auto* m = new TickedEnd();
        m->pins(SignalSample, 1, 0).pins(SignalMIDI, 1, 0);
        made(into, m);
        twin.instance->addPostClockListener(m);
        return m;
    };
    auto group = [&](uint32_t outputs) {
        auto* g = new NodletGroup(&root);
        g->init(root.getContext(), root.getDSPInfo());
        root.addNodlet(g);
        g->setChannels(1, outputs, 0, 0, 0, 0, 0, 0, 0, 0);
        return g;
    };
    auto link = [](NodletGroup& in, Nodlet& from, Nodlet& to, int32_t pin = 0) {
        ASSERT_TRUE(in.linkNodlets(Link{from.getUID(), 0, to.getUID(), pin}, true));
    };
    TestModule* source = add(root, 0, 0);
    NodletGroup* withOutput = group(1);
    NodletGroup* withoutOutput = group(0);
    TestModule* end = add(root, 1, 0);
    end->drivenEnd();
    link(root, *source, *withOutput);
    link(root, *source, *withoutOutput);
    link(root, *withOutput, *end);

    TestModule* half = add(*withOutput, 1, 0);
    TestModule* aside = add(*withOutput, 0, Sample(0.25));
    auto* notes = new TestModule();
    notes->pins(SignalMIDI, 0, 1);
    notes->onProcess = [&](TestModule& self) {
        pulledInTick += ticking;
        self.getMIDIOutputEvents(0).push_back(MIDIEvent{0x90, uint8_t(now / 16), 100, 0, 5});
    };
    made(*withOutput, notes);
    TickedEnd* inside = ticked(*withOutput);
    link(*withOutput, *withOutput, *half);
    link(*withOutput, *half, *withOutput);
    link(*withOutput, *half, *inside);
    link(*withOutput, *aside, *inside);
    link(*withOutput, *notes, *inside, 1);

    TestModule* reader = add(*withoutOutput, 1, Sample(0.125));
    TickedEnd* alone = ticked(*withoutOutput);
    link(*withoutOutput, *withoutOutput, *reader);
    link(*withoutOutput, *reader, *alone);

    for (; now < 4 * 16; now += 16) {
        twin.instance->OnIdle(0);
        twin.instance->getBlockRunner()->runBlock(now);
        end->evaluateForStamp(now);
        ticking = true;
        twin.instance->getClock()->postClock(now);
        ticking = false;
        ASSERT_EQ(inside->seen.size(), 16u);
        ASSERT_EQ(alone->seen.size(), 16u);
        for (uint32_t k = 0; k < 16; ++k) {
            const Sample x = Sample(now + k);
            ASSERT_EQ(inside->seen[k], x * Sample(0.5) + x + Sample(0.25)) << "sample " << k << " stamp " << now;
            ASSERT_EQ(alone->seen[k], x * Sample(0.5) + Sample(0.125)) << "sample " << k << " stamp " << now;
            ASSERT_EQ(end->getSampleOutputBuffer(0)[k], x * Sample(0.25)) << "sample " << k << " stamp " << now;
        }
        ASSERT_EQ(inside->events.size(), 1u) << "stamp " << now;
        EXPECT_EQ(inside->events[0].data1, now / 16);
    }
    EXPECT_EQ(pulledInTick, 0);
    EXPECT_EQ(source->blocks, 4);
    EXPECT_EQ(aside->blocks, 4);
    EXPECT_EQ(reader->blocks, 4);
}

} // namespace
} // namespace tarvik
