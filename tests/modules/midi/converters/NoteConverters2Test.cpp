/*
 * Checks the note creator, which turns frequency and amplitude into note messages, and the note
 * extractor, which turns such messages back into held frequency and amplitude with pulses for on
 * and off. The first test chains them: what the creator sends is fed to the extractor and must
 * return the starting frequencies. The others take the modules one at a time, for triggers,
 * velocities, range limits and held values. Expected pitches come from a formula written out here
 * or from the shared frequency table. Discrete builds feed and read events instead of signals.
 */
#include "modules/midi/converters/NoteConverters2.h"

#include "model/tables/NoteFrequencyTable.h"
#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace note_converters2_test {

// Equal temperament with note 69 at 440 Hz: twelve notes or 1200 cents double the frequency, so
// note 81 with 0 cents gives 880.
double referenceFrequency(double note, double cents)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0 + cents / 1200.0);
}

// Every note, a little below, on and above its pitch: the creator names the
// note and its cents as 69 + 12 log2(f / 440) does, and the extractor gives
// back the frequency the note and cents stand for.
TEST(NoteCreator2, NotesAndCentsFollowTheReferenceMath)
{
    // All offsets stay inside 50 cents either way, so the nearest note is still the one the
    // frequency was built from. 128 notes with 5 offsets make 640 samples, a whole number of
    // blocks at both 32 and 64; a count that did not divide evenly would leave the last notes
    // unprocessed.
    const std::vector<double> cents = {-49.0, -12.5, 0.0, 25.0, 49.0};
    std::vector<Sample> frequency;
    for (int n = 0; n < 128; ++n)
        for (double c : cents)
            frequency.push_back(Sample(referenceFrequency(n, c)));
    test::ModuleBench bench(44100, 32);
    bench.load(new MIDINoteCreator2);
    // Lets the messages carry their distance from the note. The range test below leaves this
    // parameter alone and expects 0 cents, even for 523.25 Hz, which is slightly off note 72.
    bench.setParameter(MIDINoteCreator2::Microtonal, 1);
    bench.setInput(MIDINoteCreator2::Frequency, frequency);
    bench.setInputConstant(MIDINoteCreator2::Amplitude, 1);
    // A constant 1 fires on every sample, so message i belongs to frequency i. The comparisons
    // below rely on that pairing, hence the assertion on the count.
    bench.setInputConstant(MIDINoteCreator2::NoteOn, 1);
    bench.runBlocks(frequency.size() / 32);
    const std::vector<MIDIEvent>& sent = bench.midiOutput(0);
    ASSERT_EQ(sent.size(), frequency.size());

    test::ModuleBench back(44100, 64);
    back.load(new MIDINoteExtractor2);
    for (size_t i = 0; i < sent.size(); ++i) {
        const double f = double(frequency[i]);
        const double exact = 69.0 + 12.0 * std::log2(f / 440.0);
        EXPECT_EQ(sent[i].status, 0x90);
        EXPECT_EQ(int(sent[i].data1), int(std::lround(exact))) << f;
        EXPECT_EQ(sent[i].data2, 127);
        EXPECT_NEAR(sent[i].cents, 100.0 * (exact - std::lround(exact)), 1e-3) << f;
        MIDIEvent e = sent[i];
        // Placing message i at sample i lets output sample i be compared with the frequency it
        // came from.
        back.addMIDI(0, i, e);
    }
    back.runBlocks(frequency.size() / 64);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_NEAR(back.output(MIDINoteExtractor2::Frequency)[i], double(frequency[i]), double(frequency[i]) * 1e-6);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(NoteCreator2, TriggersAmplitudesAndRange)
{
    // One sample of the four inputs. A row's index in the table is also its sample position, so
    // inserting a row shifts the expected offsets after it.
    struct Sample4 {
        double f, a, on, off;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Sample4> samples = {
        {440, 1, 1, 0},      // 90 45 7F
        {7.9, 1, 1, 0},      // below note 0: nothing
        {13000, 1, 1, 0},    // above note 127: nothing
        {0, 1, 1, 0},        {nan, 1, 1, 0},
        {440, 1, 0.999, 0},  // only exactly 1.0 fires
        {440, 0.5, 1, 1},    // both: one note-on, velocity 64
        {440, 0.001, 1, 0},  // velocity 0
        {440, -1, 1, 0},     // velocity 0 too
        {523.25, 1, 0, 1},   // a note-off closes the note of this moment
    };
    std::vector<Sample> f, a, on, off;
    for (const Sample4& s : samples) {
        f.push_back(Sample(s.f));
        a.push_back(Sample(s.a));
        on.push_back(Sample(s.on));
        off.push_back(Sample(s.off));
    }
    test::ModuleBench bench(44100, 16);
    bench.load(new MIDINoteCreator2);
    bench.setInput(MIDINoteCreator2::Frequency, f);
    bench.setInput(MIDINoteCreator2::Amplitude, a);
    bench.setInput(MIDINoteCreator2::NoteOn, on);
    bench.setInput(MIDINoteCreator2::NoteOff, off);
    bench.runBlocks(1);
    // Note-offs go out as 0x90 with velocity 0, so one filter catches both kinds. Velocity is the
    // amplitude times 127, rounded: 0.5 gives 63.5 and so 64, 0.001 gives 0. The pitch is rounded
    // before the range check bites: 7.9 Hz would be note -1 and 13000 Hz note 128, and neither
    // sends.
    EXPECT_EQ(test::sentData(bench, 0x90),
              (test::SentMessages{{0, 69, 127}, {6, 69, 64}, {7, 69, 0}, {8, 69, 0}, {9, 72, 0}}));
    for (const MIDIEvent& e : bench.midiOutput(0))
        EXPECT_EQ(e.cents, 0.0f);
}

TEST(NoteExtractor2, HeldValuesAndPulses)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDINoteExtractor2);
    MIDIEvent up;
    up.status = 0x90;
    up.data1 = 60;
    up.data2 = 100;
    // 100 cents are one whole note, so key 60 must sound at the pitch of 61. This value is
    // compared with a tolerance, while the notes without cents must equal their table entries
    // exactly.
    up.cents = 100.0f;
    bench.addMIDI(0, 5, up);
    bench.addMIDI(0, 10, 0x91, 60, 127);
    bench.addMIDI(0, 20, 0xB0, 1, 1);   // not a note
    bench.addMIDI(0, 30, 0x95, 64, 90);
    bench.addMIDI(0, 40, 0x81, 60, 64);  // the other key is released: its pitch, amplitude 0
    bench.addMIDI(0, 70, 0x90, 64, 0);   // velocity 0: a note-off
    bench.runBlocks(2);
    const auto& table = noteFrequencyTable();
    const auto& f = bench.output(MIDINoteExtractor2::Frequency);
    const auto& a = bench.output(MIDINoteExtractor2::Amplitude);
    const auto& on = bench.output(MIDINoteExtractor2::NoteOn);
    const auto& off = bench.output(MIDINoteExtractor2::NoteOff);
    EXPECT_EQ(f[4], 0.0);
    EXPECT_NEAR(f[5], double(table[61]), 1e-3);
    EXPECT_EQ(f[10], Sample(table[60]));
    EXPECT_EQ(a[10], 1.0);
    EXPECT_EQ(f[29], Sample(table[60]));
    EXPECT_EQ(f[30], Sample(table[64]));
    EXPECT_EQ(f[40], Sample(table[60]));
    EXPECT_EQ(a[40], 0.0);
    EXPECT_EQ(f[70], Sample(table[64]));
    EXPECT_EQ(f[127], Sample(table[64]));
    std::vector<size_t> ons, offs;
    // Collecting all nonzero samples checks the width of the pulses as well as their place: a
    // pulse longer than one sample would add its neighbours to the list.
    for (size_t i = 0; i < on.size(); ++i) {
        if (on[i] != 0)
            ons.push_back(i);
        if (off[i] != 0)
            offs.push_back(i);
    }
    EXPECT_EQ(ons, (std::vector<size_t>{5, 10, 30}));
    EXPECT_EQ(offs, (std::vector<size_t>{40, 70}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

#ifdef NODLET_DISCRETE
// Unlike the trigger of the message creator, 1.5 does not fire here. At 6 the new frequency and
// the note-off share an offset and count as one step, so the note-off names note 81 and not the 69
// that was started.
TEST(NoteCreator2, DiscreteTwinWaitsForBothValues)
{
    test::ModuleBench bench(44100, 64);
    MIDINoteCreator2& twin = bench.load(new MIDINoteCreator2(1));
    EXPECT_EQ(twin.getTypeId(), "com.tarvik.discrete.MIDINoteCreator2");
    bench.addDiscrete(MIDINoteCreator2::Frequency, 1, 440);
    bench.addDiscrete(MIDINoteCreator2::NoteOn, 2, 1);     // no amplitude yet
    bench.addDiscrete(MIDINoteCreator2::Amplitude, 3, 0.5);
    bench.addDiscrete(MIDINoteCreator2::NoteOn, 4, 1.5);   // not exactly 1
    bench.addDiscrete(MIDINoteCreator2::NoteOn, 5, 1);
    bench.addDiscrete(MIDINoteCreator2::Frequency, 6, 880);
    bench.addDiscrete(MIDINoteCreator2::NoteOff, 6, 1);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentData(bench, 0x90), (test::SentMessages{{5, 69, 64}, {6, 81, 0}}));
}

TEST(NoteExtractor2, DiscreteTwinThreeEventsPerNote)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDINoteExtractor2(1));
    bench.addMIDI(0, 3, 0x90, 69, 127);
    bench.addMIDI(0, 9, 0xE0, 0, 0);
    // Carries velocity 127 on purpose: the amplitude of a note-off must be 0 whatever its
    // velocity. The bend at 9 adds no event, which leaves two frequencies, one for each note
    // message.
    bench.addMIDI(0, 12, 0x80, 69, 127);
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(MIDINoteExtractor2::Frequency).size(), 2u);
    EXPECT_NEAR(bench.discreteOutput(MIDINoteExtractor2::Frequency)[1].value, 440.0, 1e-4);
    EXPECT_EQ(bench.discreteOutput(MIDINoteExtractor2::Amplitude)[0].value, 1.0);
    EXPECT_EQ(bench.discreteOutput(MIDINoteExtractor2::Amplitude)[1].value, 0.0);
    // The two pulse outputs get an event just for their own kind of message, so each holds one
    // where frequency holds two.
    ASSERT_EQ(bench.discreteOutput(MIDINoteExtractor2::NoteOn).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(MIDINoteExtractor2::NoteOn)[0].offset, 3u);
    ASSERT_EQ(bench.discreteOutput(MIDINoteExtractor2::NoteOff).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(MIDINoteExtractor2::NoteOff)[0].offset, 12u);
}
#endif

} // namespace note_converters2_test
} // namespace tarvik
