/*
 * Checks four modules that shift, split or rewrite control changes by sending single messages
 * through a ModuleBench and comparing every byte and position that leaves. Messages of other kinds
 * go through as well, since a transposer or remapper must pass them unchanged and the filter must
 * send them to its second output. Positions count from the start of the bench, not of the block,
 * so a message for the second block of 64 samples is added at 64 or later.
 */
#include "modules/midi/remappers/CCValueModules.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik::cc_value_modules_test {

using Sent = std::vector<std::vector<int>>;

// One message through a transposer with the given parameters: what leaves
// (empty when dropped).
TEST(CCValueModules, TransposerShiftsControlChangesOnly)
{
    // The input holds status, data 1 and data 2 and is sent at position 3, so each expected row
    // starts with 3.
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> params;
        std::vector<int> in;
        Sent out;
    };
    using P = MIDIOffsetTransposer::Param;
    // Wrapping keeps a result within 0..127: 127 + 1 becomes 0 and 10 - 20 = -10 becomes 118. With
    // the matching switch off, the whole message is dropped instead of being clamped. Number and
    // value have separate switches.
    const std::vector<Case> cases = {
        {"number wraps", {{P::NumberOffset, 1}}, {0xB0, 127, 5}, {{3, 0xB0, 0, 5}}},
        {"number dropped", {{P::NumberOffset, 1}, {P::WrapNumber, 0}}, {0xB0, 127, 5}, {}},
        {"value wraps down", {{P::ValueOffset, -20}}, {0xB4, 7, 10}, {{3, 0xB4, 7, 118}}},
        {"value dropped", {{P::ValueOffset, -20}, {P::WrapValue, 0}}, {0xB4, 7, 10}, {}},
        {"both", {{P::NumberOffset, 3}, {P::ValueOffset, 5}}, {0xB1, 1, 2}, {{3, 0xB1, 4, 7}}},
        {"note passes", {{P::NumberOffset, 3}, {P::ValueOffset, 5}}, {0x90, 60, 100}, {{3, 0x90, 60, 100}}},
        {"bend passes", {{P::NumberOffset, 3}}, {0xE0, 0, 64}, {{3, 0xE0, 0, 64}}},
        {"clock passes", {{P::NumberOffset, 3}}, {0xF8, 0, 0}, {{3, 0xF8, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench and module for each case keep offsets and switches from leaking into the
        // next one.
        test::ModuleBench bench(48000, 64);
        bench.load(new MIDICCTransposer);
        for (auto [id, v] : c.params)
            bench.setParameter(id, v);
        bench.addMIDI(0, 3, uint8_t(c.in[0]), uint8_t(c.in[1]), uint8_t(c.in[2]));
        bench.runBlocks(1);
        EXPECT_EQ(test::sentOn(bench, 0), c.out);
    }
}

// A new transposer: four parameters, two named "Wrap Around", both on.
TEST(CCValueModules, TransposerDeclaresTwoWrapSwitches)
{
    MIDICCTransposer t;
    std::vector<Parameter*> own;
    t.getParameters(own);
    std::vector<std::string> names;
    for (Parameter* p : own)
        if (p->getId() >= 0)
            names.push_back(p->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"Offset for Number", "Wrap Around", "Offset for Value", "Wrap Around"}));
    // Both switches carry the same name, so they are told apart by id: 1 belongs to the number
    // offset and 3 to the value offset.
    for (int id : {1, 3}) {
        bool on = false;
        t.getParameter(id)->getValue(on);
        EXPECT_TRUE(on);
    }
    BasicMIDICCTransposer basic;
    EXPECT_EQ(basic.getNumInputs(SignalSample), 2u);
    EXPECT_EQ(basic.getNumInputs(SignalMIDI), 1u);
}

// Each control change takes its offsets from the samples at its own
// position; samples truncate toward zero; NaN shifts nothing.
TEST(CCValueModules, BasicTransposerReadsOffsetsAtTheEvent)
{
    test::ModuleBench bench(48000, 8);
    bench.load(new BasicMIDICCTransposer);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The event at 1 reads 5.99 and -5.99, which truncate to 5 and -5 and give 15 and 5; rounding
    // down would give 4 for the value. The zeros around each offset reveal a read from a
    // neighbouring sample. At 5 the NaN leaves number 10 alone while the value still rises by 2.
    bench.setInput(0, {0, 5.99, 0, -5.99, 0, nan, 0, 1});
    bench.setInput(1, {0, -5.99, 0, 5.99, 0, 2, 0, 1});
    bench.addMIDI(0, 1, 0xB0, 10, 10);
    bench.addMIDI(0, 3, 0xB0, 10, 10);
    bench.addMIDI(0, 5, 0xB0, 10, 10);
    bench.addMIDI(0, 6, 0x90, 10, 10);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0xB0, 15, 5}, {3, 0xB0, 5, 15}, {5, 0xB0, 10, 12}, {6, 0x90, 10, 10}}));
}

// Bounds are inclusive and may be given in either order; everything that
// is not a control change is rejected.
TEST(CCValueModules, ValueFilterRoutesByInclusiveBounds)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDICCValueFilter);
    bench.setParameter(MIDICCValueFilter::MinValue, 64);
    bench.setParameter(MIDICCValueFilter::MaxValue, 0);
    // The remainder by 60 keeps the four positions inside one block and in ascending order: 0, 4,
    // 5 and 7. The bounds 64 and 0 accept 0..64, so 64 passes and 65 is rejected.
    for (int v : {0, 64, 65, 127})
        bench.addMIDI(0, uint64_t(v % 60), 0xB2, 7, uint8_t(v));
    // Its data 2 of 10 lies within the bounds, so it is rejected for its kind and not for its
    // value.
    bench.addMIDI(0, 10, 0x90, 60, 10);
    bench.addMIDI(0, 11, 0xF8, 0, 0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{0, 0xB2, 7, 0}, {4, 0xB2, 7, 64}}));
    EXPECT_EQ(test::sentOn(bench, 1), (Sent{{5, 0xB2, 7, 65}, {7, 0xB2, 7, 127}, {10, 0x90, 60, 10}, {11, 0xF8, 0, 0}}));
    MIDICCValueFilter fresh;
    EXPECT_EQ(fresh.getParameter(0)->getName(), "Min Value");
    EXPECT_EQ(fresh.getParameter(1)->getName(), "Max Value");
}

// New: changes nothing. Value 127 -> 0 remaps controller values only; a
// value byte above 127 indexes its low seven bits.
TEST(CCValueModules, ValueRemapperRewritesValues)
{
    test::ModuleBench bench(48000, 64);
    auto& remapper = bench.load(new MIDICCValueRemapper);
    bench.addMIDI(0, 0, 0xB0, 7, 127);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{0, 0xB0, 7, 127}}));
    bench.clearOutputs();
    // The parameter id is the incoming value and the setting is the outgoing one.
    bench.setParameter(127, 0);
    bench.setParameter(3, 100);
    bench.addMIDI(0, 64 + 1, 0xB0, 7, 127);
    bench.addMIDI(0, 64 + 2, 0xC0, 127, 0);
    // 0x83 is 131, and its low seven bits are 3, so entry 3 turns it into 100.
    bench.addMIDI(0, 64 + 3, 0xB5, 1, 0x83);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{65, 0xB0, 7, 0}, {66, 0xC0, 127, 0}, {67, 0xB5, 1, 100}}));
    Parameter* p = remapper.getParameter(5);
    // Numbers are padded with spaces to three places, in the parameter name and in the choices
    // alike.
    EXPECT_EQ(p->getName(), "Value   5");
    EXPECT_EQ(p->getChoices().size(), 128u);
    EXPECT_EQ(p->getChoices()[5], "  5");
    std::string key;
    EXPECT_TRUE(p->getProperty("cachedChoiceName", key));
    EXPECT_EQ(key, "0127");
}

} // namespace tarvik::cc_value_modules_test
