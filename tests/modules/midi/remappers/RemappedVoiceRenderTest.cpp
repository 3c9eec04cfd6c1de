#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/StagedEnvelopes.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/Constant.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/remappers/MultiRemappers.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvik::remapped_voice_render_test {

// A keyboard voice whose notes pass a note remapper (60 -> 67) and a
// controller transposer before the note extractor: a trigger clock and
// constants (note 60 as 261.6 Hz) into the note creator, then the two
// remappers, the extractor, an oscillator shaped by an ADSR envelope;
// rendered offline at 48 kHz into a WAV file. The notes start on the clock's
// samples and sound at the remapped pitch (392 Hz).
TEST(RemappedVoiceRender, RemappedNotesSoundOnTheClockSamples)
{
    constexpr int kVoiceRate = 48000;
    constexpr int kEvery = 12000;
    test::LogCapture quiet;
    test::ScratchFolder folder;
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    std::vector<Sample> triggers;
    {
        test::PatchHost host(kVoiceRate, 64);
        auto& pitch = host.add(new Constant);
        auto& one = host.add(new Constant);
        auto& length = host.add(new Constant);
        auto& clock = host.add(new TriggerClock);
        auto& creator = host.add(new NodletMIDINoteCreator);
        auto& remapper = host.add(new MIDINoteRemapperMulti);
        auto& transposer = host.add(new MIDICCTransposer);
        auto& extractor = host.add(new NodletMIDIToFreqAmp);
        auto& envelope = host.add(new ADSREnvelope);
        auto& tone = host.add(new ToneGenerator);
        auto& sound = host.add(new test::CaptureSink(1, 2 * kVoiceRate));
        auto& trigger = host.add(new test::CaptureSink(1, 2 * kVoiceRate));
        test::PatchHost::setAndTell(pitch, Constant::Value, 261.6255798339844);
        test::PatchHost::setAndTell(one, Constant::Value, 1.0);
        test::PatchHost::setAndTell(length, Constant::Value, kEvery);
        test::PatchHost::setAndTell(clock, TriggerClock::Activate, 1);
        test::PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
        ASSERT_TRUE(host.link(length, 0, clock, TriggerClock::Length));
        ASSERT_TRUE(host.link(pitch, 0, creator, NodletMIDINoteCreator::Frequency));
        ASSERT_TRUE(host.link(one, 0, creator, NodletMIDINoteCreator::Amplitude));
        ASSERT_TRUE(host.link(one, 0, creator, NodletMIDINoteCreator::Gate));
        ASSERT_TRUE(host.link(clock, 0, creator, NodletMIDINoteCreator::Trigger));
        test::PatchHost::setAndTell(remapper, 60, 67);
        test::PatchHost::setAndTell(transposer, MIDICCTransposer::NumberOffset, 5);
        ASSERT_TRUE(host.link(creator, 0, remapper, 0));
        ASSERT_TRUE(host.link(remapper, 0, transposer, 0));
        ASSERT_TRUE(host.link(transposer, 0, extractor, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, tone, ToneGenerator::Frequency));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Gate, envelope, ParameterEnvelope::GateIn));
        ASSERT_TRUE(host.link(envelope, ParameterEnvelope::EnvelopeOut, tone, ToneGenerator::Amplitude));
        ASSERT_TRUE(host.link(tone, 0, sound, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Trigger, trigger, 0));

        ASSERT_TRUE(host.renderOffline(kVoiceRate));
        ASSERT_GE(sound.recorded().size(), size_t(kVoiceRate));
        ASSERT_GE(trigger.recorded().size(), size_t(kVoiceRate));
        triggers.assign(trigger.recorded().begin(), trigger.recorded().begin() + kVoiceRate);

        std::vector<float> rendered(sound.recorded().begin(), sound.recorded().begin() + kVoiceRate);
        PxAudioFile file(folder / "voice.wav");
        ASSERT_TRUE(file.openForWrite(kVoiceRate, 32, 1, 0));
        ASSERT_TRUE(file.write(rendered.data(), kVoiceRate));
        ASSERT_TRUE(file.closeHandle());
    }

    // The gate opens at sample 0 and every clock trigger restarts the note.
    std::vector<size_t> starts;
    for (size_t s = 0; s < triggers.size(); ++s)
        if (triggers[s] == Sample(1))
            starts.push_back(s);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], 0u);
    for (size_t k = 1; k < starts.size(); ++k)
        EXPECT_EQ(starts[k] % kEvery, kEvery - 1) << "the clock fires on the last sample of each period";

    PxAudioFile back(folder / "voice.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kVoiceRate));
    const Sample* data = back.getChannelData(0);
    const std::vector<Sample> wave(data, data + kVoiceRate);
    // 4800 samples from the middle of the second note: 10 Hz bins.
    const std::vector<double> spectrum = test::amplitudeSpectrum(wave, starts[1] + 2000, 4800);
    const size_t peak = size_t(std::max_element(spectrum.begin() + 1, spectrum.end()) - spectrum.begin());
    EXPECT_NEAR(double(peak) * 10.0, 392.0, 10.0);
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

} // namespace tarvik::remapped_voice_render_test
