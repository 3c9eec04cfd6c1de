#include "modules/spectral/notes/NotesRig.h"

#include "model/events/MIDIEvent.h"
#include "model/tables/NoteFrequencyTable.h"
#include "modules/spectral/notes/NoteRule.h"
#include "modules/spectral/notes/SpectralCherizer.h"
#include "modules/spectral/notes/SpectralToFreqAmp.h"
#include "modules/spectral/notes/SpectralToMIDI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace tarvik::test {
namespace spectral_to_midi_test {

class ReachableToMIDI : public SpectralToMIDI {
public:
    using SpectralToMIDI::midiPorts;
};

// (status, note, velocity, offset, cents) of one message.
struct Note {
    int status, note, velocity, offset;
    float cents;
};

// Spectral to MIDI on its own bench: each block's messages are taken out.
struct ToMIDIBench {
    explicit ToMIDIBench(int32_t block = 256, int32_t fftSize = 512, int32_t overlap = 2)
        : bench(block, fftSize, overlap), frames(bench)
    {
    }
    std::vector<Note> block()
    {
        auto& out = bench.module.midiPorts().out(0);
        out.clear();
        bench.run();
        std::vector<Note> notes;
        for (const MIDIEvent& e : out) {
            EXPECT_EQ(e.data3, 0);
            EXPECT_EQ(e.hostTime, 0u);
            notes.push_back({e.status, e.data1, e.data2, e.offset, e.cents});
        }
        return notes;
    }
    // Silence but one bin of frame 0.
    std::vector<Note> tone(float magnitude, float frequency, uint32_t bin = 10)
    {
        frames.clear();
        frames.set(0, bin, magnitude, frequency);
        return block();
    }
    void set(int id, double value) { SpectralRig::set(bench.module, id, value); }

    FrameBench<ReachableToMIDI> bench;
    FedFrames<FrameBench<ReachableToMIDI>> frames;
};

void expectNotes(const std::vector<Note>& got, const std::vector<Note>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].status, want[i].status);
        EXPECT_EQ(got[i].note, want[i].note);
        EXPECT_EQ(got[i].velocity, want[i].velocity);
        EXPECT_EQ(got[i].offset, want[i].offset);
        EXPECT_FLOAT_EQ(got[i].cents, want[i].cents);
    }
}

TEST(NoteRule, NearestNoteAndItsLimits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float hz;
        int note;
    } cases[] = {
        {440.0f, 69}, {452.0f, 69}, {453.2f, 70}, {466.16f, 70}, {261.63f, 60}, {8.1758f, 0},
        {7.9f, -1},   // below the quarter tone under note 0
        {12900.0f, 127}, {12912.0f, -1},  // note 128 is none
        {0.0f, -1}, {-440.0f, -1}, {nan, -1}, {inf, -1}, {-inf, -1}, {3.0e38f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(note_rule::noteOf(c.hz), c.note);
    }
    EXPECT_NEAR(note_rule::centsOf(452.0f, 69), 1200.0 * std::log2(452.0 / 440.0), 1e-3);
    EXPECT_NEAR(note_rule::centsOf(452.0f, 69), 46.6, 0.05);
    EXPECT_LT(note_rule::centsOf(453.2f, 70), 0.0f);
}

// The loudest note sounds once, a move sends the note-off at 0 and the new
// note-on at 1, silence releases it.
TEST(SpectralToMIDI, PlaysTheLoudestBinAsOneVoice)
{
    ToMIDIBench b;
    EXPECT_TRUE(b.block().empty());  // silence under the threshold
    expectNotes(b.tone(0.8f, 440.0f), {{0x90, 69, 100, 0, 0.0f}});
    EXPECT_TRUE(b.tone(0.8f, 440.0f).empty());
    EXPECT_TRUE(b.tone(0.6f, 445.0f, 20).empty());  // another bin, the same note
    expectNotes(b.tone(0.8f, 466.16f), {{0x90, 69, 0, 0, 0.0f}, {0x90, 70, 100, 1, 0.0f}});
    EXPECT_EQ(b.bench.module.soundingNote(), 70);
    b.frames.clear();
    expectNotes(b.block(), {{0x90, 70, 0, 0, 0.0f}});
    EXPECT_TRUE(b.block().empty());
    EXPECT_EQ(b.bench.module.soundingNote(), -1);
    // Stop and start forget nothing: the note left sounding is released later.
    expectNotes(b.tone(0.9f, 880.0f), {{0x90, 81, 100, 0, 0.0f}});
    b.bench.module.stop();
    b.bench.module.start();
    b.frames.clear();
    expectNotes(b.block(), {{0x90, 81, 0, 0, 0.0f}});
    EXPECT_EQ(b.bench.allocations, 0u);
}

// Which bin wins: the strictly loudest above the threshold that has a note;
// the earlier frame and the lower bin on ties; bins without a note neither
// win nor raise the running threshold.
TEST(SpectralToMIDI, PicksTheLoudestBinWithANote)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bin {
        size_t frame;
        uint32_t bin;
        float m, f;
    };
    const struct {
        const char* what;
        std::vector<Bin> bins;
        int note;  // -1: nothing sent
    } cases[] = {
        {"at the threshold is not above it", {{0, 3, 0.5f, 440.0f}}, -1},
        {"equal loudest: the lower bin", {{0, 30, 0.7f, 880.0f}, {0, 3, 0.7f, 440.0f}}, 69},
        {"equal loudest: the earlier frame", {{1, 3, 0.7f, 440.0f}, {0, 30, 0.7f, 880.0f}}, 81},
        {"the threshold rises across frames", {{0, 3, 0.9f, 440.0f}, {3, 30, 0.85f, 880.0f}}, 69},
        {"a later frame louder", {{0, 3, 0.7f, 440.0f}, {2, 30, 0.75f, 880.0f}}, 81},
        {"0 Hz has no note and keeps the threshold", {{0, 0, 0.99f, 0.0f}, {0, 9, 0.6f, 440.0f}}, 69},
        {"nor do NaN, negative and past note 127",
         {{0, 1, 0.9f, nan}, {0, 2, 0.9f, -5.0f}, {0, 3, 0.9f, 13000.0f}, {1, 4, 0.6f, 220.0f}}, 57},
        {"a NaN magnitude is never loud", {{0, 3, nan, 440.0f}}, -1},
        {"an infinite magnitude is", {{0, 3, 0.7f, 440.0f}, {1, 3, std::numeric_limits<float>::infinity(), 220.0f}}, 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToMIDIBench b(1024, 512, 4);  // 8 frames a block
        ASSERT_GE(b.bench.dsp->framesPerBlock, 4u);
        for (const Bin& bin : c.bins)
            b.frames.set(bin.frame, bin.bin, bin.m, bin.f);
        const std::vector<Note> got = b.block();
        if (c.note < 0)
            EXPECT_TRUE(got.empty());
        else
            expectNotes(got, {{0x90, c.note, 100, 0, 0.0f}});
    }
}

// With the switch on, a note carries its deviation in cents, and its
// note-off carries the same cents even when the switch went off since.
TEST(SpectralToMIDI, MicrotonalCentsFollowTheNote)
{
    ToMIDIBench b;
    b.set(SpectralToMIDI::Microtonal, 1);
    const float up = note_rule::centsOf(452.0f, 69);
    const float down = note_rule::centsOf(453.2f, 70);
    expectNotes(b.tone(0.8f, 452.0f), {{0x90, 69, 100, 0, up}});
    EXPECT_TRUE(b.tone(0.8f, 445.0f).empty());  // same note: the stored cents stay
    expectNotes(b.tone(0.8f, 453.2f), {{0x90, 69, 0, 0, up}, {0x90, 70, 100, 1, down}});
    b.set(SpectralToMIDI::Microtonal, 0);
    expectNotes(b.tone(0.8f, 440.0f), {{0x90, 70, 0, 0, down}, {0x90, 69, 100, 1, 0.0f}});
    // A raised threshold hides the same bin.
    b.set(SpectralToMIDI::DetectionThreshold, 0.9);
    expectNotes(b.tone(0.8f, 440.0f), {{0x90, 69, 0, 0, 0.0f}});
}

// Every bin's frequency moves to the nearest note frequency, the magnitudes
// pass bit for bit, and frequencies without a note pass unchanged.
TEST(SpectralCherizer, SnapsEveryBinToItsNote)
{
    FrameBench<SpectralCherizer> bench(1024, 512, 4);
    FedFrames frames(bench);
    std::mt19937 random(65);
    std::uniform_real_distribution<float> hz(8.5f, 12800.0f), level(0.0f, 2.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto& frame : frames.frequency)
        for (float& f : frame) {
            // Far enough from a quarter tone that the float table and the
            // double formula round alike.
            do
                f = hz(random);
            while (std::abs(std::remainder(12.0 * std::log2(f / 440.0), 1.0)) > 0.499);
        }
    for (auto& frame : frames.magnitude)
        for (float& m : frame)
            m = level(random);
    const float unchanged[] = {0.0f, -20.0f, nan, 13000.0f, std::numeric_limits<float>::infinity()};
    for (size_t k = 0; k < std::size(unchanged); ++k)
        frames.frequency[1][k] = unchanged[k];
    bench.run();
    EXPECT_EQ(bench.allocations, 0u);
    const auto& magnitudeOut = bench.module.magnitudePorts().out(0);
    const auto& frequencyOut = bench.module.frequencyPorts().out(0);
    for (size_t i = 0; i < frames.frequency.size(); ++i) {
        EXPECT_EQ(std::memcmp(magnitudeOut[i], frames.magnitude[i].data(), bench.bins() * sizeof(float)), 0);
        for (uint32_t k = 0; k < bench.bins(); ++k) {
            const float f = frames.frequency[i][k];
            const float got = frequencyOut[i][k];
            if (i == 1 && k < std::size(unchanged)) {
                EXPECT_TRUE(got == f || (std::isnan(got) && std::isnan(f))) << k;
                continue;
            }
            const double want = 440.0 * std::pow(2.0, std::round(12.0 * std::log2(f / 440.0)) / 12.0);
            ASSERT_NEAR(got, want, want * 1e-6) << "frame " << i << " bin " << k << " at " << f << " Hz";
        }
    }
}

// The loudest bin with a positive frequency, held over the whole block.
TEST(SpectralToFreqAmp, FollowsTheLoudestBinWithAPositiveFrequency)
{
    struct Bin {
        size_t frame;
        uint32_t bin;
        float m, f;
    };
    const struct {
        const char* what;
        std::vector<Bin> bins;
        double frequency, amplitude;
    } cases[] = {
        {"silence", {}, 0.0, 0.0},
        {"the DC bin has no frequency", {{0, 0, 0.9f, 0.0f}, {0, 7, 0.4f, 600.0f}}, 600.0, 0.4},
        {"negative frequencies never count", {{0, 5, 0.9f, -300.0f}, {2, 7, 0.3f, 600.0f}}, 600.0, 0.3},
        {"equal loudest: the lower bin", {{0, 9, 0.5f, 900.0f}, {0, 4, 0.5f, 400.0f}}, 400.0, 0.5},
        {"equal loudest: the earlier frame", {{3, 2, 0.5f, 200.0f}, {1, 9, 0.5f, 900.0f}}, 900.0, 0.5},
        {"a later frame louder", {{0, 2, 0.5f, 200.0f}, {3, 9, 0.6f, 900.0f}}, 900.0, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameBench<SpectralToFreqAmp> bench(1024, 512, 4);
        FedFrames frames(bench);
        for (const Bin& bin : c.bins)
            frames.set(bin.frame, bin.bin, bin.m, bin.f);
        bench.run();
        EXPECT_EQ(bench.allocations, 0u);
        const Sample* frequency = bench.module.getSampleOutputBuffer(SpectralToFreqAmp::FrequencyOut);
        const Sample* amplitude = bench.module.getSampleOutputBuffer(SpectralToFreqAmp::AmplitudeOut);
        for (uint32_t t = 0; t < bench.dsp->bufferSize; ++t) {
            ASSERT_DOUBLE_EQ(frequency[t], static_cast<double>(static_cast<float>(c.frequency))) << t;
            ASSERT_DOUBLE_EQ(amplitude[t], static_cast<double>(static_cast<float>(c.amplitude))) << t;
        }
    }
}

TEST(SpectralToFreqAmp, FrequencyPinNamesHalfTheSampleRate)
{
    for (const auto& [rate, text] : {std::pair{44100, "Frequency Output (Hz) [0, 22050.000000]"},
                                     std::pair{48000, "Frequency Output (Hz) [0, 24000.000000]"}}) {
        DSPInfo dsp(rate, 256, 512, 2, 0, 0);
        ClockedContext context(&dsp);
        SpectralToFreqAmp module;
        module.setContext(&context);
        module.init(&context, &dsp);
        module.nameConnectors();
        EXPECT_EQ(module.getConnectors(Nodlet::Outputs)[SpectralToFreqAmp::FrequencyOut].name, text);
        EXPECT_EQ(module.getConnectors(Nodlet::Outputs)[SpectralToFreqAmp::AmplitudeOut].name, "Amplitude Output [0, 1]");
    }
}

} // namespace spectral_to_midi_test
} // namespace tarvik::test
