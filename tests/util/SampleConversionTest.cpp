/*
 * Checks copying and cubic interpolation of samples, with double and float as output types. The
 * routines treat source index 0 as the sample before the first, so a copy's output k comes from
 * source[k + 1]; interpolation also needs that earlier neighbour and two later ones. Outputs are
 * often prefilled with 7, which shows where writing stopped.
 */
#include "util/SampleConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

template <typename Out>
class SampleConversion : public ::testing::Test {};
using SampleTypes = ::testing::Types<double, float>;
TYPED_TEST_SUITE(SampleConversion, SampleTypes);

TYPED_TEST(SampleConversion, Int16CopyWorksInGroupsOfFour)
{
    using Out = TypeParam;
    // The leading 99 must not turn up in the output: it sits at the index that the copy skips.
    const int16_t source[] = {99, -32768, 32767, 16384, 0, -1, 5, 6, 7, 8};
    const struct {
        int32_t count;
        int written;
    } cases[] = {{6, 4}, {3, 0}, {0, 0}, {-4, 0}, {8, 8}};
    // Counts are cut down to whole groups of four: 6 writes 4 samples, 3 writes none, and a
    // negative count counts as empty. With 8 the ninth element still has to be 7.
    for (const auto& c : cases) {
        std::vector<Out> out(9, Out(7));
        PInt16ToDouble<Out>(source, out.data(), c.count, 1);
        for (int k = 0; k < 9; ++k) {
            // Dividing by 32768, a power of two, is exact in both output types, so the results can
            // be compared for equality.
            const Out expected = k < c.written ? Out(source[k + 1]) / Out(32768) : Out(7);
            EXPECT_EQ(out[k], expected) << "count " << c.count << " index " << k;
        }
    }
    std::vector<Out> out(4);
    PInt16ToDouble<Out>(source, out.data(), 4, 1);
    EXPECT_EQ(out[0], Out(-1.0));
    EXPECT_EQ(out[1], Out(0.999969482421875));
}

TYPED_TEST(SampleConversion, FloatCopy)
{
    using Out = TypeParam;
    const float source[] = {0.f, 0.1f, -0.25f, 3.5f};
    std::vector<Out> out(4, Out(7));
    PFloatToDouble<Out>(source, out.data(), 0, 1);
    PFloatToDouble<Out>(source, out.data(), -2, 1);
    EXPECT_EQ(out, std::vector<Out>(4, Out(7)));
    PFloatToDouble<Out>(source, out.data(), 3, 1);
    // The expected values start from float literals: 0.1f widened to double is not the double 0.1.
    EXPECT_EQ(out, (std::vector<Out>{Out(0.1f), Out(-0.25f), Out(3.5f), Out(7)}));
}

// Catmull-Rom through p, q, r, s at t, in long double for reference.
long double spline(long double p, long double q, long double r, long double s, long double t)
{
    // At t = 0 this gives q and at t = 1 it gives r, so neighbouring segments meet at the samples.
    // For 0, 1, 2, 3 at t = 0.5 the higher terms cancel and 1 + 0.25 * 2 = 1.5 is left.
    return q + 0.5L * t * ((r - p) + t * ((2 * p - 5 * q + 4 * r - s) + t * (3 * (q - r) + s - p)));
}

TYPED_TEST(SampleConversion, InterpolationAtWholePositionsGivesTheSamples)
{
    using Out = TypeParam;
    const float fsource[] = {0.f, 0.3f, -0.7f, 0.2f, 0.9f, -0.1f, 0.f, 0.f};
    const int16_t isource[] = {0, 1000, -20000, 32767, -32768, 123, 0, 0};
    std::vector<Out> fout(5, Out(7)), iout(5, Out(7));
    // Positions run 1, 2, 3, 4 with no fraction. The last one has neighbours up to index 6, which
    // the trailing zeros provide.
    PCubicInterpolateFloat<Out>(fsource, fout.data(), 4, 1.0, 1.0f);
    PCubicInterpolateInt16<Out>(isource, iout.data(), 4, 1.0, 1.0f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fout[k], Out(fsource[k + 1]));
        EXPECT_EQ(iout[k], Out(isource[k + 1]) / Out(32768));
    }
    EXPECT_EQ(fout[4], Out(7));
    EXPECT_EQ(iout[4], Out(7));
    PCubicInterpolateFloat<Out>(fsource, fout.data(), 0, 1.0, 1.0f);
    PCubicInterpolateInt16<Out>(isource, iout.data(), -1, 1.0, 1.0f);
    // Zero and negative counts write nothing, so the earlier results are still there.
    EXPECT_EQ(fout[0], Out(fsource[1]));
    EXPECT_EQ(iout[0], Out(isource[1]) / Out(32768));
}

TYPED_TEST(SampleConversion, InterpolationReproducesRampsAndConstants)
{
    using Out = TypeParam;
    std::vector<float> framp(16);
    std::vector<int16_t> iramp(16), constant(16, 16384);
    for (int i = 0; i < 16; ++i) {
        framp[i] = float(i);
        iramp[i] = int16_t(i * 1000);
    }
    std::vector<Out> fout(20), iout(20), cout(20);
    // Twenty steps of 0.5 from 1.0 end at 10.5, whose last neighbour is index 12 of 16. Start and
    // step are exact in binary, which allows comparing for equality below.
    PCubicInterpolateFloat<Out>(framp.data(), fout.data(), 20, 1.0, 0.5f);
    PCubicInterpolateInt16<Out>(iramp.data(), iout.data(), 20, 1.0, 0.5f);
    PCubicInterpolateInt16<Out>(constant.data(), cout.data(), 20, 1.25, 0.5f);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(fout[k], Out(1.0 + 0.5 * k)) << k;
        EXPECT_EQ(iout[k], Out((1.0 + 0.5 * k) * 1000 / 32768)) << k;
        EXPECT_EQ(cout[k], Out(0.5)) << k;
    }
}

TYPED_TEST(SampleConversion, InterpolationFollowsTheSpline)
{
    using Out = TypeParam;
    // Six positions from 1.3 in steps of 0.37 end near 3.15, so the whole part runs from 1 to 3
    // and the neighbours span exactly indices 0 to 5. A further output or a larger rate could read
    // past the arrays.
    const float fsource[] = {0.25f, -0.5f, 0.75f, 0.125f, -1.f, 0.5f};
    const int16_t isource[] = {3000, -12000, 25000, 4000, -32000, 16000};
    const double start = 1.3;
    const float rate = 0.37f;
    std::vector<Out> fout(6), iout(6);
    PCubicInterpolateFloat<Out>(fsource, fout.data(), 6, start, rate);
    PCubicInterpolateInt16<Out>(isource, iout.data(), 6, start, rate);
    const double tolerance = sizeof(Out) == 8 ? 1e-6 : 1e-5;
    double a = start;
    // The rate is widened from float before it is added, so the reference positions carry the
    // float's rounding of 0.37.
    for (int k = 0; k < 6; ++k, a += double(rate)) {
        const int i = int(a);
        const long double t = a - i;
        EXPECT_NEAR(fout[k], double(spline(fsource[i - 1], fsource[i], fsource[i + 1], fsource[i + 2], t)),
                    tolerance) << k;
        // The spline is linear in its samples, so scaling by 32768 after it matches scaling the
        // samples first.
        EXPECT_NEAR(iout[k], double(spline(isource[i - 1], isource[i], isource[i + 1], isource[i + 2], t) / 32768),
                    tolerance) << k;
    }
}

} // namespace
} // namespace tarvik
