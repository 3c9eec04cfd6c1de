#include "model/groups/NodletGroup.h"

#include "support/GroupTestSupport.h"
#include "model/groups/GroupConnector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

class GroupProcessing : public GroupFixture {
protected:
    std::vector<Sample> ramp(Sample start)
    {
        std::vector<Sample> v(dsp.bufferSize);
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = start + Sample(k);
        return v;
    }
    // What the engine does for a group: inputs are in place, then process.
    void runBlock(NodletGroup& group, uint64_t stamp)
    {
        group.setCurrentStamp(stamp);
        group.process();
    }
    static MIDIEvent note(int32_t offset, uint8_t key)
    {
        MIDIEvent e;
        e.status = 0x90;
        e.data1 = key;
        e.data2 = 100;
        e.offset = offset;
        return e;
    }
};

TEST_F(GroupProcessing, NestedGroupsPullABlockThroughTheirPins)
{
    root->setChannels(1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    NodletGroup* inner = makeGroup(root.get());
    inner->setChannels(1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    auto* doubler = add<Scaler>(*inner, 2.0, 1, 1, 1, 1);
    auto* tripler = add<Scaler>(*root, 3.0, 1, 1);
    const std::string r = root->getUID(), i = inner->getUID();
    for (const Link& l : {Link{i, 0, doubler->getUID(), 0}, Link{doubler->getUID(), 0, i, 0},
                          Link{i, 1, doubler->getUID(), 1}, Link{doubler->getUID(), 1, i, 1}})
        ASSERT_TRUE(inner->linkNodlets(l, true));
    // Two cables into the root's sample output: they are summed.
    for (const Link& l : {Link{r, 0, i, 0}, Link{i, 0, r, 0}, Link{r, 0, tripler->getUID(), 0},
                          Link{tripler->getUID(), 0, r, 0}, Link{r, 1, i, 1}, Link{i, 1, r, 1}})
        ASSERT_TRUE(root->linkNodlets(l, true));

    for (uint64_t block = 0; block < 3; ++block) {
        std::vector<Sample> in = ramp(Sample(block * 100));
        root->setSampleInputPointer(0, in.data());
        root->getMIDIInputEvents(0) = {note(0, 60), note(5, 62)};
        runBlock(*root, block * dsp.bufferSize);
        const Sample* out = root->getSampleOutputBuffer(0);
        for (size_t k = 0; k < in.size(); ++k)
            ASSERT_EQ(out[k], 5 * in[k]) << "block " << block << " sample " << k;
        ASSERT_EQ(root->getMIDIOutputEvents(0).size(), 2u);
        EXPECT_EQ(root->getMIDIOutputEvents(0)[1].data1, 62);
        EXPECT_EQ(doubler->blocks, int(block) + 1);
        // The output pins' event inputs are emptied for the next block.
        EXPECT_TRUE(root->getOutputPin()->getMIDIInputEvents(0).empty());
    }
}

TEST_F(GroupProcessing, TheSecondGroupInputReachesTheModuleOnIt)
{
    pins(*root, 2, 0);
    auto* listener = add<Scaler>(*root, 1.0, 1, 1);
    ASSERT_TRUE(root->linkNodlets(Link{root->getUID(), 1, listener->getUID(), 0}, true));
    std::vector<Sample> first = ramp(1), second = ramp(1000);
    root->setSampleInputPointer(0, first.data());
    root->setSampleInputPointer(1, second.data());
    // No output pin: the group computes nothing by itself; the module pulls.
    runBlock(*root, 0);
    EXPECT_EQ(listener->blocks, 0);
    listener->evaluateForStamp(0);
    EXPECT_EQ(listener->lastInput, second);
    EXPECT_EQ(root->getOutputPin(), nullptr);
    EXPECT_EQ(root->getInputPin()->getConnectors(Nodlet::Outputs).size(), 2u);
}

TEST_F(GroupProcessing, AModulePulledFirstMakesThePinRunTheGroup)
{
    pins(*root, 1, 1);
    NodletGroup* inner = makeGroup(root.get());
    pins(*inner, 1, 1);
    auto* doubler = add<Scaler>(*inner, 2.0, 1, 1);
    auto* sink = add<Scaler>(*inner, 1.0, 1, 0);
    const std::string i = inner->getUID();
    ASSERT_TRUE(inner->linkNodlets(Link{i, 0, doubler->getUID(), 0}, true));
    ASSERT_TRUE(inner->linkNodlets(link(*doubler, 0, *sink, 0), true));
    ASSERT_TRUE(inner->linkNodlets(Link{doubler->getUID(), 0, i, 0}, true));
    std::vector<Sample> in = ramp(7);
    inner->setSampleInputPointer(0, in.data());

    sink->evaluateForStamp(0);
    std::vector<Sample> expected = ramp(7);
    for (Sample& s : expected)
        s *= 2;
    EXPECT_EQ(sink->lastInput, expected);
    EXPECT_EQ(doubler->blocks, 1);
    EXPECT_FALSE(inner->getInputPin()->buffersAreSet());
}

TEST_F(GroupProcessing, ADisabledGroupLeavesItsOutputsAlone)
{
    pins(*root, 1, 1);
    auto* doubler = add<Scaler>(*root, 2.0, 1, 1);
    ASSERT_TRUE(root->linkNodlets(Link{root->getUID(), 0, doubler->getUID(), 0}, true));
    ASSERT_TRUE(root->linkNodlets(Link{doubler->getUID(), 0, root->getUID(), 0}, true));
    std::vector<Sample> in = ramp(1);
    root->setSampleInputPointer(0, in.data());
    runBlock(*root, 0);
    EXPECT_EQ(root->getSampleOutputBuffer(0)[3], 8);

    root->setEnabled(false);
    EXPECT_FALSE(doubler->isEnabled());
    EXPECT_FALSE(root->getOutputPin()->isEnabled());
    in = ramp(100);
    runBlock(*root, 64);
    EXPECT_EQ(root->getSampleOutputBuffer(0)[3], 8);
    EXPECT_EQ(doubler->blocks, 1);
    root->setEnabled(true);
    EXPECT_TRUE(root->isEnabled());
}

TEST_F(GroupProcessing, PinModuleHandsOutOneStepAtATime)
{
    pins(*root, 0, 0);
    GroupConnector pin(true, root.get());
    pin.init(&context, &dsp);
    pin.setChannels(SignalSample, 0, 1);
    pin.setChannels(SignalMIDI, 0, 1);
    pin.allocateConnectors();

    std::vector<Sample> block = ramp(10);
    LaneArray<Sample*> samples{block.data()};
    std::vector<Sample> steps{42};
    LaneArray<std::vector<MIDIEvent>> midi{{note(0, 60), note(5, 62)}};
    GroupConnector::Borrowed borrowed;
    borrowed.samples = &samples;
    borrowed.steps = &steps;
    borrowed.midi = &midi;

    pin.lend(borrowed, false);
    pin.beginSampleRun();
    for (uint32_t k = 0; k < 8; ++k) {
        pin.processSample();
        EXPECT_EQ(pin.getStepOutputs()[0], block[k]);
        const auto& out = pin.getMIDIOutputEvents(0);
        if (k == 0 || k == 5) {
            ASSERT_EQ(out.size(), 1u) << k;
            EXPECT_EQ(out[0].data1, k == 0 ? 60 : 62);
        } else {
            EXPECT_TRUE(out.empty()) << k;
        }
    }
    EXPECT_EQ(pin.getStepCounter(), 8u);
    pin.endSampleRun();
    EXPECT_EQ(pin.getStepCounter(), 0u);

    // In step mode every borrowed event and the step value go out at once.
    pin.lend(borrowed, true);
    pin.processSample();
    EXPECT_EQ(pin.getStepOutputs()[0], 42);
    EXPECT_EQ(pin.getMIDIOutputEvents(0).size(), 2u);
    EXPECT_EQ(pin.getStepCounter(), 0u);
}

TEST_F(GroupProcessing, NestedGroupsRunStepByStep)
{
    pins(*root, 1, 1);
    NodletGroup* inner = makeGroup(root.get());
    pins(*inner, 1, 1);
    auto* doubler = add<Scaler>(*inner, 2.0, 1, 1);
    auto* tripler = add<Scaler>(*root, 3.0, 1, 1);
    const std::string r = root->getUID(), i = inner->getUID();
    ASSERT_TRUE(inner->linkNodlets(Link{i, 0, doubler->getUID(), 0}, true));
    ASSERT_TRUE(inner->linkNodlets(Link{doubler->getUID(), 0, i, 0}, true));
    for (const Link& l : {Link{r, 0, i, 0}, Link{i, 0, r, 0}, Link{r, 0, tripler->getUID(), 0},
                          Link{tripler->getUID(), 0, r, 0}})
        ASSERT_TRUE(root->linkNodlets(l, true));

    root->beginSampleRun();
    for (uint64_t step = 0; step < 5; ++step) {
        root->getStepInputs()[0] = Sample(step + 1);
        root->setCurrentStamp(step);
        root->processSample();
        EXPECT_EQ(root->getStepOutputs()[0], 5 * Sample(step + 1)) << step;
        EXPECT_TRUE(root->getInputPin()->isStepMode());
    }
    root->endSampleRun();
}

// Channels and settings

class EventLog : public NodletGroupListener {
public:
    void groupChanged(const NodletGroupEvent& event) override
    {
        kinds.push_back(event.kind);
        seen.store(true);
    }
    std::vector<int32_t> kinds;
    std::atomic<bool> seen{false};
};

TEST_F(GroupProcessing, ChannelsRebuildPinsAndTellListeners)
{
    EventLog log;
    root->addListener(&log);
    EXPECT_FALSE(root->areChannelsSet());
    root->setChannels(2, 1, 1, 0, 0, 0, 0, 0, 0, 2);
    EXPECT_TRUE(root->areChannelsSet());
    EXPECT_EQ(root->getConnectors(Nodlet::Inputs).size(), 3u);
    EXPECT_EQ(root->getConnectors(Nodlet::Outputs).size(), 3u);
    GroupConnector* in = root->getInputPin();
    GroupConnector* out = root->getOutputPin();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(in->isInputPin());
    EXPECT_EQ(in->getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(in->getNumOutputs(SignalMIDI), 1u);
    EXPECT_TRUE(in->getConnectors(Nodlet::Inputs).empty());
    EXPECT_EQ(out->getNumInputs(SignalMagnitude), 2u);
    EXPECT_TRUE(out->getConnectors(Nodlet::Outputs).empty());
    EXPECT_EQ(root->getNodlet(in->getUID()), nullptr);

    root->setChannels(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(root->getInputPin(), nullptr);
    EXPECT_EQ(root->getOutputPin(), nullptr);
    EXPECT_EQ(log.kinds, (std::vector<int32_t>{2, 3, 2, 3}));
    root.reset();
}

TEST_F(GroupProcessing, ChannelChangesKeepPinNamesAndRelink)
{
    pins(*root, 1, 1);
    auto* doubler = add<Scaler>(*root, 2.0, 1, 1);
    root->getConnectors(Nodlet::Inputs)[0].name = "Guitar";
    root->getConnectors(Nodlet::Outputs)[0].name = "Wet";
    const std::vector<Link> outer = {Link{root->getUID(), 0, doubler->getUID(), 0},
                                     Link{doubler->getUID(), 0, root->getUID(), 0}};
    for (const Link& l : outer)
        ASSERT_TRUE(root->linkNodlets(l, true));

    // What the editing commands do around a change of pins.
    for (const Link& l : outer)
        ASSERT_TRUE(root->unlinkNodlets(l, true));
    pins(*root, 2, 2);
    for (const Link& l : outer)
        ASSERT_TRUE(root->linkNodlets(l, true));

    EXPECT_EQ(root->getConnectors(Nodlet::Inputs)[0].name, "Guitar");
    EXPECT_EQ(root->getConnectors(Nodlet::Outputs)[0].name, "Wet");
    std::vector<Sample> in = ramp(3);
    root->setSampleInputPointer(0, in.data());
    runBlock(*root, 0);
    EXPECT_EQ(root->getSampleOutputBuffer(0)[10], 2 * in[10]);
    EXPECT_EQ(root->getSampleOutputBuffer(1)[10], 0);

    // New DSP settings: names stay, children and pins follow.
    DSPInfo bigger{48000, 128, 512, 2, 0, 0};
    EXPECT_TRUE(root->resetDSPInfo(&bigger));
    EXPECT_EQ(root->getConnectors(Nodlet::Inputs)[0].name, "Guitar");
    EXPECT_EQ(root->getConnectors(Nodlet::Outputs)[0].name, "Wet");
    EXPECT_EQ(doubler->getDSPInfo(), &bigger);
    EXPECT_EQ(root->getInputPin()->getDSPInfo(), &bigger);
    EXPECT_EQ(root->getOutputPin()->getConnectors(Nodlet::Inputs)[0].connections, 1);
    std::vector<Sample> longer(128, 1.5);
    root->setSampleInputPointer(0, longer.data());
    runBlock(*root, 128);
    EXPECT_EQ(root->getSampleOutputBuffer(0)[127], 3.0);
    EXPECT_TRUE(root->resetDSPInfo(&dsp));
}

TEST_F(GroupProcessing, ChannelsWaitForTheGraphLock)
{
    EventLog log;
    root->addListener(&log);
    ASSERT_TRUE(context.graph.lock());
    std::thread editor([this] { pins(*root, 1, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_FALSE(log.seen.load());
    context.graph.unlock();
    editor.join();
    EXPECT_TRUE(log.seen.load());
    EXPECT_NE(root->getInputPin(), nullptr);
    root.reset();
}

// A group being made (no group holds it yet) is run by no block: shaping
// it keeps the engine waiting for nothing.
TEST_F(GroupProcessing, ChannelsOfAGroupNotYetPlacedTakeNoGraphLock)
{
    std::unique_ptr<NodletGroup> made(new NodletGroup(root.get()));
    made->init(&context, &dsp);
    const int before = context.graph.locks;
    made->setChannels(2, 2, 0, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(context.graph.locks, before);
    ASSERT_NE(made->getInputPin(), nullptr);
    EXPECT_EQ(made->getInputPin()->getConnectors(Nodlet::Outputs).size(), 2u);
    // Once added, blocks may run it: the lock is taken again.
    NodletGroup* added = made.release();
    root->addNodlet(added);
    pins(*added, 1, 1);
    EXPECT_GT(context.graph.locks, before);
}

TEST_F(GroupProcessing, ModesReachSinksAndSubgroups)
{
    auto* through = add<Scaler>(*root, 1.0, 1, 1);
    auto* sink = add<Scaler>(*root, 1.0, 1, 0);
    NodletGroup* sub = makeGroup(root.get());
    auto* innerSink = add<Scaler>(*sub, 1.0, 1, 0);
    auto* innerThrough = add<Scaler>(*sub, 1.0, 1, 1);

    root->setProcessingMode(Nodlet::ModeMute, true);
    EXPECT_EQ(through->getProcessingMode(), Nodlet::ModeProcess);
    EXPECT_EQ(sink->getProcessingMode(), Nodlet::ModeMute);
    EXPECT_EQ(sub->getProcessingMode(), Nodlet::ModeMute);
    EXPECT_EQ(innerSink->getProcessingMode(), Nodlet::ModeMute);
    EXPECT_EQ(innerThrough->getProcessingMode(), Nodlet::ModeProcess);

    root->bypassSinks();
    EXPECT_EQ(innerSink->getProcessingMode(), Nodlet::ModeBypass);
    EXPECT_EQ(through->getProcessingMode(), Nodlet::ModeProcess);
    root->processSinks();
    EXPECT_EQ(sink->getProcessingMode(), Nodlet::ModeProcess);
    EXPECT_EQ(innerSink->getProcessingMode(), Nodlet::ModeProcess);
}

TEST_F(GroupProcessing, OfflineAndStepFlagsNeedEveryChild)
{
    EXPECT_TRUE(root->hasFlags(Nodlet::FlagOffline));
    EXPECT_TRUE(root->hasFlags(Nodlet::FlagStepByStep));
    NodletGroup* sub = makeGroup(root.get());
    auto* plain = add<Scaler>(*sub, 1.0, 1, 1);
    EXPECT_TRUE(root->hasFlags(Nodlet::FlagOffline));
    EXPECT_FALSE(root->hasFlags(Nodlet::FlagStepByStep));  // not a default flag
    plain->setFlagsValue((Nodlet::DefaultFlags | Nodlet::FlagStepByStep) & ~Nodlet::FlagOffline);
    EXPECT_FALSE(root->hasFlags(Nodlet::FlagOffline));
    EXPECT_TRUE(root->hasFlags(Nodlet::FlagStepByStep));
    EXPECT_FALSE(sub->hasFlags(Nodlet::FlagOffline));
}

TEST_F(GroupProcessing, GeometryFallsBackToTheDefaultRectangle)
{
    const NodletRect none{-1, -1, 0, 0};
    EXPECT_EQ(root->getGeometry(0), none);
    root->setGeometry(NodletRect{10, 20, 30, 40}, 0);
    root->setGeometry(NodletRect{1, 2, 3, 4}, 1);
    EXPECT_EQ(root->getGeometry(0), (NodletRect{10, 20, 30, 40}));
    EXPECT_EQ(root->getGeometry(1), none);
}

} // namespace
