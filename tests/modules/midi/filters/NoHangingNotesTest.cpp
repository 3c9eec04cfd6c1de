#include "modules/midi/filters/NoteLogicRig.h"

#include "model/events/MIDINoteMonitor.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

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

// The same streams under the allocation guard, parameters changing between
// blocks: no module allocates or frees while processing. Blocks carry few
// events, so that no output outgrows what its vector holds in advance.
TEST(NoteLogicStreams, ProcessingNeverAllocates)
{
    test::LogCapture quiet;
    for (const auto& entry : test::note_logic::noteLogicModules()) {
        SCOPED_TRACE(entry.name);
        test::ModuleBench bench(48000, 64);
        Nodlet& module = bench.load(entry.make());
        if (module.getNumInputs(SignalSample) > 0)
            bench.setInputConstant(0, Sample(1));
        test::note_logic::NoteStream stream(77, 16);
        std::vector<Parameter*> params;
        module.getParameters(params);
        uint64_t at = 0;
        for (int block = 0; block < 200; ++block) {
            for (const MIDIEvent& e : stream.block(64, 5))
                bench.addMIDI(0, at + uint64_t(e.offset), e);
            if (block % 9 == 4)
                for (Parameter* p : params)
                    if (p->getId() >= 0)
                        bench.setParameter(p->getId(), p->getMin() + double(stream.draw() % 101) / 100.0 *
                                                                          (p->getMax() - p->getMin()));
            bench.runBlocks(1);
            at += 64;
        }
        EXPECT_EQ(bench.processingAllocations(), 0u);
        EXPECT_EQ(bench.processingFrees(), 0u);
    }
}

} // namespace tarvik::no_hanging_notes_test
