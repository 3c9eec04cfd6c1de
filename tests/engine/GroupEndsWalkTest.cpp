#include "engine/walk/BlockRunner.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/NodletStepClaim.h"
#include "support/GroupTestSupport.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// A group (input -> Half -> output) holding an end ticked after the block
// that reads a counting source only it reads and Half: what the end's tick
// runs while the end is claimed for its gathering is what it pulled.
struct EndInGroup {
    NodletGroup* group = nullptr;
    TestModule* end = nullptr;
    TestModule* counter = nullptr;
    TestModule* half = nullptr;
    std::unique_ptr<NodletGroup> owner;
    std::vector<Sample> input;
    std::vector<Sample> seen;
    int pulled = 0;

    // Inside parent when given (the caller then publishes the walks).
    void make(GroupContext& context, DSPInfo& dsp, bool walked, NodletGroup* parent = nullptr)
    {
        if (parent) {
            group = new NodletGroup(parent);
            group->init(&context, &dsp);
            parent->addNodlet(group);
        } else {
            owner = std::make_unique<NodletGroup>(nullptr);
            group = owner.get();
            group->init(&context, &dsp);
        }
        group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        auto count = std::make_shared<uint64_t>(0);
        counter = module(context, dsp, 0, [this, count](TestModule& self) {
            pulled += nodletRunBusy(*end);
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = Sample((*count)++);
        });
        half = module(context, dsp, 1, [this](TestModule& self) {
            pulled += nodletRunBusy(*end);
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5);
        });
        end = new TestModule();
        end->pins(SignalSample, 2, 0);
        end->init(&context, &dsp);
        group->addNodlet(end);
        NodletRunState::of(*end).ticksAfter = true;  // as the instance's post-clock list marks it
        const std::string g = group->uidRef();
        for (const Link& l : {Link{g, 0, half->uidRef(), 0}, Link{half->uidRef(), 0, g, 0},
                              Link{counter->uidRef(), 0, end->uidRef(), 0},
                              Link{half->uidRef(), 0, end->uidRef(), 1}})
            ASSERT_TRUE(group->linkNodlets(l, true));
        input.assign(dsp.bufferSize, 0);
        if (parent)
            return;
        group->setSampleInputPointer(0, input.data());
        if (walked)
            publishNestedWalks(*group);
    }
    TestModule* module(GroupContext& context, DSPInfo& dsp, uint32_t inputs, std::function<void(TestModule&)> body)
    {
        auto* m = new TestModule();
        m->pins(SignalSample, inputs, 1);
        m->onProcess = std::move(body);
        m->init(&context, &dsp);
        group->addNodlet(m);
        return m;
    }
    // The block of runs (this group or one holding it) as its parent runs
    // it, then the end's tick.
    void tick(NodletGroup& runs, uint64_t stamp, int32_t mode)
    {
        if (runs.getProcessingMode() != mode) {
            // At once, as after loading: a fade would still run the group.
            runs.setProcessingMode(mode, false);
            NodletRunState::of(runs).settleMode();
        }
        NodletRunState::of(runs).evaluateForStamp(stamp);
        end->gatherInputs(stamp, true);
        for (uint32_t i = 0; i < 2; ++i)
            seen.insert(seen.end(), end->getSampleInput(i), end->getSampleInput(i) + input.size());
    }
    std::vector<Sample> block(uint64_t stamp, int32_t mode)
    {
        for (size_t k = 0; k < input.size(); ++k)
            input[k] = Sample(stamp + k) * Sample(0.25);
        tick(*group, stamp, mode);
        const Sample* out = group->getSampleOutputBuffer(0);
        return std::vector<Sample>(out, out + input.size());
    }
};

// A muted or bypassed group does not run its walk: its end's tick then
// runs the group's ends walk, which gives the end what the pull gives it
// (the source and Half run once for it, Half reading the group's input
// through the input pin) and pulls nothing. The input pin hands out the
// group's inputs without running the group again, so the group's outputs
// stay as its mode set them (silence, or its inputs).
TEST(GroupEndsWalk, AnEndOfAGroupWhoseWalkDidNotRunReadsWhatThePullGaveIt)
{
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    GroupContext context{&dsp};
    struct Case {
        const char* name;
        int32_t mode;
    };
    for (const Case& c : {Case{"muted", Nodlet::ModeMute}, Case{"bypassed", Nodlet::ModeBypass}}) {
        EndInGroup walked, pulled;
        walked.make(context, dsp, true);
        pulled.make(context, dsp, false);
        BlockRunner* ends = BlockRunner::from(NodletRunState::of(*walked.group->getOutputPinModule()).endsWalk.load());
        ASSERT_NE(ends, nullptr);
        const int32_t modes[] = {Nodlet::ModeProcess, c.mode, c.mode, Nodlet::ModeProcess, c.mode, c.mode};
        for (int b = 0; b < 6; ++b) {
            const uint64_t stamp = uint64_t(b) * dsp.bufferSize;
            const std::vector<Sample> out = walked.block(stamp, modes[b]);
            ASSERT_EQ(out, pulled.block(stamp, modes[b])) << c.name << " block " << b;
            // The mode's outputs stand after the tick: silence, or the input.
            if (modes[b] != Nodlet::ModeProcess) {
                const std::vector<Sample> expected =
                    modes[b] == Nodlet::ModeMute ? std::vector<Sample>(out.size(), 0) : walked.input;
                EXPECT_EQ(out, expected) << c.name << " block " << b;
            }
            ASSERT_EQ(walked.seen, pulled.seen) << c.name << " block " << b;
        }
        ASSERT_NE(ends->current(), nullptr) << c.name;
        EXPECT_EQ(ends->current()->order().size(), 4u) << c.name;  // input pin, Half, the source, the end
        EXPECT_EQ(walked.pulled, 0) << c.name;
        EXPECT_GT(pulled.pulled, 0) << c.name;
        EXPECT_EQ(walked.counter->blocks, pulled.counter->blocks) << c.name;
        EXPECT_EQ(walked.half->blocks, pulled.half->blocks) << c.name;
    }
}

// The group of EndInGroup inside an outer group (input -> Quarter -> the
// group -> output) whose walk does not run: what runs while the inner
// group's input pin is claimed is what the pin pulled for the end's tick.
struct EndInNestedGroup {
    std::unique_ptr<NodletGroup> outer;
    EndInGroup inner;
    TestModule* quarter = nullptr;
    std::vector<Sample> input;
    int pulled = 0;

    // threaded: the inner group is worker-owned (its parent's walks' item).
    void make(GroupContext& context, DSPInfo& dsp, bool walked, bool threaded = false)
    {
        outer = std::make_unique<NodletGroup>(nullptr);
        outer->init(&context, &dsp);
        outer->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        inner.make(context, dsp, false, outer.get());
        quarter = new TestModule();
        quarter->pins(SignalSample, 1, 1);
        quarter->onProcess = [this](TestModule& self) {
            pulled += nodletRunBusy(*inner.group->getInputPinModule());
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.25);
        };
        quarter->init(&context, &dsp);
        outer->addNodlet(quarter);
        const std::string o = outer->uidRef();
        const std::string g = inner.group->uidRef();
        for (const Link& l : {Link{o, 0, quarter->uidRef(), 0}, Link{quarter->uidRef(), 0, g, 0}, Link{g, 0, o, 0}})
            ASSERT_TRUE(outer->linkNodlets(l, true));
        input.assign(dsp.bufferSize, 0);
        outer->setSampleInputPointer(0, input.data());
        if (threaded)
            NodletRunState::of(*inner.group).setThreaded(true);
        if (walked)
            publishNestedWalks(*outer);
    }
    void block(uint64_t stamp, int32_t mode)
    {
        for (size_t k = 0; k < input.size(); ++k)
            input[k] = Sample(stamp + k) * Sample(0.5);
        inner.tick(*outer, stamp, mode);
    }
};

// An end in a group nested in a muted or bypassed group: the outer group's
// ends walk runs Quarter and the inner group, whose walk gathers for the end,
// so the inner group's input pin pulls nothing and every module runs once.
// The same where the inner group is worker-owned (the outer walks' item),
// against one thread's pull.
TEST(GroupEndsWalk, AnEndInAGroupNestedInOneWhoseWalkDidNotRunIsGatheredForByTheOuterEndsWalk)
{
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    GroupContext context{&dsp};
    for (bool threaded : {false, true})
        for (int32_t mode : {int32_t(Nodlet::ModeMute), int32_t(Nodlet::ModeBypass)}) {
            EndInNestedGroup walked, pulled;
            walked.make(context, dsp, true, threaded);
            pulled.make(context, dsp, false);
            ASSERT_NE(NodletRunState::of(*walked.outer->getOutputPinModule()).endsWalk.load(), nullptr)
                << threaded;
            const int32_t modes[] = {Nodlet::ModeProcess, mode, mode, Nodlet::ModeProcess, mode};
            for (int b = 0; b < 5; ++b) {
                const uint64_t stamp = uint64_t(b) * dsp.bufferSize;
                walked.block(stamp, modes[b]);
                pulled.block(stamp, modes[b]);
                ASSERT_EQ(walked.inner.seen, pulled.inner.seen) << threaded << " " << mode << " block " << b;
            }
            EXPECT_EQ(walked.pulled, 0) << threaded << " " << mode;
            EXPECT_GT(pulled.pulled, 0) << mode;
            EXPECT_EQ(walked.quarter->blocks, pulled.quarter->blocks) << threaded << " " << mode;
            EXPECT_EQ(walked.inner.counter->blocks, pulled.inner.counter->blocks) << threaded << " " << mode;
            EXPECT_EQ(walked.inner.half->blocks, pulled.inner.half->blocks) << threaded << " " << mode;
        }
}

// A worker-owned member of a muted group that only the output pin reads
// (here beside Half) does not run in a muted block, as with one thread:
// the ends walk runs what the ends read, not every worker item.
TEST(GroupEndsWalk, TheEndsWalkLeavesAWorkerOwnedMemberNoEndReads)
{
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    GroupContext context{&dsp};
    EndInGroup walked, pulled;
    walked.make(context, dsp, true);
    pulled.make(context, dsp, false);
    TestModule* worker[2] = {};
    for (EndInGroup* side : {&walked, &pulled}) {
        TestModule* w = side->module(context, dsp, 1, {});
        w->halfSumCounting();
        const std::string g = side->group->uidRef();
        for (const Link& l : {Link{g, 0, w->uidRef(), 0}, Link{w->uidRef(), 0, g, 0}})
            ASSERT_TRUE(side->group->linkNodlets(l, true));
        worker[side == &pulled] = w;
    }
    NodletRunState::of(*worker[0]).setThreaded(true);
    publishNestedWalks(*walked.group);
    const int32_t modes[] = {Nodlet::ModeProcess, Nodlet::ModeMute, Nodlet::ModeMute, Nodlet::ModeProcess};
    for (int b = 0; b < 4; ++b) {
        const uint64_t stamp = uint64_t(b) * dsp.bufferSize;
        ASSERT_EQ(walked.block(stamp, modes[b]), pulled.block(stamp, modes[b])) << "block " << b;
        ASSERT_EQ(worker[0]->blocks, worker[1]->blocks) << "block " << b;
        ASSERT_EQ(walked.seen, pulled.seen) << "block " << b;
    }
    EXPECT_EQ(worker[1]->blocks, 2);
}

} // namespace
} // namespace tarvik::test
