/*
 * Checks rules that the math and logic modules share: the catalogue can create them, a chosen
 * operator becomes the requested name, and the one-input discrete forms keep events in order. The
 * first test reads the catalogue directly; the other two load a module into a fresh ModuleBench
 * for each case, set parameters, and read back pushed events or discrete output. requestedName
 * reduces the pushed events to the last name asked for.
 */
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/math/logic/BinaryLogicOperator.h"
#include "modules/math/BinaryOperator.h"
#include "modules/math/Clip.h"
#include "modules/math/logic/LogicCondition.h"
#include "modules/math/logic/LogicGate.h"
#include "modules/math/MathPaths.h"
#include "modules/math/UnaryOperator.h"
#include "modules/math/UnitConverter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace tarvik {
namespace {

using test::ModuleBench;
using test::requestedName;

// Every catalogue row of the math and logic classes is creatable and makes a
// module of its row's type id: 16 rows in the 64-bit build, 9 without the
// discrete forms.
TEST(MathFamily, EveryRowIsCreatable)
{
    const std::set<std::string> classes = {"BinaryOperator", "BinaryLogicOperator", "LogicGate",
                                           "Clip",           "WaveFolder",          "Constant",
                                           "Counter",        "UnaryOperator",       "UnitConverter"};
    test::LogCapture quiet;
    size_t rows = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!classes.count(row.className))
            continue;
        SCOPED_TRACE(row.typeId);
        // Counting the matches catches a row that disappears or a class name in the set that
        // matches nothing; the loop alone would pass with nothing to check.
        ++rows;
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(row), nullptr);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), row.typeId);
    }
#ifdef NODLET_DISCRETE
    EXPECT_EQ(rows, 16u);
#else
    EXPECT_EQ(rows, 9u);
#endif
}

// Choosing an operator renames the module to its label; applying all
// parameters (initialisation, a reloaded patch) renames nothing.
TEST(MathFamily, OnlyChoosingAnOperatorRenames)
{
    const struct {
        std::function<Nodlet*()> make;
        int choice;
        const char* name;
    } cases[] = {
        {[] { return new BinaryOperator; }, BinaryOperator::Power, "Pow"},
        {[] { return new BinaryOperator; }, BinaryOperator::Divide, "/"},
        {[] { return new BinaryLogicOperator; }, LogicCondition::GreaterOrEqual, ">="},
        {[] { return new LogicGate; }, LogicCondition::Nand, "NAND"},
        {[] { return new LogicGate; }, LogicCondition::Equal, "=="},
        {[] { return new UnaryOperator; }, UnaryOperator::Sqrt, "Sqrt"},
        {[] { return new UnitConverter; }, UnitConverter::Midi14ToBipolar, "MIDI 14bit to normalized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBench bench;
        Nodlet& module = bench.load(c.make());
        EXPECT_EQ(requestedName(bench), "");
        bench.setParameter(0, c.choice);
        EXPECT_EQ(requestedName(bench), c.name);
        // The number of events is compared, not the name: a repeated rename to the same label
        // would leave requestedName unchanged and go unnoticed.
        const size_t before = bench.pushedEvents().size();
        module.parameterChanged(Nodlet::AllParameters, nullptr);
        EXPECT_EQ(bench.pushedEvents().size(), before);
    }
}

#ifdef NODLET_DISCRETE
// The one-input discrete forms keep the order and offsets of the events;
// events that are not values pass unchanged, except through the clip, which
// drops them.
TEST(MathFamily, DiscreteMapsKeepOrderAndOtherKinds)
{
    const struct {
        std::function<Nodlet*()> make;
        int choice;
        // At 48 kHz, 0.5 ms is 0.5 * 48 = 24 samples; the clip passes 0.5 as it is.
        double mapped;  // of 0.5
        bool keepsOthers;
    } cases[] = {
        {[] { return new UnaryOperator(1); }, UnaryOperator::Inversion, -0.5, true},
        {[] { return new UnitConverter(1); }, UnitConverter::MsToSamples, 24, true},
        {[] { return new Clip(1); }, 0, 0.5, false},
    };
    for (const auto& c : cases) {
        ModuleBench bench(48000, 64);
        Nodlet& module = bench.load(c.make());
        SCOPED_TRACE(module.getTypeId());
        if (module.getParameter(0)->getName() == "Operator")
            bench.setParameter(0, c.choice);
        // The event of kind 3 shares offset 5 with a value and is added first, so its place in the
        // output shows whether order holds at equal offsets. Offset 70 falls in the second block
        // of 64, at 64 + 6, which is why two blocks run.
        bench.addDiscrete(0, 5, 2.0, 3);
        bench.addDiscrete(0, 5, 0.5);
        bench.addDiscrete(0, 70, 0.5);
        bench.runBlocks(2);
        const std::vector<DiscreteEvent>& out = bench.discreteOutput(0);
        // Stops the test on a wrong count, because the lines below index the output directly.
        ASSERT_EQ(out.size(), c.keepsOthers ? 3u : 2u);
        size_t at = 0;
        if (c.keepsOthers) {
            EXPECT_EQ(out[0].kind, 3);
            EXPECT_EQ(out[0].value, 2.0);
            at = 1;
        }
        EXPECT_EQ(out[at].offset, 5u);
        EXPECT_EQ(out[at].value, c.mapped);
        // Offsets count from the start of the run, so the second value is expected at 70 and not
        // at 6 within its block.
        EXPECT_EQ(out[at + 1].offset, 70u);
        EXPECT_EQ(out[at + 1].value, c.mapped);
    }
}
#endif

} // namespace
} // namespace tarvik
