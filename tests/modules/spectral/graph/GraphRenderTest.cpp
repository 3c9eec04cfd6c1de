/*
 * Renders small spectral patches offline through a PatchHost and judges the captured samples by
 * their spectrum, or by an analyzer's bin values. The two equalizer tests share renderEqualized,
 * which sends noise through FFT, a magnitude-only gain stage and iFFT, and records both ends of
 * the chain. They compare averaged power spectra, so neither needs input and output aligned in
 * time. The last test builds its own chain with a sine and reads the curve straight from the
 * analyzer after rendering.
 */
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include "support/WaveFiles.h"

#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "model/context/DSPInfo.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "modules/spectral/iFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tarvik::test {
namespace graph_render_test {

constexpr int32_t kGraphRate = 44100;
constexpr int32_t kGraphBlock = 256;
constexpr int32_t kGraphFFTSize = 1024;
constexpr int32_t kGraphOverlap = 4;
constexpr size_t kGraphFrames = 2 * kGraphRate;
// Equal to kGraphFFTSize, so line k of a measured spectrum sits at the same frequency as bin k of
// the equalizer, k * kBinHz, about 43.07 Hz apart.
constexpr size_t kSegment = 1024;
constexpr double kBinHz = static_cast<double>(kGraphRate) / kGraphFFTSize;

// White noise in -0.5 .. 0.5 from a fixed seed.
class WhiteNoise : public Nodlet {
public:
    WhiteNoise()
    {
        declare("com.tarvik.test.WhiteNoise", "White Noise");
        setChannels(SignalSample, 0, 1);
    }
    void process() override
    {
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
            // Unsigned overflow wraps by definition and is part of the generator. The top 53 bits
            // fit a double exactly, and dividing by 2^53 gives 0 up to but not including 1 before
            // the shift by -0.5.
            state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            out[k] = static_cast<double>(state_ >> 11) / 9007199254740992.0 - 0.5;
        }
    }

private:
    // Each instance starts from the same state, so separate renders get the same noise and differ
    // only by their gains.
    uint64_t state_ = 12345;
};

// Clears the device manager on entry and on exit. Declared ahead of the host, it is destroyed
// after it, so the second destroy() runs once the host is gone.
struct FreshDevices {
    FreshDevices() { DeviceManager::destroy(); }
    ~FreshDevices() { DeviceManager::destroy(); }
};

struct Rendered {
    std::vector<Sample> input, output;
};

// Noise through FFT -> magnitude EQ (gain of bin b: gain(b)) -> iFFT,
// rendered offline; input and output captured.
Rendered renderEqualized(const std::function<float(int)>& gain)
{
    FreshDevices devices;
    PatchHost host(kGraphRate, kGraphBlock);
    // With N = 1024 and overlap 4 the hop is 256 samples, exactly one block.
    host.instance().resetStaticDSP(kGraphRate, kGraphBlock, kGraphFFTSize, kGraphOverlap, -1, false);
    auto& noise = host.add(new WhiteNoise());
    auto& fft = host.add(new FFT());
    auto& eq = host.add(new SpectralGraphEditor());
    auto& ifft = host.add(new iFFT());
    auto& in = host.add(new CaptureSink(1, kGraphFrames + 4096));
    auto& out = host.add(new CaptureSink(1, kGraphFrames + 4096));
    for (int b = 0; b < eq.numBins(); ++b)
        eq.setBinValue(b, gain(b));
    // FFT and iFFT: frequency pin 0, magnitude pin 1; the equalizer has
    // magnitude pins only.
    EXPECT_TRUE(host.link(noise, 0, fft, 0));
    // Frequencies bypass the equalizer, so the gains alter magnitudes only.
    EXPECT_TRUE(host.link(fft, 0, ifft, 0));
    EXPECT_TRUE(host.link(fft, 1, eq, 0));
    EXPECT_TRUE(host.link(eq, 0, ifft, 1));
    EXPECT_TRUE(host.link(ifft, 0, out, 0));
    EXPECT_TRUE(host.link(noise, 0, in, 0));
    EXPECT_TRUE(host.renderOffline(kGraphFrames + kGraphBlock));
    return {in.recorded(), out.recorded()};
}

// The averaged spectrum of noise through a smooth drawn curve, against the
// same chain with every gain 1, follows the curve within 1 dB.
TEST(GraphRender, EqualizedNoiseFollowsTheDrawnCurve)
{
    auto curve = [](double hz) { return 0.1 + 0.9 * std::exp(-std::pow((hz - 6000.0) / 4000.0, 2)); };
    const Rendered flat = renderEqualized([](int) { return 1.0f; });
    const Rendered shaped = renderEqualized([&](int b) { return static_cast<float>(curve(b * kBinHz)); });
    ASSERT_GE(shaped.output.size(), kGraphFrames);
    // Leaves out the first 1024 output samples, where the chain is still filling.
    const size_t skip = kGraphFFTSize;
    const std::vector<double> reference = averagedPowerSpectrum(flat.output, skip, kGraphFrames, kSegment);
    const std::vector<double> measured = averagedPowerSpectrum(shaped.output, skip, kGraphFrames, kSegment);
    double worst = 0.0;
    // Covers k = 5 to 491, about 215 Hz to 21.1 kHz, keeping clear of DC and the Nyquist end.
    for (size_t k = 5; k < kSegment / 2 - 20; ++k) {
        const double hz = static_cast<double>(k) * kGraphRate / kSegment;
        // The spectra hold power, hence 10 * log10, while the curve is an amplitude gain, hence 20
        // * log10: a gain of 0.5 gives a power ratio of 0.25, about -6 dB either way.
        const double ratio = 10.0 * std::log10(measured[k] / reference[k]);
        worst = std::max(worst, std::abs(ratio - 20.0 * std::log10(curve(hz))));
    }
    EXPECT_LT(worst, 1.0);
}

// Every bin above 2 kHz at 0, rendered to a WAV file: above 3 kHz the file
// is at least 30 dB below the input.
TEST(GraphRender, BinsAboveTwoKilohertzAreGoneFromTheRenderedFile)
{
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    // Bin 46 (about 1981 Hz) is the last one kept and bin 47 (about 2024 Hz) the first one muted.
    const Rendered r = renderEqualized([](int b) { return b * kBinHz > 2000.0 ? 0.0f : 1.0f; });
    ASSERT_GE(r.output.size(), kGraphFrames);
    const std::vector<Sample> wave = throughWave(r.output, folder / "lowpass.wav", kGraphRate, kGraphFrames);
    RUVO::Factory::destroy();
    ASSERT_EQ(wave.size(), kGraphFrames);
    const std::vector<double> input = averagedPowerSpectrum(r.input, 0, kGraphFrames, kSegment);
    const std::vector<double> output = averagedPowerSpectrum(wave, kGraphFFTSize, kGraphFrames, kSegment);
    double inAbove = 0.0, outAbove = 0.0, inBelow = 0.0, outBelow = 0.0;
    for (size_t k = 1; k < kSegment / 2; ++k) {
        const double hz = static_cast<double>(k) * kGraphRate / kSegment;
        // Lines between 1500 and 3000 Hz count for neither sum, so leakage around the 2 kHz edge
        // does not blur the result.
        if (hz > 3000.0) {
            inAbove += input[k];
            outAbove += output[k];
        } else if (hz < 1500.0) {
            inBelow += input[k];
            outBelow += output[k];
        }
    }
    // Less than a thousandth of the power may remain. Silence would pass this check too, which is
    // why the pass band is checked as well.
    EXPECT_LT(10.0 * std::log10(outAbove / inAbove), -30.0);
    EXPECT_GT(10.0 * std::log10(outBelow / inBelow), -6.0);  // the pass band sounds
}

// A sine on bin 40 makes the analyzer's curve peak in that bin.
TEST(GraphRender, AnalyzerOfASinePeaksInItsBin)
{
    FreshDevices devices;
    PatchHost host(kGraphRate, kGraphBlock);
    host.instance().resetStaticDSP(kGraphRate, kGraphBlock, kGraphFFTSize, kGraphOverlap, -1, false);
    // Exactly 40 cycles fit in one FFT frame, about 1722.7 Hz, so the tone sits on a bin centre.
    auto& tone = host.add(new ToneSource(40 * kBinHz, 0.5));
    auto& fft = host.add(new FFT());
    auto& analyzer = host.add(new SpectralGraphAnalyzer(1));
    auto& ifft = host.add(new iFFT());
    auto& out = host.add(new CaptureSink(1, 1 << 16));
    ASSERT_TRUE(host.link(tone, 0, fft, 0));
    ASSERT_TRUE(host.link(fft, 1, analyzer, 0));
    ASSERT_TRUE(host.link(fft, 0, ifft, 0));
    ASSERT_TRUE(host.link(analyzer, 0, ifft, 1));
    ASSERT_TRUE(host.link(ifft, 0, out, 0));
    ASSERT_TRUE(host.renderOffline(16 * kGraphFFTSize));
    int loudest = 0;
    // The strict comparison keeps the lowest bin on a tie; an all-zero curve leaves 0 and fails
    // the test.
    for (int b = 1; b < analyzer.numBins(); ++b)
        if (analyzer.getBinValue(b) > analyzer.getBinValue(loudest))
            loudest = b;
    EXPECT_EQ(loudest, 40);
    EXPECT_GT(analyzer.getBinValue(40), 0.1f);
}

} // namespace graph_render_test
} // namespace tarvik::test
