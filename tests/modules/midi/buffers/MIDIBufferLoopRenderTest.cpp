/*
 * Plays a three-note phrase through a chain of note creator, MIDI buffer, note extractor and tone
 * generator, renders it offline and compares the result with the phrase. PhraseSource supplies
 * gate and pitch for the first pass only, so the notes of the second and third pass have to come
 * from the buffer. Sinks record sound, triggers and pitch; the sound also goes through a WAV file
 * and is read back before its level is measured. The device manager and the file factory are
 * shared singletons, so they are reset before the host is built and again once it is gone.
 */
#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/midi/buffers/MIDIBuffer.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace midi_buffer_render_test {

// The loop length below is worked out from this rate (48000 * 0.2 s = 9600), so the two have to
// change together.
constexpr int kRenderRate = 48000;
// "Buffer Length" 200 ms at 48 kHz.
constexpr size_t kLoop = 9600;

// A note sounds on the half-open range [start, end), in samples from the start of the phrase. The
// last end, 6500, lies below kLoop, so no note is held across the wrap.
struct PhraseNote {
    size_t start, end;
    double frequency;
};
// Equal-tempered pitches of MIDI notes 60, 64 and 67: whole note numbers can carry them, so they
// come back within the 0.01 allowed below.
constexpr PhraseNote kPhrase[] = {{1000, 2000, 261.6255798339844}, {3000, 4000, 329.6275634765625},
                                  {5000, 6500, 391.9954528808594}};

// The gate and pitch of a three-note phrase, played once from the first
// sample on: the note creator turns them into notes.
class PhraseSource : public Nodlet {
public:
    PhraseSource()
    {
        declare("com.tarvik.test.Phrase", "Phrase");
        setChannels(SignalSample, 0, 2);
    }
    void process() override
    {
        Sample* gate = samplePorts().out(0);
        Sample* pitch = samplePorts().out(1);
        // position_ counts on across blocks and does not wrap, which keeps the phrase from playing
        // a second time.
        for (uint32_t k = 0; k < dsp().bufferSize; ++k, ++position_) {
            gate[k] = 0;
            pitch[k] = kPhrase[0].frequency;
            for (const PhraseNote& note : kPhrase) {
                if (position_ >= note.start && position_ < note.end) {
                    gate[k] = 1;
                    pitch[k] = note.frequency;
                }
            }
        }
    }

private:
    size_t position_ = 0;
};

// Root mean square of data[from, from + count). The count must not be 0, and the caller keeps the
// range inside the data.
double rms(const Sample* data, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(data[i]) * double(data[i]);
    return std::sqrt(sum / double(count));
}

// A phrase from the note creator captured by the MIDI buffer and looped:
// the note extractor's voice, rendered offline into a WAV file, starts
// every note again exactly one loop later, at its pitch, and is silent
// between the notes (no note doubled, none left hanging).
TEST(MIDIBufferLoopRender, APhraseRepeatsAtTheLoopLength)
{
    test::LogCapture quiet;
    test::ScratchFolder folder;
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    constexpr size_t kFrames = 3 * kLoop;
    std::vector<Sample> triggers;
    std::vector<Sample> pitches;
    {
        // The host lives in this inner block only. The vectors declared outside keep what the
        // later checks need, and the host is gone before the singletons are destroyed.
        test::PatchHost host(kRenderRate, 64);
        auto& phrase = host.add(new PhraseSource);
        auto& one = host.add(new test::ToneSource(0.0, 0.0));
        auto& creator = host.add(new NodletMIDINoteCreator);
        auto& buffer = host.add(new MIDIBuffer);
        auto& extractor = host.add(new NodletMIDIToFreqAmp);
        auto& tone = host.add(new ToneGenerator);
        auto& sound = host.add(new test::CaptureSink(1, 4 * kLoop));
        auto& trigger = host.add(new test::CaptureSink(1, 4 * kLoop));
        auto& pitch = host.add(new test::CaptureSink(1, 4 * kLoop));
        test::PatchHost::setAndTell(buffer, MIDIBuffer::BufferLength, 200);
        test::PatchHost::setAndTell(buffer, MIDIBuffer::BufferMode, MIDIBuffer::Capture);
        // Without a glide the pitch can be compared only 100 samples after a note starts.
        test::PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
        ASSERT_TRUE(host.link(phrase, 1, creator, NodletMIDINoteCreator::Frequency));
        ASSERT_TRUE(host.link(phrase, 0, creator, NodletMIDINoteCreator::Amplitude));
        ASSERT_TRUE(host.link(phrase, 0, creator, NodletMIDINoteCreator::Gate));
        ASSERT_TRUE(host.link(one, 0, creator, NodletMIDINoteCreator::Trigger));
        ASSERT_TRUE(host.link(creator, 0, buffer, 0));
        ASSERT_TRUE(host.link(buffer, 0, extractor, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, tone, ToneGenerator::Frequency));
        // The gate sets the amplitude, so a note left hanging would be heard in the windows that
        // must be silent.
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Gate, tone, ToneGenerator::Amplitude));
        ASSERT_TRUE(host.link(tone, 0, sound, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Trigger, trigger, 0));
        ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, pitch, 0));

        ASSERT_TRUE(host.renderOffline(kFrames));
        ASSERT_GE(sound.recorded().size(), kFrames);
        triggers.assign(trigger.recorded().begin(), trigger.recorded().begin() + kFrames);
        pitches.assign(pitch.recorded().begin(), pitch.recorded().begin() + kFrames);
        std::vector<float> rendered(sound.recorded().begin(), sound.recorded().begin() + kFrames);
        PxAudioFile file(folder / "loop.wav");
        ASSERT_TRUE(file.openForWrite(kRenderRate, 32, 1, 0));
        ASSERT_TRUE(file.write(rendered.data(), kFrames));
        ASSERT_TRUE(file.closeHandle());
    }

    // A start is a sample whose trigger is exactly 1. A pulse longer than one sample or a doubled
    // note would add entries and fail the comparison with the nine expected starts: 1000, 3000,
    // 5000, then 10600 and so on.
    std::vector<size_t> starts;
    for (size_t s = 0; s < triggers.size(); ++s)
        if (triggers[s] == Sample(1))
            starts.push_back(s);
    std::vector<size_t> expected;
    for (size_t pass = 0; pass < 3; ++pass)
        for (const PhraseNote& note : kPhrase)
            expected.push_back(note.start + pass * kLoop);
    EXPECT_EQ(starts, expected);

    PxAudioFile back(folder / "loop.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kFrames));
    const Sample* wave = back.getChannelData(0);
    for (size_t pass = 0; pass < 3; ++pass) {
        for (const PhraseNote& note : kPhrase) {
            // The windows cover samples 100 to 499 after each start and end. Notes and gaps last
            // at least 1000 samples, so no window touches the next edge, and the last one stops at
            // 26200 of 28800 frames.
            const size_t start = note.start + pass * kLoop, end = note.end + pass * kLoop;
            EXPECT_NEAR(pitches[start + 100], note.frequency, 0.01) << start;
            EXPECT_GT(rms(wave, start + 100, 400), 0.3) << start;
            EXPECT_LT(rms(wave, end + 100, 400), 1e-6) << end;
        }
    }
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

} // namespace midi_buffer_render_test
} // namespace tarvik
