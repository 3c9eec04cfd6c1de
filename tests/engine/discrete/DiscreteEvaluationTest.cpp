/*
 * Evaluates one sink and checks how discrete events from two producers reach its inputs. The
 * producers publish fixed lists from process, cables carry them to the sink, and evaluateForStamp
 * on the sink pulls the producers, merges the events per input and builds the groups. The test
 * does not run the producers itself, so a broken pull would show as missing events.
 */
#include "model/context/DSPInfo.h"
#include "model/module/Link.h"
#include "model/module/Nodlet.h"
#include "support/LogCapture.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarvik {
namespace {

// Emits the events it is given each block on one discrete output; with
// discrete inputs, process merges them into groups.
class Events : public Nodlet {
public:
    Events(uint32_t inputs, uint32_t outputs)
    {
        declare("com.tarvik.Events", "Events");
        setChannels(SignalDiscrete, inputs, outputs);
    }
    void process() override
    {
        for (uint32_t o = 0; o < getNumOutputs(SignalDiscrete); ++o)
            discretePorts().out(o) = emit;
        if (getNumInputs(SignalDiscrete) > 0)
            collectDiscreteInputs();
    }
    std::vector<DiscreteEvent> emit;
};

DiscreteEvent at(uint32_t offset, double value)
{
    DiscreteEvent e;
    e.offset = offset;
    e.value = value;
    return e;
}

TEST(DiscreteEvaluation, CablesMergeByOffsetAndGroupPerInstant)
{
    std::optional<test::LogCapture> quiet(std::in_place);
    // The log capture spans just this constructor; the reset ends it before the modules are built.
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    quiet.reset();
    auto first = std::make_unique<Events>(0, 1);
    auto second = std::make_unique<Events>(0, 1);
    auto sink = std::make_unique<Events>(2, 0);
    for (Nodlet* n : {static_cast<Nodlet*>(first.get()), static_cast<Nodlet*>(second.get()),
                      static_cast<Nodlet*>(sink.get())})
        n->init(nullptr, &dsp);
    auto connect = [&](Nodlet& producer, Nodlet& listener, int in) {
        listener.addInputConnection(&producer, Link{producer.getUID(), 0, listener.getUID(), in});
        listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
    };
    // The order of these calls matters: swapping the first two would swap values 1 and 3 at offset
    // 10. The second producer feeds both inputs from one output.
    connect(*first, *sink, 0);
    connect(*second, *sink, 0);
    connect(*second, *sink, 1);
    first->emit = {at(10, 1)};
    second->emit = {at(2, 2), at(10, 3)};

    sink->evaluateForStamp(64);
    const auto& in0 = sink->getDiscreteInputEvents(0);
    ASSERT_EQ(in0.size(), 3u);
    EXPECT_EQ(in0[0].value, 2);
    EXPECT_EQ(in0[1].value, 1);   // offset 10: the cable made first
    EXPECT_EQ(in0[2].value, 3);

    // Offset 2: input 0 event 0 and input 1 event 0; offset 10: input 0's
    // two events fall into two groups, input 1's into the first.
    const auto& groups = sink->getDiscreteEventGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].offset, 2u);
    EXPECT_EQ(groups[0].slots[0], 0);
    EXPECT_EQ(groups[0].slots[1], 0);
    EXPECT_EQ(groups[1].offset, 10u);
    EXPECT_EQ(groups[1].slots[0], 1);
    EXPECT_EQ(groups[1].slots[1], 1);
    // A slot is an index into that input's merged list. Input 1 used its last event in the group
    // before, so -1 marks it as having none here.
    EXPECT_EQ(groups[2].offset, 10u);
    EXPECT_EQ(groups[2].slots[0], 2);
    EXPECT_EQ(groups[2].slots[1], -1);
}

} // namespace
} // namespace tarvik
