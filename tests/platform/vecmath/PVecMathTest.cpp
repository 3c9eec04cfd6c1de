#include "platform/vecmath/PVecMath.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

// Each routine against the standard library over a table of inputs that
// includes zeros, negatives, infinities and NaN, in both sample types, with
// the output written over an input as the modules do.
template <class T>
void checkAgainstStandardLibrary()
{
    const T inf = std::numeric_limits<T>::infinity();
    const std::vector<T> a = {0, -0.0, 1, -1, 2.5, -2.5, 0.1, 1e-30, 1e30, 123.456, -7, inf, -inf, std::numeric_limits<T>::quiet_NaN()};
    const std::vector<T> b = {3, 0, -1, 0.5, 2, -3, 10, 1e30, -1e-30, 0.25, 3, 2, 1, 1};
    const size_t n = a.size();
    auto same = [](T x, T y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
    std::vector<T> out(n);

    PVecMath::add(a.data(), b.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(out[i], T(a[i] + b[i]))) << "add " << i;
    PVecMath::multiply(a.data(), b.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(out[i], T(a[i] * b[i]))) << "multiply " << i;
    PVecMath::power(a.data(), b.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(out[i], T(std::pow(a[i], b[i])))) << "power " << i;
    PVecMath::absolute(a.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(out[i], T(std::fabs(a[i])))) << "absolute " << i;
    PVecMath::ceiling(a.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(out[i], T(std::ceil(a[i])))) << "ceiling " << i;
    PVecMath::log10(a.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(out[i], T(std::log10(a[i])))) << "log10 " << i;

    std::vector<T> inPlace = a;
    PVecMath::add(inPlace.data(), b.data(), inPlace.data(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same(inPlace[i], T(a[i] + b[i]))) << "in place " << i;
}

TEST(PVecMath, BlockRoutinesMatchTheStandardLibrary)
{
    checkAgainstStandardLibrary<double>();
    checkAgainstStandardLibrary<float>();
}

// Ties away from zero in every rounding mode; out-of-range and NaN inputs
// have a defined result instead of an undefined conversion.
TEST(PVecMath, RoundingTiesAwayFromZeroAndSaturates)
{
    const struct {
        double x;
        int32_t rounded;
    } cases[] = {
        {2.5, 3},         {-2.5, -3},        {0.5, 1},           {-0.5, -1},
        {1.4999, 1},      {-1.5001, -2},     {3.0, 3},           {-0.0, 0},
        {2147483646.6, 2147483647},          {1e300, INT32_MAX}, {-1e300, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},    {std::nan(""), 0},
    };
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        std::vector<double> in;
        for (const auto& c : cases)
            in.push_back(c.x);
        std::vector<int32_t> out(in.size());
        PVecMath::roundToInt32(in.data(), out.data(), in.size());
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(out[i], cases[i].rounded) << cases[i].x << " mode " << mode;
        EXPECT_EQ(PVecMath::nearestInt32(2.5f), 3);
        EXPECT_EQ(PVecMath::nearestInt32(-2.5f), -3);
    }
    std::fesetround(FE_TONEAREST);
}

} // namespace
} // namespace tarvik
