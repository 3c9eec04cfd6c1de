#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include "modules/spectral/SpectralRig.h"
#include "support/WaveFiles.h"

#include "devices/manager/DeviceManager.h"
#include "document/media/MediaPool.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "files/pvoc/PVOCFile.h"
#include "model/context/DSPInfo.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/SpectralFileLooper.h"
#include "modules/spectral/SpectralFreeze.h"
#include "modules/spectral/SpectralResynthesizer.h"
#include "modules/spectral/iFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvik::test {
namespace spectral_render_test {

constexpr int32_t kRate = 44100;
constexpr int32_t kBlock = 256;
constexpr int32_t kFFTSize = 512;
constexpr int32_t kOverlap = 2;
constexpr size_t kFrames = kRate;

// Pin numbers of the spectral modules: frequency before magnitude.
constexpr int32_t kFrequencyPin = 0;
constexpr int32_t kMagnitudePin = 1;

// 0 before sample `at`, 1 from it on: a gate that opens once.
class OpensAt : public Nodlet {
public:
    explicit OpensAt(uint64_t at) : at_(at)
    {
        declare("com.tarvik.test.OpensAt", "Opens At");
        setChannels(SignalSample, 0, 1);
    }
    void process() override
    {
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            out[k] = played_++ >= at_ ? 1.0 : 0.0;
    }

private:
    uint64_t at_;
    uint64_t played_ = 0;
};

// Each host has a device manager of its own, gone after the host.
struct FreshDevices {
    FreshDevices() { DeviceManager::destroy(); }
    ~FreshDevices() { DeviceManager::destroy(); }
};

// A patch host on the spectral settings the expectations use.
struct SpectralHost : FreshDevices {
    SpectralHost() : host(kRate, kBlock)
    {
        host.instance().resetStaticDSP(kRate, kBlock, kFFTSize, kOverlap, -1, false);
    }
    PatchHost host;
};

std::vector<Sample> throughWave(const std::vector<Sample>& samples, const std::string& path)
{
    return test::throughWave(samples, path, kRate, kFrames);
}

class SpectralRender : public ::testing::Test {
protected:
    SpectralRender()
    {
        RUVO::Factory::destroy();
        EXPECT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
        MediaPool::destroy();
        pool = MediaPool::instance();
    }
    ~SpectralRender() override
    {
        MediaPool::destroy();
        RUVO::Factory::destroy();
    }
    ScratchFolder folder;
    MediaPool* pool = nullptr;
};

// A tone analysed and resynthesised in a patch rendered offline comes back
// as the input delayed by N - H.
TEST_F(SpectralRender, AnalysedAndResynthesisedToneIsTheDelayedInput)
{
    std::vector<Sample> input, output;
    std::vector<float> window;
    {
        SpectralHost spectral;
        PatchHost& host = spectral.host;
        auto& tone = host.add(new ToneSource(1234.5, 0.5));
        auto& fft = host.add(new FFT());
        auto& ifft = host.add(new iFFT());
        auto& in = host.add(new CaptureSink(1, kFrames + 4096));
        auto& out = host.add(new CaptureSink(1, kFrames + 4096));
        ASSERT_TRUE(host.link(tone, 0, fft, 0));
        ASSERT_TRUE(host.link(fft, kFrequencyPin, ifft, kFrequencyPin));
        ASSERT_TRUE(host.link(fft, kMagnitudePin, ifft, kMagnitudePin));
        ASSERT_TRUE(host.link(ifft, 0, out, 0));
        ASSERT_TRUE(host.link(tone, 0, in, 0));
        const DSPInfo* dsp = host.instance().getDSPInfo();
        window.assign(dsp->windowsFloat[DSPInfo::Hanning], dsp->windowsFloat[DSPInfo::Hanning] + kFFTSize);
        ASSERT_TRUE(host.renderOffline(kFrames + kBlock));
        input = in.recorded();
        output = out.recorded();
    }
    ASSERT_GE(input.size(), kFrames);
    ASSERT_GE(output.size(), kFrames);
    const std::vector<Sample> wave = throughWave(output, folder / "round-trip.wav");
    ASSERT_EQ(wave.size(), kFrames);

    EXPECT_GT(*std::max_element(wave.begin(), wave.end()), 0.5);  // not two silences alike
    constexpr int hop = kFFTSize / kOverlap;
    constexpr int delay = kFFTSize - hop;
    const double tolerance = sizeof(Sample) == 8 ? 2e-3 : 2e-2;
    double worst = 0.0;
    for (size_t t = delay; t < kFrames; ++t) {
        const long s = static_cast<long>(t) - delay;
        const double expected = finishedGain(window.data(), s, kFFTSize, kOverlap) * input[static_cast<size_t>(s)];
        worst = std::max(worst, std::abs(wave[t] - expected));
    }
    EXPECT_LT(worst, tolerance);
}

// A tone frozen and saved as an analysis file (under a path longer than a
// short event text, so the load must read the whole of it), then looped
// from the media pool and resynthesised: the rendered WAV file peaks at the
// tone's frequency.
TEST_F(SpectralRender, AFrozenToneLoopedFromItsFileSoundsAtItsFrequency)
{
    // On bin 12's centre: a whole number of turns per hop, so the frames of
    // the oscillator bank, which each run N samples from where the last one
    // ended, stay in phase where they overlap.
    constexpr double kTone = 12.0 * kRate / kFFTSize;
    const std::string deep = folder / (std::string(120, 'a') + "/" + std::string(120, 'b'));
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/frozen.pv";
    ASSERT_GT(path.size(), 256u);
    {
        SpectralHost spectral;
        PatchHost& host = spectral.host;
        auto& tone = host.add(new ToneSource(kTone, 0.5));
        auto& fft = host.add(new FFT());
        auto& gate = host.add(new OpensAt(32 * kBlock));
        auto& freeze = host.add(new SpectralFreeze());
        ASSERT_TRUE(host.link(tone, 0, fft, 0));
        ASSERT_TRUE(host.link(gate, 0, freeze, SpectralFreeze::Gate));
        ASSERT_TRUE(host.link(fft, kFrequencyPin, freeze, 2 + kFrequencyPin));
        ASSERT_TRUE(host.link(fft, kMagnitudePin, freeze, 2 + kMagnitudePin));
        // Processing is pulled from the patch's ends: the freeze is heard.
        auto& ifft = host.add(new iFFT());
        auto& out = host.add(new CaptureSink(1, 64 * kBlock + 4096));
        ASSERT_TRUE(host.link(freeze, kFrequencyPin, ifft, kFrequencyPin));
        ASSERT_TRUE(host.link(freeze, kMagnitudePin, ifft, kMagnitudePin));
        ASSERT_TRUE(host.link(ifft, 0, out, 0));
        ASSERT_TRUE(host.renderOffline(64 * kBlock));
        freeze.setParameterString(freeze.getParameter(SpectralFreeze::ParamFile), path);
        ASSERT_TRUE(freeze.executeCommand(SpectralFreeze::kSaveCommand, ""));
    }
    const std::string name = pool->nameOf(path);
    ASSERT_EQ(name, "frozen.pv");
    const auto* analysis = dynamic_cast<const PVOCFile*>(pool->findFileByName(name));
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->frameCount, kBlock * kOverlap / kFFTSize);

    std::vector<Sample> output;
    {
        SpectralHost spectral;
        PatchHost& host = spectral.host;
        auto& looper = host.add(new SpectralFileLooper());
        auto& resynthesizer = host.add(new SpectralResynthesizer());
        auto& out = host.add(new CaptureSink(1, kFrames + 4096));
        ASSERT_TRUE(host.link(looper, kFrequencyPin, resynthesizer, kFrequencyPin));
        ASSERT_TRUE(host.link(looper, kMagnitudePin, resynthesizer, kMagnitudePin));
        ASSERT_TRUE(host.link(resynthesizer, 0, out, 0));
        Parameter* file = looper.getParameter(SpectralFileLooper::ParamFile);
        looper.setParameterString(file, name);
        looper.fireParameterUpdate(file, true);
        ASSERT_TRUE(host.renderOffline(kFrames + kBlock));
        output = out.recorded();
    }
    ASSERT_GE(output.size(), kFrames);
    const std::vector<Sample> wave = throughWave(output, folder / "frozen.wav");
    ASSERT_EQ(wave.size(), kFrames);

    // 0.1 s from the middle: 10 Hz bins.
    const std::vector<double> spectrum = amplitudeSpectrum(wave, kFrames / 2, kRate / 10);
    const size_t loudest = static_cast<size_t>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
    EXPECT_NEAR(static_cast<double>(loudest) * 10.0, kTone, 10.0);
    EXPECT_GT(spectrum[loudest], 0.05);
}

} // namespace spectral_render_test
} // namespace tarvik::test
