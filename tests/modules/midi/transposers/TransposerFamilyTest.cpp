/*
 * Drives the note transposing and remapping modules on a test bench with seeded random MIDI and
 * compares what goes in with what comes out. One list of factories feeds both random tests; the
 * allocation test extends its own copy of it with the remappers. Parameters change only between
 * blocks, and the fixed seeds make a failure repeatable. A last test checks the catalogue entries.
 */
#include "modules/midi/transposers/FieldRemappers.h"
#include "modules/midi/transposers/NoteRemappers.h"
#include "modules/midi/transposers/NoteTransposers.h"

#include "model/events/MIDINoteMonitor.h"
#include "model/parameters/Parameter.h"
#include "support/CatalogueRows.h"
#include "support/ModuleBench.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace tarvik::transposer_family_test {

// Holds a factory and not an instance, so that each seed and each test starts with a new module;
// the label names the module in failure traces.
struct Maker {
    const char* what;
    std::function<Nodlet*()> make;
};

// Only modules that must end every note they start belong here, since the stuck-note test runs
// over the whole list.
const std::vector<Maker>& noteModules()
{
    static const std::vector<Maker> makers = {
        {"velocity scaler", [] { return new MIDIVelocityScaler; }},
        {"transposer", [] { return new MIDITranspose; }},
        {"basic transposer", [] { return new BasicMIDINoteTranspose; }},
        {"shuffler", [] { return new MIDINoteShuffler; }},
    };
    return makers;
}

// Every parameter of the module's own gets a random value in its range.
void scramble(test::ModuleBench& bench, std::mt19937& random)
{
    std::vector<Parameter*> params;
    bench.module().getParameters(params);
    // Negative ids are skipped. The 1001 steps include both ends of the range: for a range of -12
    // to 12, a draw of 250 gives -12 + 0.25 * 24 = -6, and 1000 gives 12.
    for (Parameter* p : params)
        if (p->getId() >= 0)
            bench.setParameter(p->getId(), p->getMin() + double(random() % 1001) / 1000.0 * (p->getMax() - p->getMin()));
}

// A seeded random stream of note-ons, note-offs, repeats and controllers on
// four channels (some notes with a cents offset), the amounts changing
// between blocks, then a note-off for every note still held at the input:
// nothing is left sounding at the output.
TEST(TransposerFamily, RandomNoteStreamsLeaveNothingSounding)
{
    for (const Maker& m : noteModules()) {
        SCOPED_TRACE(m.what);
        for (uint32_t seed : {3u, 58u, 117u}) {
            SCOPED_TRACE(seed);
            std::mt19937 random(seed);
            // Draws cover 0 to kMax inclusive; the cast to unsigned comes before the + 1 so that
            // the sum cannot overflow a signed int.
            std::vector<int32_t> draws(997);
            for (int32_t& d : draws)
                d = int32_t(random() % (uint32_t(RealtimeRandom::kMax) + 1u));
            // Declared before the bench, so it outlives the bench and the module loaded there.
            test::ScriptedRandom scripted(draws);
            test::ModuleBench bench(48000, 64);
            Nodlet& module = bench.load(m.make());
            const size_t sampleInputs = module.getNumInputs(SignalSample);
            for (size_t pin = 0; pin < sampleInputs; ++pin) {
                // One sample for each frame of the 40 random blocks. Values are whole numbers from
                // -40 to 40, while pin 1 is stretched to -100 to 100.
                std::vector<Sample> signal(64 * 40);
                for (Sample& s : signal)
                    s = Sample(int(random() % 81) - 40) * (pin == 1 ? Sample(2.5) : Sample(1));
                bench.setInput(pin, signal);
            }
            // One monitor follows what is sent and later supplies the missing note-offs; the other
            // follows what the module wrote.
            MIDINoteMonitor input(16);
            MIDINoteMonitor output(16);
            std::vector<MIDIEvent> closing;
            for (int block = 0; block < 40; ++block) {
                if (block % 3 == 0)
                    scramble(bench, random);
                for (int k = 0; k < 6; ++k) {
                    MIDIEvent e;
                    const int pick = int(random() % 10);
                    // Picks 0 to 4 are note-ons, 5 to 7 note-offs, 8 and 9 controllers. Pick 4
                    // gets velocity 0 below, which MIDI treats as a note-off.
                    e.status = uint8_t((pick < 5 ? 0x90 : pick < 8 ? 0x80 : 0xB0) | (random() % 4));
                    // Just 24 keys on four channels make repeated notes likely. As controller
                    // numbers, 36 to 59 stay clear of the sustain pedal (64) and of the channel
                    // mode messages (120 and up).
                    e.data1 = uint8_t(36 + random() % 24);
                    e.data2 = uint8_t(pick == 4 ? 0 : 1 + random() % 127);
                    // Drawn separately for each event, so a note-off may carry another offset than
                    // the note-on of the same key.
                    e.cents = (random() % 4 == 0) ? 25.0f : 0.0f;
                    input.trackEvent(e);
                    // Offsets 0 to 50 stay inside the 64-sample block and ascend.
                    bench.addMIDI(0, bench.position() + uint64_t(k * 10), e);
                }
                bench.runBlocks(1);
            }
            for (uint8_t channel = 0; channel < 16; ++channel)
                input.closeNotes(closing, 0, channel);
            // Sent at the start of one extra block, after the last parameter change, so notes must
            // end even if they began under other settings.
            for (const MIDIEvent& e : closing)
                bench.addMIDI(0, bench.position(), e);
            bench.runBlocks(1);
            // Outputs are never cleared in this test, so this replays the stream of all 41 blocks.
            for (const MIDIEvent& e : bench.midiOutput(0))
                output.trackEvent(e);
            // All 16 channels are checked although the input uses four, so a note moved to another
            // channel is seen too.
            for (uint8_t channel = 0; channel < 16; ++channel)
                EXPECT_EQ(output.heldNotes(channel), 0u) << int(channel);
        }
    }
}

// Every new type, its parameters changed between blocks, fed more distinct
// notes than its tables hold: processing neither allocates nor frees.
TEST(TransposerFamily, ProcessingNeverAllocates)
{
    // A copy, because the shared static list must stay limited to the four note modules.
    std::vector<Maker> makers = noteModules();
    makers.insert(makers.end(), {
                                    {"off to on", [] { return new MIDINoteOffToNoteOn(0); }},
                                    {"on to off", [] { return new MIDINoteOffToNoteOn(1); }},
                                    {"velocity curve", [] { return new MIDINoteVelocityRemapper(0); }},
                                    {"release curve", [] { return new MIDINoteVelocityRemapper(1); }},
                                    {"channel remapper", [] { return new MIDIChannelRemapper; }},
                                    {"note remapper", [] { return new MIDINoteRemapper; }},
                                    {"cc remapper", [] { return new MIDICCRemapper; }},
                                    {"cc type remapper", [] { return new MIDICCTypeRemapper; }},
                                });
    std::mt19937 random(9);
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.what);
        test::ModuleBench bench(48000, 64);
        bench.load(m.make());
        for (int block = 0; block < 40; ++block) {
            scramble(bench, random);
            for (int k = 0; k < 30; ++k) {  // what the port vectors hold unallocated
                MIDIEvent e;
                e.status = uint8_t((k % 3 == 2 ? 0xB0 : 0x90) | (k % 16));
                e.data1 = uint8_t(random() % 128);
                e.data2 = uint8_t(1 + random() % 127);
                // The block number as cents makes the same key a different note in each block.
                // With 20 note-ons a block and no note-off, up to 800 notes pile up over the 40
                // blocks.
                e.cents = float(block);
                bench.addMIDI(0, bench.position() + uint64_t(k), e);
            }
            bench.runBlocks(1);
            // Runs the module's queued commands between blocks, outside runBlocks.
            bench.runModuleCommands();
        }
        EXPECT_EQ(bench.processingAllocations(), 0u);
        EXPECT_EQ(bench.processingFrees(), 0u);
    }
}

TEST(TransposerFamily, CatalogueRowsCreateTheirTypes)
{
    // Each row maps a type id to its display name and tab-separated menu path. Ids do not always
    // follow the class name's spelling (MIDIVelocityScaler has "MidiVelocityScaler"), and two rows
    // share the name "Note Transposer", so only id and path tell them apart.
    test::expectCreatableRows({
        {"com.tarvik.MidiVelocityScaler", {"Velocity Scaler", "MIDI\tVelocity Scaler"}},
        {"com.tarvik.MIDITranspose", {"Note Transposer", "MIDI\tTransposers\tNote Transposer"}},
        {"com.tarvik.BasicMIDINoteTranspose", {"Note Transposer", "Building Blocks\tMIDI\tTranspose\tNote Transpose"}},
        {"com.tarvik.MidiNoteShuffler", {"Note Shuffler", "MIDI\tNote Shuffler"}},
        {"com.tarvik.MIDINoteOffToNoteOn", {"Note Off To Note On", "MIDI\tRemappers\tNote Off To Note On"}},
        {"com.tarvik.MIDINoteOnToNoteOff", {"Note On To Note Off", "MIDI\tRemappers\tNote On To Note Off"}},
        {"com.tarvik.MIDINoteVelocityRemapper", {"Note Velocity Remapper", "MIDI\tRemappers\tNote Velocity Remapper"}},
        {"com.tarvik.MIDINoteOffVelocityRemapper",
         {"Note Off Velocity Remapper", "MIDI\tRemappers\tNote Off Velocity Remapper"}},
        {"com.tarvik.MidiChannelRemapper", {"Channel Remapper", "MIDI\tRemappers\tChannel Remapper"}},
        {"com.tarvik.MIDINoteRemapper", {"Note Remapper", "MIDI\tRemappers\tNote Remapper"}},
        {"com.tarvik.MIDICCRemapper", {"CC Remapper", "MIDI\tRemappers\tCC Remapper"}},
        {"com.tarvik.MIDICCTypeRemapper", {"CC Type Remapper", "MIDI\tRemappers\tCC Type Remapper"}},
    });
}

} // namespace tarvik::transposer_family_test
