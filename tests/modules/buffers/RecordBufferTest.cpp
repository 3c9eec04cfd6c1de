#include "files/media/PxAudioFile.h"
#include "modules/buffers/RecordBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik::record_buffer_test {

// A buffer of 16 samples plus guards filled with an uneven curve.
std::vector<Sample> curve()
{
    std::vector<Sample> y(16 + RecordBuffer::kGuardSamples);
    for (size_t k = 0; k < y.size(); ++k)
        y[k] = static_cast<Sample>(std::sin(0.7 * static_cast<double>(k)) + 0.01 * static_cast<double>(k * k));
    return y;
}

// Each mode against its formula, written out here from the samples around
// the read position (modes 3 to 5 raised to their lowest position first).
TEST(RecordBufferInterpolation, EachModeFollowsItsFormula)
{
    const std::vector<Sample> s = curve();
    auto y = [&](int64_t k) { return static_cast<double>(s[static_cast<size_t>(k)]); };
    for (double x : {0.0, 0.5, 1.25, 2.5, 7.9, 12.0, 15.75}) {
        SCOPED_TRACE(x);
        const auto i = static_cast<int64_t>(x);
        const double t = x - static_cast<double>(i);
        EXPECT_EQ(RecordBuffer::interpolate(s.data(), x, RecordBuffer::Truncation), y(i));
        EXPECT_EQ(RecordBuffer::interpolate(s.data(), x, RecordBuffer::Rounding), y(static_cast<int64_t>(std::floor(x + 0.5))));
        EXPECT_NEAR(RecordBuffer::interpolate(s.data(), x, RecordBuffer::Linear), y(i) + (y(i + 1) - y(i)) * t, 1e-12);

        const double x4 = std::max(x, 1.0);
        const auto i4 = static_cast<int64_t>(x4);
        const double u = x4 - static_cast<double>(i4);
        const double p = y(i4 - 1), q = y(i4), r = y(i4 + 1), w = y(i4 + 2);
        const double spline4 = q + 0.5 * u * ((r - p) + u * ((p - 2 * q + r) + u * ((9 * (r - q) + 3 * (p - w)) +
                                   u * ((15 * (q - r) + 5 * (w - p)) + u * (6 * (r - q) + 2 * (p - w))))));
        EXPECT_NEAR(RecordBuffer::interpolate(s.data(), x, RecordBuffer::Spline4), spline4, 1e-12);
        const double hermite = (((0.5 * (w - p) + 1.5 * (q - r)) * u + (p - 2.5 * q + 2 * r - 0.5 * w)) * u +
                                0.5 * (r - p)) * u + q;
        EXPECT_NEAR(RecordBuffer::interpolate(s.data(), x, RecordBuffer::Hermite4), hermite, 1e-12);

        const double x6 = std::max(x, 2.0);
        const auto i6 = static_cast<int64_t>(x6);
        const double v = x6 - static_cast<double>(i6);
        const double a = y(i6 - 2), b = y(i6 - 1), c = y(i6), d = y(i6 + 1), e = y(i6 + 2), f = y(i6 + 3);
        const double sixPoint =
            c + v * 0.0416666679084301 *
                    ((2 * (a - e) + 16 * (d - b)) +
                     v * ((16 * (b + d) - 30 * c - a - e) +
                          v * ((-9 * a + 39 * b - 70 * c + 66 * d - 33 * e + 7 * f) +
                               v * ((13 * a - 64 * b + 126 * c - 124 * d + 61 * e - 12 * f) +
                                    v * (5 * (f - a) + 25 * (b - e) + 50 * (d - c))))));
        EXPECT_NEAR(RecordBuffer::interpolate(s.data(), x, RecordBuffer::Spline6), sixPoint, 1e-12);
    }
    // Whole positions give the sample itself; an unknown mode gives 0.
    for (int mode = RecordBuffer::Linear; mode <= RecordBuffer::Spline6; ++mode)
        EXPECT_NEAR(RecordBuffer::interpolate(s.data(), 5.0, mode), y(5), 1e-12) << mode;
    EXPECT_EQ(RecordBuffer::interpolate(s.data(), 5.0, 6), 0.0);
}

// Tiny sizes still give a two-sample buffer; a shrink keeps the memory and
// a regrow within it shows the old samples; a size past the memory limit is
// refused and leaves the buffer as it was.
TEST(RecordBufferSizing, AtLeastTwoFramesGrowOnlyAndRefusal)
{
    EXPECT_EQ(RecordBuffer::framesFor(0.00001, 44.1), 2u);
    EXPECT_EQ(RecordBuffer::framesFor(1000, 44.1), 44100u);
    RecordBuffer buffer(2);
    EXPECT_EQ(buffer.resize(0.00001, 44.1), RecordBuffer::Sizing::Grown);
    EXPECT_EQ(buffer.count(), 2u);
    ASSERT_EQ(buffer.resize(10, 44.1), RecordBuffer::Sizing::Grown);
    EXPECT_EQ(buffer.stride(), 441u + 7u);
    buffer.record(1, 300, 0.5);
    buffer.record(1, 3, 0.25);
    EXPECT_EQ(buffer.channel(1)[441 + 3], Sample(0.25));
    EXPECT_EQ(buffer.resize(5, 44.1), RecordBuffer::Sizing::Shrunk);
    EXPECT_EQ(buffer.count(), 220u);
    EXPECT_EQ(buffer.resize(10, 44.1), RecordBuffer::Sizing::Shrunk);
    EXPECT_EQ(buffer.channel(1)[300], Sample(0.5));

    const uint64_t limit = PxAudioFile::sampleMemoryLimit();
    PxAudioFile::setSampleMemoryLimit(1 << 20);
    EXPECT_EQ(buffer.resize(60000, 44.1), RecordBuffer::Sizing::Refused);
    PxAudioFile::setSampleMemoryLimit(limit);
    EXPECT_EQ(buffer.count(), 441u);
    EXPECT_EQ(buffer.channel(1)[300], Sample(0.5));
}

} // namespace tarvik::record_buffer_test
