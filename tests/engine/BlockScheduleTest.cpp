#include "engine/BlockSchedule.h"

#include "model/context/DSPInfo.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;

// Two copies of one patch: one pulled from its ends as the reference, one
// run by a compiled schedule. Every module keeps a running state, so a
// module run twice, out of order or with the wrong cycle delay shows.
class Twin {
public:
    Twin() : dsp(44100, 16, 512, 2, 0, 0), context(&dsp) {}

    // A module with `inputs` sample inputs and one output:
    // out = sum of inputs * 0.5 + its sample count * 0.001.
    int add(uint32_t inputs, uint32_t midiIn = 0, uint32_t midiOut = 0)
    {
        for (auto* side : {&pulled, &scheduled}) {
            auto m = std::make_unique<TestModule>();
            m->pins(SignalSample, inputs, 1).pins(SignalMIDI, midiIn, midiOut);
            auto count = std::make_shared<double>(0);
            m->onProcess = [count](TestModule& self) {
                const uint32_t n = self.dspInfo->bufferSize;
                for (uint32_t k = 0; k < n; ++k) {
                    Sample x = 0;
                    for (Sample* in : self.sampleInPtr)
                        x += in[k];
                    self.sampleOut[0][k] = x * Sample(0.5) + (*count)++ * Sample(0.001);
                }
                if (self.getNumOutputs(SignalMIDI) > 0)
                    self.getMIDIOutputEvents(0).push_back(MIDIEvent{});
                if (self.getNumInputs(SignalMIDI) > 0)
                    self.sampleOut[0][0] += static_cast<Sample>(self.getMIDIInputEvents(0).size());
            };
            m->init(&context, &dsp);
            side->push_back(std::move(m));
        }
        return static_cast<int>(pulled.size()) - 1;
    }
    void connect(int producer, int out, int listener, int in)
    {
        test::connectSample(*pulled[producer], out, *pulled[listener], in);
        test::connectSample(*scheduled[producer], out, *scheduled[listener], in);
    }
    void each(int i, const std::function<void(Nodlet&)>& f)
    {
        f(*pulled[i]);
        f(*scheduled[i]);
    }
    void build(std::vector<int> ends)
    {
        ends_ = std::move(ends);
        std::vector<Nodlet*> all;
        for (auto& m : scheduled)
            all.push_back(m.get());
        schedule.build(all);
    }
    // One block both ways; every module's first output must agree.
    void block(uint64_t stamp)
    {
        for (int e : ends_)
            pulled[e]->evaluateForStamp(stamp);
        schedule.run(stamp);
        for (size_t i = 0; i < pulled.size(); ++i)
            for (uint32_t k = 0; k < dsp.bufferSize; ++k)
                ASSERT_EQ(pulled[i]->getSampleOutputBuffer(0)[k], scheduled[i]->getSampleOutputBuffer(0)[k])
                    << "module " << i << " sample " << k << " stamp " << stamp;
    }

    test::LogCapture quiet;
    DSPInfo dsp;
    test::FakeNodletContext context;
    std::vector<std::unique_ptr<TestModule>> pulled, scheduled;
    BlockSchedule schedule;

private:
    std::vector<int> ends_;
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
    t.build({end, midiSink, unused});
    EXPECT_EQ(t.schedule.order().size(), 10u);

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

} // namespace
} // namespace tarvik
