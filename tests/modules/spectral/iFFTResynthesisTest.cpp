#include "modules/spectral/SpectralRig.h"

#include "model/context/DSPInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace tarvik {
namespace ifft_resynthesis_test {

using test::SpectralRig;
// Frames travel in single precision; a single-precision build also
// transforms in it.
constexpr double kRoundTripTolerance = sizeof(Sample) == 8 ? 2e-3 : 2e-2;

// FFT -> iFFT returns the input delayed by the latency the iFFT reports:
// N - H when a block holds whole hops; with B < H a frame completed inside
// one block is synthesised at the next hop boundary, H samples later. The
// window gain is divided out; only a tapered window without overlap
// attenuates where it all but vanishes.
TEST(iFFTResynthesis, RoundTripGivesTheInputBackDelayed)
{
    const int n = 512;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Sample> x(16 * n);
    for (Sample& v : x)
        v = d(random);
    for (int block : {512, 128})
    for (int overlap : {1, 2, 4, 8}) {
        for (int w = 0; w < DSPInfo::kWindowCount; ++w) {
            SCOPED_TRACE(testing::Message() << "B " << block << " O " << overlap << " window " << w);
            SpectralRig rig(44100, block, n, overlap);
            rig.setWindow(w);
            rig.run(x, x.size() / block);
            const int hop = n / overlap;
            const int delay = block >= hop ? n - hop : n;
            EXPECT_EQ(rig.ifft->latency(), static_cast<uint32_t>(delay));
            const float* win = rig.dsp->windowsFloat[w];
            double worst = 0.0;
            for (size_t t = static_cast<size_t>(delay); t < rig.output.size(); ++t) {
                const long s = static_cast<long>(t) - delay;
                const double expected = test::finishedGain(win, s, n, overlap) * x[static_cast<size_t>(s)];
                worst = std::max(worst, std::abs(rig.output[t] - expected));
            }
            EXPECT_LT(worst, kRoundTripTolerance);
            EXPECT_EQ(rig.allocations, 0u);
        }
    }
}

// A chord (C3 E3 G3 C4) at 48 kHz: its level at the given frequency in the
// samples from `from` on (a Hann-windowed DFT, amplitude).
double levelAt(const std::vector<Sample>& y, size_t from, size_t count, double hz)
{
    std::complex<double> sum = 0.0;
    double weights = 0.0;
    for (size_t t = 0; t < count; ++t) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / count);
        sum += w * static_cast<double>(y[from + t]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * t / 48000.0);
        weights += w;
    }
    return 2.0 * std::abs(sum) / weights;
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A plain phase vocoder of the same settings (Hann window, N, O), nothing
// shared with the modules: each hop a windowed DFT, the phase advance read
// as the bin's frequency, the phases accumulated again, the inverse DFT
// windowed and overlap-added, divided by the window sum. Output sample t
// belongs to input sample t - (N - H).
std::vector<Sample> plainPhaseVocoder(const std::vector<Sample>& x, int n, int overlap, const float* window)
{
    const int hop = n / overlap;
    const int bins = n / 2;
    std::vector<double> previous(bins + 1, 0.0), accumulated(bins + 1, 0.0);
    std::vector<double> sum(x.size() + n, 0.0), weight(x.size() + n, 0.0);
    std::vector<std::complex<double>> spectrum(bins + 1);
    for (size_t end = hop; end <= x.size(); end += hop) {
        const long start = static_cast<long>(end) - n;
        for (int k = 0; k <= bins; ++k) {
            std::complex<double> acc = 0.0;
            for (int i = 0; i < n; ++i)
                if (start + i >= 0)
                    acc += static_cast<double>(window[i]) * static_cast<double>(x[static_cast<size_t>(start + i)]) *
                           std::polar(1.0, -2.0 * std::numbers::pi * k * i / n);
            const double phase = std::arg(acc);
            double advance = phase - previous[k] - 2.0 * std::numbers::pi * k * hop / n;
            previous[k] = phase;
            advance -= 2.0 * std::numbers::pi * std::round(advance / (2.0 * std::numbers::pi));
            accumulated[k] += 2.0 * std::numbers::pi * k * hop / n + advance;
            spectrum[k] = std::polar(std::abs(acc), accumulated[k]);
        }
        for (int i = 0; i < n; ++i) {
            double v = spectrum[0].real() + spectrum[bins].real() * ((i % 2) ? -1.0 : 1.0);
            for (int k = 1; k < bins; ++k)
                v += 2.0 * std::real(spectrum[k] * std::polar(1.0, 2.0 * std::numbers::pi * k * i / n));
            const size_t at = static_cast<size_t>(start + i + n - hop);
            if (start + i + n - hop >= 0 && at < sum.size()) {
                sum[at] += window[i] * v / n;
                weight[at] += static_cast<double>(window[i]) * window[i];
            }
        }
    }
    std::vector<Sample> y(x.size(), 0.0);
    for (size_t t = 0; t < y.size(); ++t)
        y[t] = weight[t] > 1e-9 ? sum[t] / weight[t] : 0.0;
    return y;
}

// FFT -> iFFT on the Hann window the modules start with gives a chord back
// whole at every block size and overlap: no sidebands at the hop rate
// around its partials (the window gain rose and fell once per hop, 11 to 17
// dB below them), its level within 0.5 dB, the latency the iFFT reports,
// and, on the settings of a plain phase vocoder written here, its output.
TEST(iFFTResynthesis, AChordComesBackWithoutSidebandsAtEveryBlockSizeAndOverlap)
{
    const int n = 512;
    const double partials[] = {130.81, 164.81, 196.0, 261.63};
    std::vector<Sample> x(48000 / 2);
    for (size_t t = 0; t < x.size(); ++t)
        for (double hz : partials)
            x[t] += 0.2 * std::sin(2.0 * std::numbers::pi * hz * t / 48000.0);
    for (int block : {64, 128, 256, 512})
        for (int overlap : {2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "B " << block << " O " << overlap);
            SpectralRig rig(48000, block, n, overlap);
            rig.run(x, x.size() / block);
            const int hop = n / overlap;
            const size_t delay = rig.ifft->latency();
            const size_t from = 4096, count = 8192;
            ASSERT_GE(rig.output.size(), from + count + delay);
            std::vector<Sample> dry(x.begin() + from, x.begin() + from + count);
            std::vector<Sample> wet(rig.output.begin() + from + delay, rig.output.begin() + from + delay + count);
            double error = 0.0, power = 0.0;
            for (size_t t = 0; t < count; ++t) {
                error += (wet[t] - dry[t]) * (wet[t] - dry[t]);
                power += dry[t] * dry[t];
            }
            EXPECT_LT(decibels(std::sqrt(error / power)), -60.0);
            for (double hz : partials) {
                const double partial = levelAt(rig.output, from + delay, count, hz);
                EXPECT_NEAR(decibels(partial / levelAt(x, from, count, hz)), 0.0, 0.5) << hz;
                const double hopRate = 48000.0 / hop;
                for (double side : {hz + hopRate, std::abs(hz - hopRate)}) {
                    // A probe next to another partial would read that one.
                    bool clear = true;
                    for (double other : partials)
                        clear = clear && std::abs(side - other) > 40.0;
                    if (clear) {
                        EXPECT_LT(decibels(levelAt(rig.output, from + delay, count, side) / partial), -60.0)
                            << side;
                    }
                }
            }
            if (block == 256 && overlap == 2) {
                const std::vector<Sample> plain = plainPhaseVocoder(
                    std::vector<Sample>(x.begin(), x.begin() + from + count + delay), n, overlap,
                    rig.dsp->windowsFloat[DSPInfo::Hanning]);
                double apart = 0.0;
                for (size_t t = 0; t < count; ++t)
                    apart += (wet[t] - plain[from + delay + t]) * (wet[t] - plain[from + delay + t]);
                EXPECT_LT(decibels(std::sqrt(apart / power)), -60.0);
            }
        }
}

// A bin whose frequency is exactly 0 Hz is muted whatever its magnitude; a
// bin with a frequency sounds.
TEST(iFFTResynthesis, BinsAtZeroHertzAreSilent)
{
    SpectralRig rig(44100, 256, 512, 2);
    rig.setWindow(DSPInfo::Rectangular);
    std::vector<float> magnitude(rig.bins(), 0.0f), frequency(rig.bins(), 0.0f);
    magnitude[5] = 1.0f;
    for (float hz : {0.0f, 5 * 44100.0f / 512}) {
        frequency[5] = hz;
        rig.output.clear();
        for (int b = 0; b < 8; ++b) {
            for (ClockListener* l : rig.context.preClock)
                if (l == rig.ifft)
                    l->clockTick(rig.stamp, 1);
            rig.ifft->magnitudePorts().in(0)[0] = magnitude.data();
            rig.ifft->frequencyPorts().in(0)[0] = frequency.data();
            rig.ifft->setCurrentStamp(rig.stamp);
            rig.ifft->process();
            const Sample* y = rig.ifft->getSampleOutputBuffer(0);
            rig.output.insert(rig.output.end(), y, y + 256);
            rig.stamp += 256;
        }
        double peak = 0.0;
        for (Sample v : rig.output)
            peak = std::max<double>(peak, std::abs(v));
        if (hz == 0.0f)
            EXPECT_EQ(peak, 0.0);
        else
            EXPECT_GT(peak, 0.5);
    }
}

} // namespace ifft_resynthesis_test
} // namespace tarvik
