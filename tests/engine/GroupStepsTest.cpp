#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"

#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/module/NodletStepClaim.h"
#include "support/GroupTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// One step: out = (sum of the inputs) / 2 + its step count / 1000 + the MIDI
// events it got; every third step it sends one event. It notes whether a
// module it shares the group with was being evaluated meanwhile (a pull
// nested in another module's step).
class Stepper : public Nodlet {
public:
    Stepper(uint32_t inputs, bool midiIn, bool midiOut, const std::vector<Nodlet*>& peers)
        : peers_(peers)
    {
        declare("com.tarvik.test.Stepper", "Stepper");
        setChannels(SignalSample, inputs, 1);
        setChannels(SignalMIDI, midiIn ? 1 : 0, midiOut ? 1 : 0);
    }
    void process() override {}
    void processSample() override
    {
        for (Nodlet* peer : peers_)
            nested += peer != this && nodletRunBusy(*peer);
        Sample x = 0;
        for (Sample in : samplePorts().extra().inStep)
            x += in;
        Sample events = 0;
        if (!midiPorts().inputs().empty()) {
            events = Sample(midiPorts().in(0).size());
            midiPorts().in(0).clear();
        }
        samplePorts().extra().outStep[0] = x * Sample(0.5) + Sample(count) * Sample(0.001) + events;
        if (!midiPorts().outputs().empty()) {
            midiPorts().out(0).clear();
            if (count % 3 == 0)
                midiPorts().out(0).push_back(MIDIEvent{0x90, uint8_t(count % 128), 100, 0, 0});
        }
        ++count;
    }
    int nested = 0;
    uint64_t count = 0;

private:
    const std::vector<Nodlet*>& peers_;
};

void runSteps(bool threaded)
{
    SCOPED_TRACE(threaded ? "a worker-owned member" : "one thread");
    test::LogCapture quiet;
    DSPInfo dsp(44100, 16, 512, 2, 0, 0);
    test::GroupContext context(&dsp);
    struct Side {
        std::unique_ptr<NodletGroup> group;
        std::vector<Nodlet*> peers;
        std::vector<Stepper*> steppers;
    };
    Side sides[2];
    for (Side& side : sides) {
        side.group = std::make_unique<NodletGroup>(nullptr);
        side.group->init(&context, &dsp);
        side.group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        auto add = [&](uint32_t inputs, bool midiIn, bool midiOut) {
            auto* m = new Stepper(inputs, midiIn, midiOut, side.peers);
            m->init(&context, &dsp);
            side.group->addNodlet(m);
            side.peers.push_back(m);
            side.steppers.push_back(m);
            return m->getUID();
        };
        const std::string g = side.group->getUID();
        const std::string a = add(1, false, false), b = add(1, false, false), c = add(2, true, false),
                          d = add(0, false, false), notes = add(0, false, true);
        for (const Link& l : {Link{g, 0, a, 0}, Link{a, 0, b, 0}, Link{b, 0, c, 0}, Link{c, 0, b, 0},
                              Link{a, 0, c, 1}, Link{d, 0, c, 1}, Link{notes, 1, c, 2}, Link{c, 0, g, 0}})
            ASSERT_TRUE(side.group->linkNodlets(l, true));
        if (threaded)
            NodletRunState::of(*side.steppers[1]).setThreaded(true);
    }
    publishGroupWalks(*sides[0].group);

    for (Side& side : sides)
        side.group->beginSampleRun();
    for (uint64_t step = 0; step < 24; ++step) {
        Sample out[2];
        for (int s = 0; s < 2; ++s) {
            sides[s].group->getStepInputs()[0] = Sample(step + 1) * Sample(0.25);
            sides[s].group->setCurrentStamp(step);
            sides[s].group->processSample();
            out[s] = sides[s].group->getStepOutputs()[0];
        }
        ASSERT_EQ(out[0], out[1]) << "step " << step;
    }
    for (Side& side : sides)
        side.group->endSampleRun();
    for (size_t i = 0; i < sides[0].steppers.size(); ++i) {
        EXPECT_EQ(sides[0].steppers[i]->count, 24u) << "module " << i;
        EXPECT_EQ(sides[1].steppers[i]->count, 24u) << "module " << i;
        EXPECT_EQ(sides[0].steppers[i]->nested, 0) << "module " << i;
    }
    int pulledNested = 0;
    for (Stepper* m : sides[1].steppers)
        pulledNested += m->nested;
    EXPECT_GT(pulledNested, 0);   // the pull evaluates producers inside their readers' steps
}

// A group with a feedback cycle, a sum of two cables and a MIDI cable, run
// one step at a time twice: with its compiled walk, whose output pin runs the
// members in the walk's order first, and pulled from its output pin. Each
// step gives the same value on both, every member runs once a step (the
// cycle reads the previous step), and with the walk no member's step is
// pulled from inside another's. Alike when a member of the cycle is
// worker-owned: a step run stays on the thread that runs the group.
TEST(GroupSteps, AGroupsStepsRunInItsCompiledOrderAsThePullRunsThem)
{
    for (bool threaded : {false, true})
        runSteps(threaded);
}

} // namespace
} // namespace tarvik
