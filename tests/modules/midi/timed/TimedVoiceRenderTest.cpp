#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "modules/generators/StagedEnvelopes.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/midi/timed/NodletArpeggiator.h"
#include "modules/midi/timed/NodletMIDIEcho.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvik {
namespace timed_voice_render_test {

// A patch as a user builds it: the step sequencer holds a C major chord
// (60, 64, 67) for its first five steps (15000 samples at 120 bpm and
// 48 kHz); the arpeggiator ("Up", "1/16": a step every 6000 samples, notes
// of 5400) plays it once; the echo ("1/4": 24000 samples, decay 0.3, mono)
// repeats each arpeggio note twice; the note extractor, an oscillator and an
// ADSR sound it, rendered offline into a WAV file. Every note starts on the
// sample computed here, at the pitch of its note.
TEST(TimedVoiceRender, ChordThroughArpeggiatorAndEcho)
{
    constexpr int kRate = 48000;
    constexpr int kLength = 72000;
    test::LogCapture quiet;
    test::ScratchFolder folder;
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    std::vector<Sample> triggers;
    {
        test::PatchHost host(kRate, 64);
        auto& seq = host.add(new MIDIStepSequencer);
        auto& arp = host.add(new NodletArpeggiator);
        auto& echo = host.add(new NodletMIDIEcho);
        auto& extractor = host.add(new NodletMIDIToFreqAmp);
        auto& envelope = host.add(new ADSREnvelope);
        auto& tone = host.add(new ToneGenerator);
        auto& sound = host.add(new test::CaptureSink(1, kLength + kRate));
        auto& trigger = host.add(new test::CaptureSink(1, kLength + kRate));
        for (int note : {60, 64, 67}) {
            seq.bank().setCell(0, 0, note, 100);
            for (int step = 1; step < 5; ++step)
                seq.bank().setCell(0, step, note, -1);
        }
        test::PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
        test::PatchHost::setAndTell(seq, MIDIStepSequencer::ParamPlay, 1);
        ASSERT_TRUE(host.link(seq, 0, arp, 0));
        ASSERT_TRUE(host.link(arp, 0, echo, 0));
        ASSERT_TRUE(host.link(echo, 0, extractor, 0));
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
        PxAudioFile file(folder / "arpeggio.wav");
        ASSERT_TRUE(file.openForWrite(kRate, 32, 1, 0));
        ASSERT_TRUE(file.write(rendered.data(), kLength));
        ASSERT_TRUE(file.closeHandle());
    }

    // The arpeggio at 0, 6000 and 12000; its echoes one and two quarter
    // notes (24000 samples) later.
    const int notes[] = {60, 64, 67};
    std::vector<std::pair<size_t, int>> expected;
    for (int generation = 0; generation < 3; ++generation)
        for (int k = 0; k < 3; ++k)
            expected.push_back({size_t(generation * 24000 + k * 6000), notes[k]});
    std::vector<size_t> starts;
    for (size_t s = 0; s < triggers.size(); ++s)
        if (triggers[s] == Sample(1))
            starts.push_back(s);
    ASSERT_EQ(starts.size(), expected.size());

    PxAudioFile back(folder / "arpeggio.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kLength));
    const Sample* data = back.getChannelData(0);
    const std::vector<Sample> wave(data, data + kLength);
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(starts[k], expected[k].first) << k;
        // 4800 samples inside the note: 10 Hz bins.
        const std::vector<double> spectrum = test::amplitudeSpectrum(wave, starts[k] + 300, 4800);
        const size_t peak = size_t(std::max_element(spectrum.begin() + 1, spectrum.end()) - spectrum.begin());
        const double hz = 440.0 * std::pow(2.0, (expected[k].second - 69) / 12.0);
        EXPECT_NEAR(double(peak) * 10.0, hz, 10.0) << k;
    }
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

} // namespace timed_voice_render_test
} // namespace tarvik
