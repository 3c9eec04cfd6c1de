#pragma once
// A keyboard voice built from modules, rendered offline into a WAV file and
// read back: a trigger clock and constants (a pitch in Hz, an amplitude,
// gate open) into the note creator, its notes through whatever the caller
// puts between, then the note extractor into an oscillator whose amplitude
// is the extractor's (the note's velocity) times an ADSR envelope on the
// extractor's gate.
#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/StagedEnvelopes.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/BinaryOperator.h"
#include "modules/math/Constant.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tarvik::test {

struct VoiceRender {
    static constexpr int kRate = 48000;
    static constexpr int kEvery = 12000;  // samples between clock triggers

    std::vector<size_t> starts;  // samples where the extractor's trigger fired
    double peakHz = 0.0;         // of the second note, in 10 Hz bins
    double level = 0.0;          // the largest sample of the second note's middle

    // Between takes the host and the creator and returns the module whose
    // MIDI output 0 feeds the extractor (the creator itself for none).
    using Between = std::function<Nodlet&(PatchHost&, Nodlet&)>;

    // amplitude (0..1) sets the velocity of the notes created.
    static VoiceRender run(double pitchHz, const Between& between, double amplitude = 1.0)
    {
        VoiceRender result;
        LogCapture quiet;
        ScratchFolder folder;
        DeviceManager::destroy();
        RUVO::Factory::destroy();
        EXPECT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
        std::vector<Sample> triggers;
        {
            PatchHost host(kRate, 64);
            auto& pitch = host.add(new Constant);
            auto& one = host.add(new Constant);
            auto& loudness = host.add(new Constant);
            auto& length = host.add(new Constant);
            auto& clock = host.add(new TriggerClock);
            auto& creator = host.add(new NodletMIDINoteCreator);
            Nodlet& last = between(host, creator);
            auto& extractor = host.add(new NodletMIDIToFreqAmp);
            auto& envelope = host.add(new ADSREnvelope);
            auto& times = host.add(new BinaryOperator);
            auto& tone = host.add(new ToneGenerator);
            auto& sound = host.add(new CaptureSink(1, 2 * kRate));
            auto& trigger = host.add(new CaptureSink(1, 2 * kRate));
            PatchHost::setAndTell(pitch, Constant::Value, pitchHz);
            PatchHost::setAndTell(one, Constant::Value, 1.0);
            PatchHost::setAndTell(loudness, Constant::Value, amplitude);
            PatchHost::setAndTell(times, BinaryOperator::Operator, BinaryOperator::Multiply);
            PatchHost::setAndTell(length, Constant::Value, kEvery);
            PatchHost::setAndTell(clock, TriggerClock::Activate, 1);
            PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
            EXPECT_TRUE(host.link(length, 0, clock, TriggerClock::Length));
            EXPECT_TRUE(host.link(pitch, 0, creator, NodletMIDINoteCreator::Frequency));
            EXPECT_TRUE(host.link(loudness, 0, creator, NodletMIDINoteCreator::Amplitude));
            EXPECT_TRUE(host.link(one, 0, creator, NodletMIDINoteCreator::Gate));
            EXPECT_TRUE(host.link(clock, 0, creator, NodletMIDINoteCreator::Trigger));
            EXPECT_TRUE(host.link(last, 0, extractor, 0));
            EXPECT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, tone, ToneGenerator::Frequency));
            EXPECT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Gate, envelope, ParameterEnvelope::GateIn));
            EXPECT_TRUE(host.link(envelope, ParameterEnvelope::EnvelopeOut, times, BinaryOperator::Left));
            EXPECT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Amplitude, times, BinaryOperator::Right));
            EXPECT_TRUE(host.link(times, BinaryOperator::Result, tone, ToneGenerator::Amplitude));
            EXPECT_TRUE(host.link(tone, 0, sound, 0));
            EXPECT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Trigger, trigger, 0));

            EXPECT_TRUE(host.renderOffline(kRate));
            if (sound.recorded().size() < size_t(kRate) || trigger.recorded().size() < size_t(kRate)) {
                ADD_FAILURE() << "short render";
                return result;
            }
            triggers.assign(trigger.recorded().begin(), trigger.recorded().begin() + kRate);
            std::vector<float> rendered(sound.recorded().begin(), sound.recorded().begin() + kRate);
            PxAudioFile file(folder / "voice.wav");
            EXPECT_TRUE(file.openForWrite(kRate, 32, 1, 0));
            EXPECT_TRUE(file.write(rendered.data(), kRate));
            EXPECT_TRUE(file.closeHandle());
        }
        for (size_t s = 0; s < triggers.size(); ++s)
            if (triggers[s] == Sample(1))
                result.starts.push_back(s);
        PxAudioFile back(folder / "voice.wav");
        EXPECT_EQ(back.load(), PxAudioFile::Loaded);
        EXPECT_EQ(back.getNumFrames(), uint32_t(kRate));
        if (result.starts.size() >= 2 && back.getNumFrames() == uint32_t(kRate)) {
            const Sample* data = back.getChannelData(0);
            const std::vector<Sample> wave(data, data + kRate);
            // 4800 samples from the middle of the second note: 10 Hz bins.
            const std::vector<double> spectrum = amplitudeSpectrum(wave, result.starts[1] + 2000, 4800);
            const size_t peak =
                size_t(std::max_element(spectrum.begin() + 1, spectrum.end()) - spectrum.begin());
            result.peakHz = double(peak) * 10.0;
            for (size_t s = result.starts[1] + 2000; s < result.starts[1] + 6800 && s < wave.size(); ++s)
                result.level = std::max(result.level, double(std::fabs(wave[s])));
        }
        DeviceManager::destroy();
        RUVO::Factory::destroy();
        return result;
    }
};

} // namespace tarvik::test
