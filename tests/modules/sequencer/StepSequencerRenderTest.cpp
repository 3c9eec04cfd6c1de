#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "modules/generators/StagedEnvelopes.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik::step_sequencer_render_test {
namespace {

// A patch as a user builds it: a note on every step of the sequencer into
// the note extractor, an oscillator and an ADSR envelope on the extractor's
// gate, rendered offline at 48 kHz into a WAV file. At 120 BPM a step is
// 0.125 quarter note, 3000 samples: every note starts on its step's sample
// (as the block's window maps onto it) and sounds.
TEST(StepSequencerRender, NoteOnEveryStepStartsEvery3000Samples)
{
    constexpr int kRate = 48000;
    constexpr int kStepSamples = 3000;
    constexpr int kLength = 2 * kRate + 4 * kStepSamples;  // past the first cycle's end
    test::LogCapture quiet;
    test::ScratchFolder folder;
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    std::vector<Sample> triggers;
    {
        test::PatchHost host(kRate, 64);
        auto& seq = host.add(new MIDIStepSequencer);
        auto& extractor = host.add(new NodletMIDIToFreqAmp);
        auto& envelope = host.add(new ADSREnvelope);
        auto& tone = host.add(new ToneGenerator);
        auto& sound = host.add(new test::CaptureSink(1, kLength + kRate));
        auto& trigger = host.add(new test::CaptureSink(1, kLength + kRate));
        for (int step = 0; step < 32; ++step)
            seq.bank().setCell(0, step, 60, 100);
        test::PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
        test::PatchHost::setAndTell(seq, MIDIStepSequencer::ParamPlay, 1);
        ASSERT_TRUE(host.link(seq, 0, extractor, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, tone, ToneGenerator::Frequency));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Gate, envelope, ParameterEnvelope::GateIn));
        ASSERT_TRUE(host.link(envelope, ParameterEnvelope::EnvelopeOut, tone, ToneGenerator::Amplitude));
        ASSERT_TRUE(host.link(tone, 0, sound, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Trigger, trigger, 0));

        ASSERT_TRUE(host.renderOffline(kLength));
        ASSERT_GE(sound.recorded().size(), size_t(kLength));
        ASSERT_GE(trigger.recorded().size(), size_t(kLength));
        triggers.assign(trigger.recorded().begin(), trigger.recorded().begin() + kLength);
        std::vector<float> rendered(sound.recorded().begin(), sound.recorded().begin() + kLength);
        PxAudioFile file(folder / "steps.wav");
        ASSERT_TRUE(file.openForWrite(kRate, 32, 1, 0));
        ASSERT_TRUE(file.write(rendered.data(), kLength));
        ASSERT_TRUE(file.closeHandle());
    }

    std::vector<size_t> starts;
    for (size_t s = 0; s < triggers.size(); ++s)
        if (triggers[s] == Sample(1))
            starts.push_back(s);
    // A block of 64 samples spreads its window over samples 0 .. 63: a step
    // r samples into a block starts at trunc(r x 63 / 64) there.
    std::vector<size_t> expected;
    for (size_t step = 0;; step += kStepSamples) {
        const size_t at = step / 64 * 64 + step % 64 * 63 / 64;
        if (at >= size_t(kLength))
            break;
        expected.push_back(at);
    }
    EXPECT_EQ(starts, expected);

    PxAudioFile back(folder / "steps.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kLength));
    const Sample* data = back.getChannelData(0);
    // Every step sounds: energy in the first millisecond after each onset.
    for (size_t k = 0; k < starts.size(); ++k) {
        double energy = 0.0;
        for (size_t s = starts[k] + 10; s < starts[k] + 60; ++s)
            energy += double(data[s]) * data[s];
        EXPECT_GT(energy, 1e-6) << "step " << k;
    }
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

} // namespace
} // namespace tarvik::step_sequencer_render_test
