/*
 * Renders small patches offline and checks that a note-mode splitter sends two overlapping notes
 * to two separate voices. Gate windows and constants drive two note creators, whose events reach
 * the splitter directly or through a looping MIDI buffer; each splitter output then feeds an
 * extractor and an oscillator. Every voice is recorded twice, as a tone and as a gate: the gates
 * give edges exact to the sample, while the tones go through a WAV file and are judged by pitch
 * and peak level after reading back. Both tests destroy the device manager and the RUVO factory at
 * their start and end.
 */
#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/Constant.h"
#include "modules/midi/buffers/MIDIBuffer.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/midi/utilities/MIDISplitter.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvik::splitter_voices_render_test {

constexpr int kSplitRate = 48000;

// A gate that is 1 from one sample to another and 0 elsewhere.
class GateWindow : public DeclaredNodlet {
public:
    // The window is half-open: from is the first open sample and to the first closed one, so
    // GateWindow(12000, 36000) gives 24000 ones.
    GateWindow(uint64_t from, uint64_t to) : from_(from), to_(to)
    {
        declare("com.tarvik.test.GateWindow", "Gate Window");
        pins(SignalSample, 0, 1);
    }
    void process() override
    {
        for (uint32_t i = 0; i < blockSize(); ++i, ++at_)
            out(0)[i] = Sample(at_ >= from_ && at_ < to_ ? 1 : 0);
    }

private:
    // at_ counts samples across blocks and is never reset, so the gate opens at most once in a
    // render.
    uint64_t from_, to_, at_ = 0;
};

double peakHz(const std::vector<Sample>& wave, size_t start)
{
    // 4800 samples: 10 Hz bins.
    const std::vector<double> spectrum = test::amplitudeSpectrum(wave, start, 4800);
    // The search starts at bin 1 so that a constant offset in bin 0 can't win, but the index is
    // still counted from bin 0. A tone of 261.6 Hz lies nearest bin 26 and reads as 260, which is
    // why callers allow 10 Hz either way.
    const size_t peak = size_t(std::max_element(spectrum.begin() + 1, spectrum.end()) - spectrum.begin());
    return double(peak) * 10.0;
}

double loudness(const std::vector<Sample>& wave, size_t from, size_t to)
{
    // Largest absolute sample in [from, to); an empty range gives 0.
    double peak = 0.0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(double(wave[i])));
    return peak;
}

// Two note creators play a phrase into one splitter in note mode: C5 held
// from the start, G5 from 0.25 s to 0.75 s over it. The splitter gives the
// second, overlapping note its own output, so each output drives its own
// voice (note extractor into an oscillator); rendered offline into a
// two-channel WAV file. Voice 1 plays C5 throughout, voice 2 G5 only while
// its note sounds, its gate open exactly from the note-on to the note end.
TEST(SplitterVoicesRender, OverlappingNotesPlayOnTwoVoices)
{
    test::LogCapture quiet;
    test::ScratchFolder folder;
    // A failed ASSERT returns from the test before the destroy calls at its end, so the singletons
    // are also dropped here. The library has to be attached after this, since it is attached to
    // the factory's current instance.
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    std::vector<std::vector<Sample>> voices;
    {
        test::PatchHost host(kSplitRate, 64);
        auto& low = host.add(new Constant);
        auto& high = host.add(new Constant);
        auto& one = host.add(new Constant);
        // Twice as long as the render, so this gate never closes within it.
        auto& gateLow = host.add(new GateWindow(0, 2 * kSplitRate));
        auto& gateHigh = host.add(new GateWindow(kSplitRate / 4, 3 * kSplitRate / 4));
        auto& first = host.add(new NodletMIDINoteCreator);
        auto& second = host.add(new NodletMIDINoteCreator);
        auto& splitter = host.add(new MIDISplitter);
        test::PatchHost::setAndTell(low, Constant::Value, 261.6255798339844);
        test::PatchHost::setAndTell(high, Constant::Value, 391.99543598174927);
        test::PatchHost::setAndTell(one, Constant::Value, 1.0);
        test::PatchHost::setAndTell(splitter, MIDISplitter::SplitBy, MIDISplitter::ByNote);
        // Both creators are cabled to the splitter's input 0, so it sees one merged stream and has
        // to separate the notes by itself. They share one amplitude source and differ only in
        // pitch and gate.
        for (auto [creator, pitch, gate] : {std::tuple<Nodlet*, Nodlet*, Nodlet*>{&first, &low, &gateLow},
                                            std::tuple<Nodlet*, Nodlet*, Nodlet*>{&second, &high, &gateHigh}}) {
            ASSERT_TRUE(host.link(*pitch, 0, *creator, NodletMIDINoteCreator::Frequency));
            ASSERT_TRUE(host.link(one, 0, *creator, NodletMIDINoteCreator::Amplitude));
            ASSERT_TRUE(host.link(*gate, 0, *creator, NodletMIDINoteCreator::Gate));
            ASSERT_TRUE(host.link(*creator, 0, splitter, 0));
        }
        std::vector<test::CaptureSink*> sinks;
        std::vector<test::CaptureSink*> gateSinks;
        // k is the splitter output and also the voice: output 0 should carry the first note,
        // output 1 the one that overlaps it.
        for (int k = 0; k < 2; ++k) {
            auto& extractor = host.add(new NodletMIDIToFreqAmp);
            auto& tone = host.add(new ToneGenerator);
            auto& sink = host.add(new test::CaptureSink(1, 2 * kSplitRate));
            // With no glide the oscillator takes the note's frequency at once, so the spectrum
            // shows the note and not a slide towards it.
            test::PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
            ASSERT_TRUE(host.link(splitter, k, extractor, 0));
            ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, tone, ToneGenerator::Frequency));
            ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Amplitude, tone, ToneGenerator::Amplitude));
            ASSERT_TRUE(host.link(tone, 0, sink, 0));
            sinks.push_back(&sink);
            auto& gate = host.add(new test::CaptureSink(1, 2 * kSplitRate));
            // The extractor's gate is recorded beside the tone because a waveform passes through
            // zero and can't show the exact sample where a note starts or ends.
            ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Gate, gate, 0));
            gateSinks.push_back(&gate);
        }
        ASSERT_TRUE(host.renderOffline(kSplitRate));
        // Where each voice's gate is open: voice 1 throughout, voice 2 for
        // the time of its note.
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_GE(gateSinks[k]->recorded().size(), size_t(kSplitRate));
            const std::vector<Sample>& g = gateSinks[k]->recorded();
            // Only the first kSplitRate samples count, as the sink may hold more. Voice 2 is open
            // from 12000 up to but not including 36000, which makes 24000 samples, half the
            // render.
            const size_t open = size_t(std::count(g.begin(), g.begin() + kSplitRate, Sample(1)));
            EXPECT_EQ(open, k == 0 ? size_t(kSplitRate) : size_t(kSplitRate / 2)) << "voice " << k;
            if (k == 1) {
                // The total alone would also fit a window shifted by some samples, so both ends
                // are pinned: closed at 11999, open at 12000, closed again at 36000.
                EXPECT_EQ(g[kSplitRate / 4 - 1], Sample(0));
                EXPECT_EQ(g[kSplitRate / 4], Sample(1));
                EXPECT_EQ(g[3 * kSplitRate / 4], Sample(0));
            }
        }
        std::vector<float> frames;
        // Frames are interleaved, voice 1 then voice 2 for each sample, so the outer loop runs
        // over time and the inner one over the sinks.
        for (int i = 0; i < kSplitRate; ++i)
            for (test::CaptureSink* sink : sinks) {
                ASSERT_GE(sink->recorded().size(), size_t(kSplitRate));
                frames.push_back(float(sink->recorded()[size_t(i)]));
            }
        PxAudioFile file(folder / "split.wav");
        ASSERT_TRUE(file.openForWrite(kSplitRate, 32, 2, 0));
        // The length is in frames, not floats: 48000 frames take 96000 floats from the buffer.
        ASSERT_TRUE(file.write(frames.data(), kSplitRate));
        // Closed before the file is loaded again below, so that the reader finds it complete.
        ASSERT_TRUE(file.closeHandle());
    }

    PxAudioFile back(folder / "split.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kSplitRate));
    for (uint32_t c = 0; c < 2; ++c)
        voices.emplace_back(back.getChannelData(c), back.getChannelData(c) + kSplitRate);

    // Voice 1 is measured twice, at 2000 before G5 starts and at 30000 while G5 sounds, to show
    // that the second note doesn't take over the first voice.
    EXPECT_NEAR(peakHz(voices[0], 2000), 261.6, 10.0);
    EXPECT_NEAR(peakHz(voices[0], 30000), 261.6, 10.0);
    // Stops one 64-sample block short of the note-on at 12000.
    EXPECT_LT(loudness(voices[1], 0, kSplitRate / 4 - 64), 1e-6) << "voice 2 silent before its note";
    // The 4800 samples from 14000 end at 18800, well inside the note, which lasts until 36000.
    EXPECT_NEAR(peakHz(voices[1], kSplitRate / 4 + 2000), 392.0, 10.0);
    EXPECT_GT(loudness(voices[1], kSplitRate / 4 + 2000, kSplitRate / 2), 0.1);
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

// Rising and falling edges of a recorded gate.
std::vector<size_t> gateEdges(const std::vector<Sample>& gate, size_t frames)
{
    // The gate counts as closed before sample 0, so one that starts open has an edge at 0; one
    // still open at the end adds no closing edge. For 0, 1, 1, 0 the result is 1 and 3. The
    // recording must hold at least the given number of frames.
    std::vector<size_t> edges;
    for (size_t i = 0; i < frames; ++i)
        if ((gate[i] > 0.5) != (i > 0 && gate[i - 1] > 0.5))
            edges.push_back(i);
    return edges;
}

// A phrase of two overlapping notes captured by the MIDI buffer and looped
// through the splitter in note mode into two voices, rendered offline into a
// two-channel WAV file: each voice's gate opens and closes at its note's
// samples, one loop length (200 ms) later on every pass, and each voice
// sounds its own note while the other is silent before its first note.
TEST(SplitterVoicesRender, ALoopedPhraseRepeatsOnBothVoicesAtTheLoopLength)
{
    test::LogCapture quiet;
    test::ScratchFolder folder;
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    // One loop is 9600 samples and the three passes make 28800.
    constexpr size_t kLoop = kSplitRate / 5, kPasses = 3, kFrames = kPasses * kLoop;
    // The high note lies wholly inside the low one, and both end before sample 9600, so no note is
    // held across the loop point.
    constexpr size_t kLowOn = 1000, kLowOff = 6000, kHighOn = 3000, kHighOff = 5000;
    std::vector<std::vector<Sample>> gates;
    {
        test::PatchHost host(kSplitRate, 64);
        auto& low = host.add(new Constant);
        auto& high = host.add(new Constant);
        auto& one = host.add(new Constant);
        // These gates fire once, in the first pass; the notes of the second and third passes can
        // only come from the buffer.
        auto& gateLow = host.add(new GateWindow(kLowOn, kLowOff));
        auto& gateHigh = host.add(new GateWindow(kHighOn, kHighOff));
        auto& first = host.add(new NodletMIDINoteCreator);
        auto& second = host.add(new NodletMIDINoteCreator);
        auto& buffer = host.add(new MIDIBuffer);
        auto& splitter = host.add(new MIDISplitter);
        test::PatchHost::setAndTell(low, Constant::Value, 261.6255798339844);
        test::PatchHost::setAndTell(high, Constant::Value, 391.99543598174927);
        test::PatchHost::setAndTell(one, Constant::Value, 1.0);
        // In milliseconds: 200 ms at 48000 Hz is the 9600 samples of kLoop, and the two must agree
        // for the expected edges to hold.
        test::PatchHost::setAndTell(buffer, MIDIBuffer::BufferLength, 200);
        test::PatchHost::setAndTell(buffer, MIDIBuffer::BufferMode, MIDIBuffer::Capture);
        test::PatchHost::setAndTell(splitter, MIDISplitter::SplitBy, MIDISplitter::ByNote);
        for (auto [creator, pitch, gate] : {std::tuple<Nodlet*, Nodlet*, Nodlet*>{&first, &low, &gateLow},
                                            std::tuple<Nodlet*, Nodlet*, Nodlet*>{&second, &high, &gateHigh}}) {
            ASSERT_TRUE(host.link(*pitch, 0, *creator, NodletMIDINoteCreator::Frequency));
            ASSERT_TRUE(host.link(one, 0, *creator, NodletMIDINoteCreator::Amplitude));
            ASSERT_TRUE(host.link(*gate, 0, *creator, NodletMIDINoteCreator::Gate));
            ASSERT_TRUE(host.link(*creator, 0, buffer, 0));
        }
        ASSERT_TRUE(host.link(buffer, 0, splitter, 0));
        std::vector<test::CaptureSink*> sinks;
        std::vector<test::CaptureSink*> gateSinks;
        for (int k = 0; k < 2; ++k) {
            auto& extractor = host.add(new NodletMIDIToFreqAmp);
            auto& tone = host.add(new ToneGenerator);
            auto& sink = host.add(new test::CaptureSink(1, kFrames + kLoop));
            auto& gate = host.add(new test::CaptureSink(1, kFrames + kLoop));
            test::PatchHost::setAndTell(extractor, NodletMIDIToFreqAmp::GlideTime, 0);
            ASSERT_TRUE(host.link(splitter, k, extractor, 0));
            ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Frequency, tone, ToneGenerator::Frequency));
            ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Amplitude, tone, ToneGenerator::Amplitude));
            ASSERT_TRUE(host.link(tone, 0, sink, 0));
            ASSERT_TRUE(host.link(extractor, NodletMIDIToFreqAmp::Gate, gate, 0));
            sinks.push_back(&sink);
            gateSinks.push_back(&gate);
        }
        ASSERT_TRUE(host.renderOffline(kFrames));
        std::vector<float> frames;
        for (size_t i = 0; i < kFrames; ++i)
            for (test::CaptureSink* sink : sinks) {
                ASSERT_GE(sink->recorded().size(), kFrames);
                frames.push_back(float(sink->recorded()[i]));
            }
        for (test::CaptureSink* gate : gateSinks) {
            ASSERT_GE(gate->recorded().size(), kFrames);
            // Copied, because the gates are compared after the block that holds the host has
            // ended.
            gates.push_back(gate->recorded());
        }
        PxAudioFile file(folder / "looped.wav");
        ASSERT_TRUE(file.openForWrite(kSplitRate, 32, 2, 0));
        ASSERT_TRUE(file.write(frames.data(), kFrames));
        ASSERT_TRUE(file.closeHandle());
    }

    // Rows are in voice order, on then off, and rest on the splitter giving the earlier note
    // output 0.
    const size_t notes[2][2] = {{kLowOn, kLowOff}, {kHighOn, kHighOff}};
    PxAudioFile back(folder / "looped.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kFrames));
    for (size_t k = 0; k < 2; ++k) {
        std::vector<size_t> expected;
        // Voice 0 expects 1000, 6000, 10600, 15600, 20200, 25200 and voice 1 expects 3000, 5000,
        // 12600, 14600, 22200, 24200. The order is ascending, as gateEdges returns it, because
        // each note ends before the next pass begins.
        for (size_t pass = 0; pass < kPasses; ++pass)
            for (size_t edge : notes[k])
                expected.push_back(edge + pass * kLoop);
        EXPECT_EQ(gateEdges(gates[k], kFrames), expected) << "voice " << k;
        const std::vector<Sample> voice(back.getChannelData(uint32_t(k)), back.getChannelData(uint32_t(k)) + kFrames);
        // Checked right up to the note-on, so sound even one sample early fails.
        EXPECT_LT(loudness(voice, 0, notes[k][0]), 1e-6) << "voice " << k;
        // Each pass is checked by itself, since a loud first pass would otherwise hide a silent
        // repeat.
        for (size_t pass = 0; pass < kPasses; ++pass)
            EXPECT_GT(loudness(voice, notes[k][0] + pass * kLoop, notes[k][1] + pass * kLoop), 0.5)
                << "voice " << k << " pass " << pass;
    }
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

} // namespace tarvik::splitter_voices_render_test
