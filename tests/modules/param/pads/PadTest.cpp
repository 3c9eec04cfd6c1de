/*
 * Checks the value bank VariablesMulti and the XY pad through a ModuleBench, by setting parameters
 * and reading the outputs of the blocks that follow. The bank exists in two forms: plain, with one
 * output per parameter, and indexed, where an input picks the parameter to put out. For XY the
 * order of parameter changes matters, because its Y output depends on which change came last and
 * not only on the current values.
 */
#include "modules/param/pads/VariablesMulti.h"
#include "modules/param/pads/XY.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace pad_test {

using test::ModuleBench;

TEST(VariablesMulti, NamesAndRanges)
{
    VariablesMulti plain(8, false);
    EXPECT_EQ(plain.getTypeId(), "com.tarvik.VariablesMulti_8");
    EXPECT_EQ(plain.getNumOutputs(SignalSample), 8u);
    // The number is padded to three places, which keeps names aligned: "  0" here and " 95" in the
    // larger bank below.
    EXPECT_EQ(plain.getParameter(0)->getName(), "Value   0");
    EXPECT_EQ(plain.getParameter(7)->getName(), "Value   7");
    EXPECT_EQ(plain.getParameter(8), nullptr);
    EXPECT_EQ(plain.getParameter(0)->getUserMin(), 0);
    EXPECT_EQ(plain.getParameter(0)->getUserMax(), 1);
    // The user range of 0 to 1 is only the starting range; the hard limit is the largest float.
    EXPECT_EQ(plain.getParameter(0)->getMax(), 3.4028234663852886e38);

    ModuleBench bench(48000, 8);
    VariablesMulti& indexed = bench.load(new VariablesMulti(96, true));
    EXPECT_EQ(indexed.getTypeId(), "com.tarvik.VariablesMulti2_96");
    EXPECT_EQ(indexed.getConnectors(Nodlet::Inputs).at(0).name, "Index of value to use [0,95]");
    EXPECT_EQ(indexed.getParameter(95)->getName(), "Value  95");
}

TEST(VariablesMulti, IndexedSelectsByTruncation)
{
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "steps" : "blocks");
        ModuleBench bench(48000, 8);
        bench.load(new VariablesMulti(8, true));
        bench.setParameter(0, 0.1);
        bench.setParameter(2, 0.3);
        bench.setParameter(7, 0.9);
        // The index is cut toward zero: 2.7 picks 2, 7.9 picks 7 and -0.4 still picks 0, where
        // rounding down would give -1. Whatever lies outside 0 to 7 after that gives 0, as do NaN
        // and 1e12.
        bench.setInput(0, {2.7, -0.4, -1, 8, 7, static_cast<Sample>(std::nan("")), static_cast<Sample>(1e12), 7.9});
        if (steps)
            bench.runSamples(8);
        else
            bench.runBlocks(1);
        // The literals are cast to Sample so that they compare equal to outputs of that type even
        // where it is narrower than double.
        EXPECT_EQ(bench.output(0), (std::vector<Sample>{static_cast<Sample>(0.3), static_cast<Sample>(0.1), 0, 0,
                                                        static_cast<Sample>(0.9), 0, 0, static_cast<Sample>(0.9)}));
    }
}

TEST(VariablesMulti, PlainOutputsFollowTheirParameters)
{
    ModuleBench bench(48000, 8);
    bench.load(new VariablesMulti(16, false));
    bench.setParameter(3, 0.25);
    bench.setParameter(15, 0.75);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(3), std::vector<Sample>(8, 0.25));
    EXPECT_EQ(bench.output(15), std::vector<Sample>(8, 0.75));
    // A parameter that was not set stays at 0, so neighbours do not leak into each other's
    // outputs.
    EXPECT_EQ(bench.output(0), std::vector<Sample>(8, 0.0));
}

// "Origin at bottom left" turns output 1 over when it is switched and on a
// report of all parameters (a reopened patch); a change of "Y" alone is put
// out as it is.
TEST(XY, OriginAtBottomTurnsTheYOutputOver)
{
    ModuleBench bench(48000, 8);
    XY& xy = bench.load(new XY);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(XY::XOut).back(), 0.5);
    EXPECT_EQ(bench.output(XY::YOut).back(), 0.5);

    struct Step {
        const char* what;
        int id;
        double value;
        double y;
    };
    // The steps build on each other and must stay in this order. Switching to the bottom puts out
    // 1 - 0.3 = 0.7; the next change of Y goes out unturned as 0.4; switching back puts out the
    // parameter, again 0.4.
    const Step steps[] = {
        {"Y with the origin at the top", XY::Y, 0.3, 0.3},
        {"origin turned to the bottom", XY::OriginAtBottom, 1, 0.7},
        {"Y alone", XY::Y, 0.4, 0.4},
        {"origin back to the top", XY::OriginAtBottom, 0, 0.4},
        {"X leaves Y", XY::X, 0.2, 0.4},
    };
    for (const Step& s : steps) {
        bench.setParameter(s.id, s.value);
        bench.runBlocks(1);
        EXPECT_NEAR(bench.output(XY::YOut).back(), s.y, 1e-6) << s.what;
    }
    EXPECT_NEAR(xy.parameterY(), 0.4, 1e-9) << "the parameter itself is never turned";
    EXPECT_NEAR(bench.output(XY::XOut).back(), 0.2, 1e-6);

    bench.setParameter(XY::Y, 0.3);
    bench.setParameter(XY::OriginAtBottom, 1);
    bench.setParameter(XY::Y, 0.3);
    // With Y at 0.3 and the origin at the bottom, a report of all parameters must turn the value
    // over to 0.7, whereas a change of Y alone would have given 0.3.
    xy.parameterChanged(Nodlet::AllParameters, nullptr);
    bench.runSamples(1);
    EXPECT_NEAR(bench.output(XY::YOut).back(), 0.7, 1e-6) << "report of all parameters";
    EXPECT_NEAR(bench.output(XY::XOut).back(), 0.2, 1e-6);
    EXPECT_FALSE(xy.hasFlags(Nodlet::FlagPresets));
    EXPECT_TRUE(xy.hasFlags(Nodlet::FlagStepByStep));
}

} // namespace pad_test
} // namespace tarvik
