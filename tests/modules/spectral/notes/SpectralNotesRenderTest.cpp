/*
 * Renders one second of a whole patch offline and follows a 440 Hz tone from analysis to MIDI
 * note, to oscillator, to a file that is read back and measured. Two sinks record the oscillator
 * and the voice's frequency, while a side branch feeds an extractor from the same analysis.
 * Results are copied out of the patch before it is torn down, and the checks run on those copies.
 * The audio file factory has to be set up before the file is written.
 */
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/notes/SpectralBinMonitor.h"
#include "modules/spectral/notes/SpectralToMIDI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik::test {
namespace spectral_notes_render_test {

constexpr int32_t kNotesRate = 44100;
constexpr int32_t kNotesBlock = 256;
constexpr int32_t kNotesFFT = 1024;
constexpr uint64_t kNotesFrames = kNotesRate;

// One constant on sample output 0.
class HeldNumber : public Nodlet {
public:
    explicit HeldNumber(double value) : value_(value)
    {
        declare("com.tarvik.test.HeldNumber", "Held Number");
        setChannels(SignalSample, 0, 1);
    }
    void process() override
    {
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            out[k] = value_;
    }

private:
    double value_;
};

// Rising zero crossings per second over the samples from `from` on.
double crossingRate(const std::vector<float>& y, size_t from)
{
    // Counts rising crossings and keeps the sample index of the first and the last one.
    size_t first = 0, last = 0, count = 0;
    for (size_t i = from + 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0f && y[i] >= 0.0f) {
            if (count++ == 0)
                first = i;
            last = i;
        }
    // N crossings enclose N - 1 periods: crossings at 100, 200 and 300 give 2 * 44100 / 200 = 441
    // Hz. With fewer than two there is no distance to divide by, and the result is 0.
    return count > 1 ? (count - 1) * static_cast<double>(kNotesRate) / static_cast<double>(last - first) : 0.0;
}

// A 440 Hz tone analysed, turned into a MIDI note, that note into a voice
// and the voice into an oscillator, rendered offline and written to a WAV
// file: the file plays note 69. A terminal extractor reading the tone's bin
// on the same analysis hands its frequency to its parameter.
TEST(SpectralNotesRender, ToneThroughSpectralToMIDIPlaysItsNote)
{
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    const std::string path = folder / "note-69.wav";
    std::vector<Sample> played, pitch;
    int32_t sounding = -1;
    double extracted = 0.0;
    double parameter = 0.0;
    {
        // The host lives only in this scope, so it is gone before the DeviceManager is destroyed
        // below.
        DeviceManager::destroy();
        PatchHost host(kNotesRate, kNotesBlock);
        host.instance().resetStaticDSP(kNotesRate, kNotesBlock, kNotesFFT, 4, -1, false);
        auto& tone = host.add(new ToneSource(440.0, 0.9));
        auto& fft = host.add(new FFT());
        auto& toMIDI = host.add(new SpectralToMIDI());
        auto& voice = host.add(new NodletMIDIToFreqAmp());
        auto& oscillator = host.add(new ToneGenerator());
        // 44100 is not a multiple of the 256-sample block, so the sinks get room beyond the
        // second, and the length check below asks for at least kNotesFrames.
        auto& out = host.add(new CaptureSink(1, kNotesFrames + 4096));
        auto& frequencies = host.add(new CaptureSink(1, kNotesFrames + 4096));
        // Bins are 44100 / 1024, about 43.07 Hz, apart, so 440 Hz lies at bin number 10.2.
        auto& bin = host.add(new HeldNumber(440.0 / (kNotesRate / double(kNotesFFT))));
        auto& extractor = host.add(new FrequencyValueExtractor(1));
        // Only a bin strictly above the threshold can win; 0.1 is well below the tone's amplitude
        // of 0.9.
        PatchHost::setAndTell(toMIDI, SpectralToMIDI::DetectionThreshold, 0.1);
        ASSERT_TRUE(host.link(tone, 0, fft, 0));
        ASSERT_TRUE(host.link(fft, 0, toMIDI, 0));  // frequency
        ASSERT_TRUE(host.link(fft, 1, toMIDI, 1));  // magnitude
        ASSERT_TRUE(host.link(toMIDI, 0, voice, 0));
        ASSERT_TRUE(host.link(voice, NodletMIDIToFreqAmp::Frequency, oscillator, ToneGenerator::Frequency));
        ASSERT_TRUE(host.link(voice, NodletMIDIToFreqAmp::Amplitude, oscillator, ToneGenerator::Amplitude));
        ASSERT_TRUE(host.link(oscillator, 0, out, 0));
        ASSERT_TRUE(host.link(voice, NodletMIDIToFreqAmp::Frequency, frequencies, 0));
        ASSERT_TRUE(host.link(bin, 0, extractor, 0));
        // Input 0 takes the bin number and input 1 the same frequency frames that feed the note
        // detection.
        ASSERT_TRUE(host.link(fft, 0, extractor, 1));
        ASSERT_TRUE(host.renderOffline(kNotesFrames));
        played = out.recorded();
        pitch = frequencies.recorded();
        sounding = toMIDI.soundingNote();
        extracted = extractor.lastValue();
        // Called by hand before the parameter is read, so that both numbers can be compared
        // exactly.
        extractor.OnIdle(100.0);
        extractor.getParameter(SpectralValueExtractor::ValueParam)->getValue(parameter);
    }
    DeviceManager::destroy();
    ASSERT_GE(played.size(), kNotesFrames);
    EXPECT_EQ(sounding, 69);
    // The pitch is exact because it comes from the note number, whereas the analysed frequency
    // below is only near 440. The last sample is used since the first ones precede the note.
    EXPECT_EQ(pitch.back(), static_cast<double>(440.0f));
    EXPECT_NEAR(extracted, 440.0, 2.0);
    EXPECT_EQ(parameter, extracted);

    {
        // Cuts the recording to one second; the length check above keeps this range valid.
        std::vector<float> frames(played.begin(), played.begin() + kNotesFrames);
        PxAudioFile file(path);
        ASSERT_TRUE(file.openForWrite(kNotesRate, 32, 1, 0));
        ASSERT_TRUE(file.write(frames.data(), static_cast<int64_t>(frames.size())));
        ASSERT_TRUE(file.closeHandle());
    }
    Sndfile& sf = *Sndfile::instance();
    SF_INFO info{};
    SNDFILE* file = sf.sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // The file is mono, so one float per frame is enough.
    std::vector<float> wave(static_cast<size_t>(info.frames));
    sf.sf_readf_float(file, wave.data(), info.frames);
    sf.sf_close(file);
    ASSERT_EQ(wave.size(), kNotesFrames);
    // Measures the second half only, well after the note has started.
    const double hz = crossingRate(wave, kNotesFrames / 2);
    EXPECT_NEAR(hz, 440.0, 0.5);
    // 0.02 of a semitone at 440 Hz is about 0.51 Hz, so this is nearly the same limit, told as a
    // note number.
    EXPECT_NEAR(69.0 + 12.0 * std::log2(hz / 440.0), 69.0, 0.02);
    RUVO::Factory::destroy();
}

} // namespace spectral_notes_render_test
} // namespace tarvik::test
