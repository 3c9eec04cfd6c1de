#include "modules/midi/core/MIDIDiscreteTwin.h"

#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarvik {
namespace {

#ifdef NODLET_DISCRETE
// A creator twin reduced to the walk: two held values and a trigger; every
// ready time step sends a control change (first value, second value), or
// a program change of the first value when the trigger fires.
class TwinWalkProbe : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.TwinWalkProbe"},
                                                  {1, "com.tarvik.discrete.TwinWalkProbe"}};
    explicit TwinWalkProbe(int discrete) : MIDIDiscreteTwin(discrete)
    {
        declareTwin(kTypeIds, "Twin Walk Probe", 3, 0);
        pins(SignalMIDI, 0, 1);
    }
    void process() override
    {
        forEachTimeStep(2, true, [this](uint32_t offset, const double* v, int fire) {
            MIDIEvent e;
            e.status = fire == 1 ? 0xC0 : 0xB0;
            e.data1 = uint8_t(v[0]);
            e.data2 = fire == 1 ? 0 : uint8_t(v[1]);
            e.offset = int32_t(offset);
            midiOutput(0).push_back(e);
        });
    }
};

using TwinSent = test::SentMessages;

TEST(MIDIDiscreteTwin, FormChoosesIdAndPins)
{
    TwinWalkProbe ordinary(0);
    TwinWalkProbe twin(1);
    EXPECT_EQ(ordinary.getTypeId(), std::string("com.tarvik.TwinWalkProbe"));
    EXPECT_EQ(twin.getTypeId(), std::string("com.tarvik.discrete.TwinWalkProbe"));
    EXPECT_FALSE(ordinary.isDiscrete());
    EXPECT_TRUE(twin.isDiscrete());
}

// Time steps: two events of one input at one offset are two steps, events
// of several inputs at one offset one step; nothing is sent before every
// value input has held an event, and a later trigger alone fires with the
// held values.
TEST(MIDIDiscreteTwin, TimeStepsAndHeldEvents)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new TwinWalkProbe(1));
    bench.addDiscrete(2, 2, 1);  // trigger before any value: nothing
    bench.addDiscrete(0, 5, 10);  // second input still empty: nothing
    bench.addDiscrete(1, 8, 20);
    bench.addDiscrete(0, 9, 30);
    bench.addDiscrete(0, 9, 31);
    bench.addDiscrete(0, 12, 40);
    bench.addDiscrete(1, 12, 41);
    bench.addDiscrete(2, 12, 0.9);  // truncates to 0: no trigger
    bench.addDiscrete(2, 100, 1.9);  // next block, no value event: held values
    bench.runBlocks(2);
    EXPECT_EQ(test::sentMessages(bench), (TwinSent{{8, 0xB0, 10, 20},
                                         {9, 0xB0, 30, 20},
                                         {9, 0xB0, 31, 20},
                                         {12, 0xB0, 40, 41},
                                         {100, 0xC0, 40, 0}}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// Held events survive stop and start but not a change of the DSP settings.
TEST(MIDIDiscreteTwin, SettingsChangeEmptiesHeldEvents)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new TwinWalkProbe(1));
    bench.addDiscrete(0, 1, 3);
    bench.addDiscrete(1, 1, 4);
    bench.runBlocks(1);
    ASSERT_EQ(test::sentMessages(bench).size(), 1u);
    bench.module().stop();
    bench.module().start();
    bench.clearOutputs();
    bench.addDiscrete(2, 70, 1);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentMessages(bench), (TwinSent{{70, 0xC0, 3, 0}}));
    bench.changeSettings(44100, 32);
    bench.clearOutputs();
    bench.addDiscrete(2, bench.position() + 3, 1);
    bench.addDiscrete(0, bench.position() + 5, 7);
    bench.runBlocks(1);
    EXPECT_TRUE(test::sentMessages(bench).empty());
}
#endif

} // namespace
} // namespace tarvik
