#include "modules/generators/TimeDomainConvolver.h"

#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace time_domain_convolver_test {

using test::ModuleBench;

// y = the direct linear convolution of x[from, from + h) and k[from, from + h),
// 2h samples, the last one 0.
std::vector<double> convolve(const std::vector<Sample>& x, const std::vector<Sample>& k, size_t from, size_t h)
{
    std::vector<double> y(2 * h, 0.0);
    for (size_t n = 0; n < 2 * h; ++n)
        for (size_t i = 0; i < h; ++i)
            if (n >= i && n - i < h)
                y[n] += double(x[from + i]) * double(k[from + n - i]);
    return y;
}

// Each half-block of each output equals the direct convolution of that
// half of signal and kernel, block after block, with nothing carried over.
TEST(TimeDomainConvolver, EachHalfIsTheDirectConvolutionOfItsHalves)
{
    constexpr size_t kBlock = 64, kBlocks = 3;
    const std::vector<Sample> x = test::noiseSignal(kBlock * kBlocks, 3);
    std::vector<Sample> k = test::noiseSignal(kBlock * kBlocks, 4);
    // Block 2's kernels: a unit impulse at the start and at the end.
    std::fill(k.begin() + 2 * kBlock, k.end(), Sample(0));
    k[2 * kBlock] = 1;
    k[2 * kBlock + kBlock - 1] = 1;
    ModuleBench bench(44100, kBlock);
    TimeDomainConvolver& conv = bench.load(new TimeDomainConvolver);
    bench.setInput(TimeDomainConvolver::Signal, x);
    bench.setInput(TimeDomainConvolver::Kernel, k);
    bench.runBlocks(kBlocks);
    const double tolerance = sizeof(Sample) == sizeof(double) ? 1e-12 : 1e-5;
    for (size_t b = 0; b < kBlocks; ++b)
        for (size_t half = 0; half < 2; ++half) {
            const std::vector<double> expected = convolve(x, k, b * kBlock + half * kBlock / 2, kBlock / 2);
            for (size_t n = 0; n < kBlock; ++n)
                ASSERT_NEAR(bench.output(half)[b * kBlock + n], expected[n], tolerance) << b << " " << half << " " << n;
        }
    EXPECT_EQ(conv.getGUIType(), Nodlet::GUINone);
    EXPECT_FALSE(conv.hasFlags(Nodlet::FlagRandomize));
    EXPECT_FALSE(conv.hasFlags(Nodlet::FlagPresets));
}

} // namespace time_domain_convolver_test
} // namespace tarvik
