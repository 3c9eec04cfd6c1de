#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"
#include "support/WaveFiles.h"

#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/parameters/Parameter.h"
#include "modules/math/Constant.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/StagedEnvelopes.h"
#include "modules/generators/ToneGenerator.h"
#include "platform/hosttime/PHostTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace envelopedsawrendertest {

constexpr int32_t kRenderRate = 48000;
constexpr size_t kRenderFrames = 2 * kRenderRate;

void set(Nodlet& module, int id, double value)
{
    Parameter* p = module.getParameter(id);
    ASSERT_NE(p, nullptr);
    if (p->getType() == Parameter::BoolType)
        module.setParameterBool(p, value != 0);
    else
        module.setParameterDouble(p, value);
    module.fireParameterUpdate(p, true);
}

Constant& constant(PatchHost& host, double value)
{
    auto& c = host.add(new Constant());
    set(c, Constant::Value, value);
    return c;
}

// Samples after which a running sum of step first reaches `to` (from
// `from`, rising or falling), as the stage formulas add them.
int stepsToReach(double from, double to, double step)
{
    int n = 0;
    for (double v = from; step > 0 ? v < to : v > to; v += step)
        ++n;
    return n;
}

// A band-limited saw at 220 Hz whose amplitude is an ADSR gated by a gate
// clock (0.5 s open, restarted every second by a trigger clock), rendered
// offline for 2 s into a WAV file and read back: the envelope's stages
// begin and end on the samples the stage formulas give, and a stretch of
// the sustain holds only harmonics of 220 Hz.
TEST(EnvelopedSawRender, StagesFallOnTheirSamplesAndTheSustainHoldsOnlyHarmonics)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    std::vector<Sample> audio, envelope;
    {
        DeviceManager::destroy();
        PatchHost host(kRenderRate, 64);
        auto& saw = host.add(new ToneGenerator());
        set(saw, ToneGenerator::WaveType, ToneGenerator::Saw);
        auto& adsr = host.add(new ADSREnvelope());
        set(adsr, adsr.idOf(ParameterEnvelope::Attack), 10);     // 480 samples
        set(adsr, adsr.idOf(ParameterEnvelope::Decay), 20);      // 960
        set(adsr, adsr.idOf(ParameterEnvelope::Sustain), 50);
        set(adsr, adsr.idOf(ParameterEnvelope::Release), 100);   // 4800
        auto& gate = host.add(new GateClock());
        auto& every = host.add(new TriggerClock());
        host.link(constant(host, 220), 0, saw, ToneGenerator::Frequency);
        host.link(constant(host, kRenderRate / 2), 0, gate, GateClock::Length);
        host.link(constant(host, kRenderRate), 0, every, TriggerClock::Length);
        host.link(every, 0, gate, GateClock::Reset);
        host.link(gate, 0, adsr, ParameterEnvelope::GateIn);
        host.link(adsr, ParameterEnvelope::EnvelopeOut, saw, ToneGenerator::Amplitude);
        auto& audioSink = host.add(new CaptureSink(1, kRenderFrames + 4096));
        auto& envelopeSink = host.add(new CaptureSink(1, kRenderFrames + 4096));
        host.link(saw, 0, audioSink, 0);
        host.link(adsr, ParameterEnvelope::EnvelopeOut, envelopeSink, 0);
        set(gate, SampleClock::Activate, 1);
        set(every, SampleClock::Activate, 1);

        DeviceManager& devices = *DeviceManager::instance();
        NodletInstance* instance = &host.instance();
        instance->setOffline(true);
        devices.setOffline(instance, true);
        ASSERT_TRUE(devices.playStop(instance, true));
        const uint64_t start = PHostTimeNanos();
        while (devices.getProcessCount(instance) < kRenderFrames + 128 && PHostTimeNanos() - start < 20000000000ull)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(devices.playStop(instance, false));
        audio = audioSink.recorded();
        envelope = envelopeSink.recorded();
    }
    DeviceManager::destroy();
    ASSERT_GE(audio.size(), kRenderFrames);
    ASSERT_GE(envelope.size(), kRenderFrames);

    // To WAV and back (32-bit float, mono).
    const std::string path = folder / "enveloped-saw.wav";
    {
        std::vector<float> frames(audio.begin(), audio.begin() + kRenderFrames);
        PxAudioFile file(path);
        ASSERT_TRUE(file.openForWrite(kRenderRate, 32, 1, 0));
        ASSERT_TRUE(file.write(frames.data(), static_cast<int64_t>(frames.size())));
        ASSERT_TRUE(file.closeHandle());
    }
    SF_INFO info;
    const std::vector<float> wave = readWave(path, info);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(kRenderFrames));
    EXPECT_EQ(info.samplerate, kRenderRate);
    for (size_t i = 0; i < wave.size(); i += 997)
        ASSERT_EQ(wave[i], static_cast<float>(audio[i])) << i;

    // The gate opens on the first sample rendered and again on the trigger
    // clock's first trigger, 47999 samples later.
    ASSERT_EQ(envelope[0], Sample(1.0 / 480));
    const int attack = stepsToReach(0, 1, 1.0 / 480);
    const int decay = stepsToReach(1, 0.5, -0.5 / 960);
    const int release = stepsToReach(0.5, 0, -0.5 / 4800);
    for (size_t note : {size_t(0), size_t(47999)}) {
        SCOPED_TRACE(note);
        const size_t peak = note + attack - 1;
        const size_t sustain = peak + decay;
        const size_t closed = note + 24000;
        // Values next to a boundary as the formulas give them (within the
        // float outputs of Nodlet32).
        EXPECT_NEAR(envelope[peak - 1], (attack - 1) / 480.0, 1e-6);
        EXPECT_EQ(envelope[peak], 1);
        EXPECT_NEAR(envelope[sustain - 1], 1 - (decay - 1) * 0.5 / 960, 1e-6);
        EXPECT_EQ(envelope[sustain], Sample(0.5));
        EXPECT_EQ(envelope[closed - 1], Sample(0.5));
        EXPECT_LT(envelope[closed], Sample(0.5));
        EXPECT_NEAR(envelope[closed + release - 2], 0.5 - (release - 1) * 0.5 / 4800, 1e-6);
        EXPECT_EQ(envelope[closed + release - 1], 0);
        for (size_t k = closed + release; k < note + 47999 && k < kRenderFrames; ++k)
            ASSERT_EQ(envelope[k], 0) << k;
    }

    // 4800 samples of the first sustain: 22 whole periods, harmonics on
    // every 22nd bin, nothing between them below 20 kHz. (Above it the
    // oscillator's blend toward the table with one more harmonic lets a
    // little of harmonic 110, past the Nyquist frequency, fold to 23.8 kHz.)
    std::vector<Sample> fromFile(wave.begin(), wave.end());
    auto spectrum = amplitudeSpectrum(fromFile, 4000, 4800);
    EXPECT_GT(spectrum[22], 0.1);
    spectrum.resize(2000);
    EXPECT_LT(strayLevel(spectrum, 22), -80.0);
}

} // namespace envelopedsawrendertest
} // namespace tarvik::test
