#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "modules/spectral/FFT.h"
#include "support/WaveFiles.h"
#include "modules/spectral/iFFT.h"
#include "modules/spectral/perbin/SpectralBinaryOperator.h"
#include "modules/spectral/perbin/SpectralScalers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace tarvik::test {
namespace perbin_render_test {

constexpr int32_t kRenderRate = 44100;
constexpr int32_t kRenderBlock = 256;
// Long frames at a high overlap: the output bins that copy one source bin
// share its phase, so short frames smear the moved partial into sidebands
// one hop rate apart.
constexpr int32_t kRenderFFT = 4096;
constexpr int32_t kRenderOverlap = 8;
constexpr size_t kRenderFrames = kRenderRate;

// A 440 Hz tone through FFT -> pitch scaler (Scale 2) -> iFFT, rendered
// offline and written to a WAV file: its strongest partial is at 880 Hz.
TEST(PerBinRender, PitchScalerTwoMovesA440ToneTo880)
{
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    std::vector<Sample> rendered;
    {
        PatchHost host(kRenderRate, kRenderBlock);
        host.instance().resetStaticDSP(kRenderRate, kRenderBlock, kRenderFFT, kRenderOverlap, -1, false);
        auto& tone = host.add(new ToneSource(440.0, 0.5));
        auto& fft = host.add(new FFT());
        auto& scaler = host.add(new FrequencyScaler());
        auto& ifft = host.add(new iFFT());
        auto& out = host.add(new CaptureSink(1, kRenderFrames + 4096));
        scaler.setParameterDouble(scaler.getParameter(FrequencyScaler::ParamScale), 2.0);
        scaler.fireParameterUpdate(scaler.getParameter(FrequencyScaler::ParamScale), true);
        ASSERT_TRUE(host.link(tone, 0, fft, 0));
        for (int32_t pin : {0, 1}) {  // frequency, then magnitude
            ASSERT_TRUE(host.link(fft, pin, scaler, pin));
            ASSERT_TRUE(host.link(scaler, pin, ifft, pin));
        }
        ASSERT_TRUE(host.link(ifft, 0, out, 0));
        ASSERT_TRUE(host.renderOffline(kRenderFrames + kRenderBlock));
        rendered = out.recorded();
    }
    DeviceManager::destroy();
    ASSERT_GE(rendered.size(), kRenderFrames);
    const std::vector<Sample> wave = throughWave(rendered, folder / "pitch-scaled.wav", kRenderRate, kRenderFrames);
    RUVO::Factory::destroy();
    ASSERT_EQ(wave.size(), kRenderFrames);

    // 0.1 s from the middle: bins 10 Hz apart.
    const std::vector<double> spectrum = amplitudeSpectrum(wave, kRenderFrames / 2, kRenderRate / 10);
    const auto loudest = std::max_element(spectrum.begin() + 1, spectrum.end());
    EXPECT_EQ(std::distance(spectrum.begin(), loudest), 88);  // 880 Hz
    EXPECT_GT(*loudest, 0.05);
    EXPECT_LT(spectrum[44], *loudest / 100);  // the 440 Hz tone is gone
}

// In a real instance the binary operator follows the instance's FFT frame
// synchronizer, also after the DSP settings changed under it.
TEST(PerBinRender, BinaryOperatorTakesItsOperatorAtTheInstancesFFTTick)
{
    DeviceManager::destroy();
    {
        PatchHost host(kRenderRate, kRenderBlock);
        auto& tone = host.add(new ToneSource(440.0, 0.5));
        auto& fft = host.add(new FFT());
        auto& op = host.add(new MagBinaryOperator());
        auto& ifft = host.add(new iFFT());
        auto& out = host.add(new CaptureSink(1, 1 << 16));
        ASSERT_TRUE(host.link(tone, 0, fft, 0));
        ASSERT_TRUE(host.link(fft, 1, op, 0));
        ASSERT_TRUE(host.link(fft, 1, op, 1));
        ASSERT_TRUE(host.link(fft, 0, ifft, 0));
        ASSERT_TRUE(host.link(op, 0, ifft, 1));
        ASSERT_TRUE(host.link(ifft, 0, out, 0));
        host.instance().resetStaticDSP(kRenderRate, kRenderBlock, 2048, 2, -1, false);
        PatchHost::setAndTell(op, MagBinaryOperator::ParamOperator, 5);
        EXPECT_EQ(op.pendingOperator(), 5);
        EXPECT_EQ(op.activeOperator(), 0);
        ASSERT_TRUE(host.renderOffline(16 * kRenderBlock));
        EXPECT_EQ(op.activeOperator(), 5);
    }
    DeviceManager::destroy();
}

} // namespace perbin_render_test
} // namespace tarvik::test
