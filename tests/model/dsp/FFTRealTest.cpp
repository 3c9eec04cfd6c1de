#include "model/dsp/FFTReal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace tarvik {
namespace {

// The 32-bit build transforms in single precision.
const double kTol = sizeof(Sample) == 8 ? 1e-9 : 2e-3;

std::vector<Sample> transform(uint32_t n, const std::vector<Sample>& x)
{
    FFTReal fft(n);
    std::vector<Sample> f(n), scratch(n);
    fft.doFFT(f.data(), x.data(), scratch.data());
    return f;
}

TEST(FFTReal, KnownSineAndCosine)
{
    const uint32_t n = 16;
    std::vector<Sample> s(n), c(n);
    for (uint32_t i = 0; i < n; ++i) {
        s[i] = static_cast<Sample>(std::sin(2 * std::numbers::pi * 3 * i / n));
        c[i] = static_cast<Sample>(std::cos(2 * std::numbers::pi * 3 * i / n));
    }
    const auto fs = transform(n, s);
    const auto fc = transform(n, c);
    for (uint32_t k = 0; k < n; ++k) {
        EXPECT_NEAR(fs[k], k == 8 + 3 ? 8.0 : 0.0, kTol) << "sine bin " << k;
        EXPECT_NEAR(fc[k], k == 3 ? 8.0 : 0.0, kTol) << "cosine bin " << k;
    }
}

TEST(FFTReal, MatchesTheDirectSumsForEverySize)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (uint32_t n : {2u, 4u, 8u, 32u, 1024u}) {
        std::vector<Sample> x(n);
        for (auto& v : x)
            v = static_cast<Sample>(value(random));
        const auto f = transform(n, x);
        for (uint32_t k = 0; k <= n / 2; ++k) {
            double re = 0, im = 0;
            for (uint32_t i = 0; i < n; ++i) {
                re += x[i] * std::cos(2 * std::numbers::pi * k * i / n);
                im += x[i] * std::sin(2 * std::numbers::pi * k * i / n);
            }
            ASSERT_NEAR(f[k], re, kTol * n) << n << " re " << k;
            if (k > 0 && k < n / 2) {
                ASSERT_NEAR(f[n / 2 + k], im, kTol * n) << n << " im " << k;
            }
        }
    }
}

TEST(FFTReal, ConstantAndTinySizes)
{
    const auto f = transform(64, std::vector<Sample>(64, Sample(0.5)));
    EXPECT_NEAR(f[0], 32.0, kTol);
    for (uint32_t k = 1; k < 64; ++k)
        ASSERT_NEAR(f[k], 0.0, kTol) << k;

    EXPECT_EQ(transform(1, {3})[0], 3);
    EXPECT_EQ(transform(2, {3, 1}), (std::vector<Sample>{4, 2}));
    EXPECT_EQ(transform(4, {1, 2, 3, 4}), (std::vector<Sample>{10, -2, -2, -2}));
}

TEST(FFTReal, InverseOfForwardIsNTimesInput)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (uint32_t n : {1u, 2u, 4u, 8u, 16u, 512u, 4096u}) {
        FFTReal fft(n);
        std::vector<Sample> x(n), f(n), back(n), scratch(n);
        for (auto& v : x)
            v = static_cast<Sample>(value(random));
        const std::vector<Sample> original = x;
        fft.doFFT(f.data(), x.data(), scratch.data());
        EXPECT_EQ(x, original);
        const std::vector<Sample> spectrum = f;
        fft.doIFFT(f.data(), back.data(), scratch.data());
        EXPECT_EQ(f, spectrum);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], n * x[i], kTol * n) << n << " at " << i;
    }
}

} // namespace
} // namespace tarvik
