#include "modules/midi/notelogic/NoteLogicRig.h"

#include "model/events/MIDINoteMonitor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::no_hanging_notes_test {

using test::note_logic::Notes;

// A seeded random note stream over several channels, then a note-off for
// every key still down: no output of a module that ends its notes is left
// with a sounding note. Modules that keep them whole across changes get new
// parameter values between blocks as well.
TEST(NoteLogicStreams, NoNoteIsLeftSounding)
{
    test::LogCapture quiet;
    for (const auto& entry : test::note_logic::noteLogicModules()) {
        if (entry.notes == Notes::MayHold)
            continue;
        for (uint32_t seed : {11u, 12u, 13u, 14u}) {
            SCOPED_TRACE(testing::Message() << entry.name << " seed " << seed);
            test::note_logic::NoteLogicRig rig(entry.make());
            test::note_logic::NoteStream stream(seed, 4);
            rig.scramble([&stream] { return stream.draw(); });
            std::vector<MIDINoteMonitor> sounding(rig.outputs());
            auto count = [&] {
                for (size_t port = 0; port < rig.outputs(); ++port)
                    for (const MIDIEvent& e : rig.output(port))
                        sounding[port].trackEvent(e);
            };
            for (int block = 0; block < 300; ++block) {
                if (entry.notes == Notes::EndedAcrossChanges && block % 7 == 3)
                    rig.scramble([&stream] { return stream.draw(); });
                rig.run(stream.block(rig.blockSize(), int(stream.draw() % 12)), Sample(0.5));
                count();
            }
            rig.run(stream.close(), Sample(0.5));
            count();
            rig.run({}, Sample(0.5));
            count();
            for (size_t port = 0; port < rig.outputs(); ++port)
                for (uint8_t channel = 0; channel < 16; ++channel)
                    EXPECT_EQ(sounding[port].heldNotes(channel), 0u) << "output " << port << " channel " << int(channel);
        }
    }
}

} // namespace tarvik::no_hanging_notes_test
