#include "modules/midi/timed/TimedModuleDriver.h"

#include "support/AllocationGuard.h"
#include "support/CatalogueRows.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvik {
namespace timed_midi_stream_test {

// The family's creatable rows, in both builds.
TEST(TimedMIDICatalogue, TenCreatableRows)
{
    test::expectCreatableRows({
        {"com.tarvik.MIDIDelay", {"MIDI Delay", "MIDI\tDelay"}},
        {"com.tarvik.MIDIBasicDelay", {"MIDI Delay Basic", "Building Blocks\tMIDI\tDelay"}},
        {"com.tarvik.MIDISyncedDelay", {"MIDI Synced Delay", "MIDI\tDelay (Synced)"}},
        {"com.tarvik.MIDIQuantizer", {"MIDI Quantizer", "MIDI\tQuantizer"}},
        {"com.tarvik.MIDIQuantizer.basic", {"MIDI Quantizer", "Building Blocks\tMIDI\tMIDI Quantizer"}},
        {"com.tarvik.Arpeggiator", {"Arpeggiator", "MIDI\tArpeggiator "}},
        {"com.tarvik.Arpeggiator.basic", {"Arpeggiator (Basic)", "Building Blocks\tMIDI\tArpeggiator"}},
        {"com.tarvik.Arpeggiator.trigger",
         {"Arpeggiator (Trigger)", "Building Blocks\tMIDI\tArpeggiator (Trigger)"}},
        {"com.tarvik.MIDIEcho", {"MIDI Echo", "MIDI\tMIDI Echo"}},
        {"com.tarvik.MIDIEcho.basic", {"MIDI Echo", "Building Blocks\tMIDI\tMIDI Echo"}},
    });
    // With the key switch, the matrix sequencers and the particle arpeggiator.
    EXPECT_EQ(test::timedModuleTypes().size(), 16u);
}

// Seeded random streams of notes, controllers, parameter changes, odd
// signal values and transport jumps through every module: every block ends,
// places its messages within the block, sends at most what the modules
// promise and takes no memory while processing. Random modes draw from the
// injected source.
TEST(TimedMIDIStream, EveryModuleTakesRandomStreams)
{
    test::ScriptedRandom random({0, 2147483647, 1073741824, 17, 999999999});
    for (const test::TimedModuleType& type : test::timedModuleTypes()) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(type.typeId) + " seed " + std::to_string(seed));
            std::mt19937 generator(seed);
            std::vector<uint8_t> bytes(60000);
            for (uint8_t& b : bytes)
                b = uint8_t(generator());
            test::ByteStream stream(bytes.data(), bytes.size());
            test::DrivenModule driven(type.make(), seed % 2 ? 44100 : 48000, seed % 3 ? 256 : 64);
            uint64_t allocations = 0;
            size_t most = 0;
            while (!stream.done()) {
                driven.prepare(stream);
                const uint64_t before = test::AllocationGuard::allocations();
                const std::vector<MIDIEvent>* out = nullptr;
                {
                    test::AllocationGuard guard;
                    out = &driven.run();
                }
                allocations += test::AllocationGuard::allocations() - before;
                most = std::max(most, out->size());
                for (const MIDIEvent& e : *out) {
                    ASSERT_GE(e.offset, 0);
                    ASSERT_LT(e.offset, int32_t(driven.blockSize()));
                }
            }
            EXPECT_EQ(allocations, 0u);
            EXPECT_LE(most, size_t(8192));
        }
    }
}

} // namespace timed_midi_stream_test
} // namespace tarvik
