/*
 * Compares the scalers, stretchers and shifters with independent formulas for the expected value
 * of each output bin. Most cases go through one helper, which applies settings, runs a block of
 * random frames and checks the frames bin by bin. The separate tests cover what random input would
 * hide: bins that a stretch no longer writes, and silent source bins that are filled from below.
 * Those tests reuse one bench for several runs, so the outputs of an earlier run are still there
 * when the next one starts.
 */
#include "modules/spectral/perbin/PerBinBench.h"

#include "modules/spectral/perbin/SpectralScalers.h"
#include "modules/spectral/perbin/SpectralShifters.h"
#include "modules/spectral/perbin/SpectralStretchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::test {
namespace perbin_scalers_test {

using Settings = std::vector<std::pair<int, double>>;
// Expected output bin (frame i, bin j) of the one output of the family's
// type, from the bench's inputs.
template <class T>
using Formula = std::function<float(PerBinBench<T>&, size_t i, size_t j)>;

// Runs T on random frames (magnitudes 0 .. 1, frequencies 0 .. 22050 Hz)
// and compares every bin of all F frames of one output with the formula.
template <class T>
void expectFormula(const std::string& what, const Settings& settings, bool frequencyOut, const Formula<T>& formula,
                   int32_t fftSize = 512, float lo = 0.0f, float hi = 1.0f)
{
    SCOPED_TRACE(what);
    PerBinBench<T> bench(fftSize, fftSize, 4);
    ASSERT_GT(bench.frames(), 1u);
    // Settings are applied in order and an id may appear twice, in which case the later value
    // counts. One case below uses this to go from stretch 1 to 0.3.
    for (const auto& [id, value] : settings)
        bench.set(id, value);
    bench.fillRandom(7, lo, hi);
    bench.run();
    EXPECT_EQ(bench.allocations, 0u);
    // Counts the mismatches so that only the first three are reported; one wrong formula would
    // otherwise print a line for almost every bin.
    size_t wrong = 0;
    for (size_t i = 0; i < bench.frames(); ++i)
        for (size_t j = 0; j < bench.bins(); ++j) {
            const float got = frequencyOut ? bench.freqOut(i)[j] : bench.magOut(i)[j];
            const float want = formula(bench, i, j);
            // The tolerance is relative above 1 and absolute below: about 2.2 Hz at 22050 Hz, but
            // 0.0001 for magnitudes up to 1.
            if (std::abs(got - want) > 1e-4f * std::max(1.0f, std::abs(want)) && wrong++ < 3)
                ADD_FAILURE() << "frame " << i << " bin " << j << ": " << got << " != " << want;
        }
}

TEST(PerBinScalers, ScalersAndStretchersFollowTheirFormulas)
{
    using MS = MagnitudeScaler;
    expectFormula<MS>("magnitude scaler 1.7, unclamped", {{0, 1.7}}, false,
                      [](auto& b, size_t i, size_t j) { return 1.7f * b.magIn[0][i][j]; });

    using FS = FrequencyStretcher;
    expectFormula<FS>("frequency stretcher 1 copies", {{0, 1.0}}, true,
                      [](auto& b, size_t i, size_t j) { return b.freqIn[0][i][j]; }, 512, 0, 22050);
    expectFormula<FS>("frequency stretcher 0.5: odd bins are the means", {{0, 0.5}}, true,
                      [](auto& b, size_t i, size_t j) {
                          const auto& in = b.freqIn[0][i];
                          if (j % 2 == 0)
                              return in[j];
                          // The last bin is odd and has no right neighbour, so the segment ends on
                          // the bin itself: with 256 bins, bin 255 is the mean of inputs 254 and
                          // 255.
                          return j + 1 < in.size() ? (in[j - 1] + in[j + 1]) / 2 : (in[j - 1] + in[j]) / 2;
                      }, 512, 0, 22050);
    expectFormula<FS>("frequency stretcher 0: one line over the frame", {{0, 0.0}}, true,
                      [](auto& b, size_t i, size_t j) {
                          const auto& in = b.freqIn[0][i];
                          const float n = static_cast<float>(in.size());
                          // The slope is divided by n and not by n - 1, so the line stops one step
                          // short of the last input value.
                          return in[0] + static_cast<float>(j) * (in.back() - in[0]) / n;
                      }, 512, 0, 22050);

    using MSt = MagnitudeStretcher;
    expectFormula<MSt>("magnitude stretcher 1 copies", {{0, 1.0}}, false,
                       [](auto& b, size_t i, size_t j) { return b.magIn[0][i][j]; });
    // N = 512, 0.3: K = 153 points, S = 3; bins 459 .. 511 are no segment's.
    expectFormula<MSt>("magnitude stretcher 0.3 at N = 512", {{0, 1.0}, {0, 0.3}}, false,
                       [](auto& b, size_t i, size_t j) {
                           const auto& in = b.magIn[0][i];
                           // 0.3 * 512 is 153.6, cut to 153 points, and 512 / 153 is cut to a
                           // spacing of 3. The segments therefore cover 153 * 3 = 459 bins, 0 to
                           // 458.
                           if (j >= 459)
                               return 0.0f;
                           // Integer division finds the start of the segment: bin 100 belongs to
                           // base 99 and lies one third of the way to bin 102.
                           const size_t base = j / 3 * 3;
                           const size_t next = std::min(base + 3, in.size() - 1);
                           return in[base] + static_cast<float>(j - base) * (in[next] - in[base]) / 3.0f;
                       }, 1024);
}

TEST(PerBinScalers, MagnitudeStretcherClearsTheBinsNoSegmentReaches)
{
    PerBinBench<MagnitudeStretcher> bench(1024, 1024, 4);
    ASSERT_EQ(bench.bins(), 512u);
    bench.fill([](bool, size_t, size_t, size_t) { return 0.5f; });
    // This run leaves 0.5 in the upper bins. The zeros expected after the second run can only come
    // from the module clearing them.
    bench.run();  // Stretch 1 writes every bin
    bench.set(MagnitudeStretcher::ParamStretch, 0.3);
    EXPECT_EQ(bench.module.points(), 153);
    bench.run();
    for (size_t i = 0; i < bench.frames(); ++i) {
        // Bin 458 is the last one of the final segment, which starts at 456; bin 459 is the first
        // beyond it.
        EXPECT_EQ(bench.magOut(i)[458], 0.5f);
        EXPECT_EQ(bench.magOut(i)[459], 0.0f);
        EXPECT_EQ(bench.magOut(i)[511], 0.0f);
    }
}

TEST(PerBinScalers, ShiftersRotateOffsetAndClamp)
{
    // FFT 2048 at 44.1 kHz: one bin spacing is 21.533203125 Hz; half the
    // frame down, the values land N/2 bins lower, modulo N.
    using FSh = FrequencyShifter;
    expectFormula<FSh>("frequency shifter -0.5, +1 bin spacing", {{0, -0.5}, {1, 1.0}}, true,
                       [](auto& b, size_t i, size_t d) {
                           // Output bin 0 reads source bin 512 of 1024, and output bin 600 reads
                           // 1112 modulo 1024, which is 88.
                           const size_t n = b.bins();
                           const float v = b.freqIn[0][i][(d + n / 2) % n] + 21.533203125f;
                           // The inputs run from -100 to 22100 Hz so that both ends of the clamp
                           // are reached.
                           return std::clamp(v, 0.0f, 22050.0f);
                       }, 2048, -100, 22100);
    expectFormula<FSh>("frequency shifter 1 leaves bins in place", {{0, 1.0}, {1, -1.0}}, true,
                       [](auto& b, size_t i, size_t j) {
                           // A shift by a whole frame is a full rotation, so only the downward
                           // offset of one bin spacing remains.
                           return std::clamp(b.freqIn[0][i][j] - 21.533203125f, 0.0f, 22050.0f);
                       }, 2048, -100, 22100);
    using MSh = MagnitudeShifter;
    expectFormula<MSh>("magnitude shifter +0.25 frame, +0.3", {{0, 0.25}, {1, 0.3}}, false,
                       [](auto& b, size_t i, size_t d) {
                           const size_t n = b.bins();
                           // Adding n before subtracting keeps the unsigned index from wrapping
                           // below zero. With 256 bins, output bin 0 reads source bin 192 and
                           // output bin 64 reads bin 0.
                           return std::clamp(b.magIn[0][i][(d + n - n / 4) % n] + 0.3f, 0.0f, 1.0f);
                       }, 512, -0.5f, 1.0f);

    PerBinBench<FrequencyShifter> bench(2048, 2048, 4);
    bench.set(FrequencyShifter::ParamVertical, 1.0);
    // The vertical setting counts bin spacings, while the module keeps the offset in Hz: 44100 /
    // 2048.
    EXPECT_FLOAT_EQ(bench.module.offset(), 21.533203125f);
}

// Scale 2: output bins 2k and 2k + 1 both take source bin k with its
// frequency doubled; scale 0.5 reads every second bin and leaves the upper
// half silent.
TEST(PerBinScalers, PitchScalerMovesBinsAndScalesTheirFrequencies)
{
    PerBinBench<FrequencyScaler> bench;
    // The lower limit of 0.01 keeps each source bin sounding and, after the scaling below, at 100
    // Hz or more. A zero would trigger the fill from below and break the plain index formulas.
    bench.fillRandom(11, 0.01f, 1.0f);
    for (auto& frame : bench.freqIn[0])
        for (float& f : frame)
            f *= 10000.0f;
    bench.set(FrequencyScaler::ParamScale, 2.0);
    bench.run();
    const size_t n = bench.bins();
    for (size_t i = 0; i < bench.frames(); ++i)
        for (size_t j = 0; j < n; ++j) {
            SCOPED_TRACE(testing::Message() << "frame " << i << " bin " << j);
            // Integer division pairs the outputs: bins 4 and 5 both read source bin 2. Doubling a
            // float is exact, so the frequencies can be compared without a tolerance.
            EXPECT_EQ(bench.magOut(i)[j], bench.magIn[0][i][j / 2]);
            EXPECT_EQ(bench.freqOut(i)[j], 2.0f * bench.freqIn[0][i][j / 2]);
        }

    bench.set(FrequencyScaler::ParamScale, 0.5);
    bench.run();
    for (size_t i = 0; i < bench.frames(); ++i)
        for (size_t j = 0; j < n; ++j) {
            // With 256 bins, output bin 127 reads source bin 254; from bin 128 on the source index
            // would lie past the end of the frame.
            const bool read = j < n / 2;
            EXPECT_EQ(bench.magOut(i)[j], read ? bench.magIn[0][i][2 * j] : 0.0f);
            EXPECT_EQ(bench.freqOut(i)[j], read ? 0.5f * bench.freqIn[0][i][2 * j] : 0.0f);
        }
    EXPECT_EQ(bench.allocations, 0u);
}

// A silent source bin (or one at 0 Hz) repeats the output bin below it;
// bin 0 has nothing below. Scale 0 reads only bin 0, at 0 Hz.
TEST(PerBinScalers, PitchScalerFillsSilentBinsFromBelow)
{
    PerBinBench<FrequencyScaler> bench;
    // No scale has been set, and each output bin j takes source bin j. Bins 0 and 3 are zero in
    // magnitude and frequency; the others sound at 100 Hz times their number.
    bench.fill([](bool freq, size_t, size_t, size_t j) {
        if (j == 0 || j == 3)
            return 0.0f;  // bin 0 silent, bin 3 silent
        return freq ? 100.0f * static_cast<float>(j) : (j == 5 ? 0.5f : 0.25f);
    });
    bench.freqIn[0][0][5] = 0.0f;  // frame 0: bin 5 loud but at 0 Hz
    bench.run();
    const float* m = bench.magOut(0);
    const float* f = bench.freqOut(0);
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_EQ(f[0], 0.0f);
    // Bin 3 takes over the output of bin 2, both its 200 Hz and its magnitude of 0.25.
    EXPECT_EQ(f[3], 200.0f);
    EXPECT_EQ(m[3], 0.25f);
    EXPECT_EQ(f[5], 400.0f);  // repeats bin 4 wholesale
    EXPECT_EQ(m[5], 0.25f);
    // Frame 1 kept its 500 Hz in bin 5, so the repeat is decided separately for each frame.
    EXPECT_EQ(bench.freqOut(1)[5], 500.0f);

    bench.set(FrequencyScaler::ParamScale, 0.0);
    // The magnitude at bin 0 gets through although its frequency is 0, as there is no lower bin to
    // repeat. The bins above must be silent and not repeat the 0.75.
    bench.magIn[0][1][0] = 0.75f;
    bench.run();
    EXPECT_EQ(bench.magOut(1)[0], 0.75f);
    EXPECT_EQ(bench.freqOut(1)[0], 0.0f);
    EXPECT_EQ(*std::max_element(bench.magOut(1) + 1, bench.magOut(1) + bench.bins()), 0.0f);
}

} // namespace perbin_scalers_test
} // namespace tarvik::test
