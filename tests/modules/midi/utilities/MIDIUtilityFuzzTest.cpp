#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/utilities/MIDISplitter.h"
#include "modules/midi/utilities/MIDISwitchers.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik::midi_utility_fuzz_test {

constexpr uint32_t kFuzzBlock = 32;
constexpr size_t kFuzzBlocks = 40;
// Closing blocks after the random ones: two channels' note-offs a block, as
// many as the engine delivers to an input.
constexpr size_t kReleaseBlocks = 8;

struct FuzzSetup {
    std::string typeId;
    std::vector<std::pair<int, double>> parameters;  // set after loading
    bool mustEndNotes;                               // switchers and splitters
};

// The notes an output leaves sounding: (channel, note) turned on by a
// note-on with velocity, off by a note-off, a note-on of velocity 0, or
// all-notes-off / all-sound-off on the channel.
std::set<std::pair<int, int>> sounding(const std::vector<MIDIEvent>& events)
{
    std::set<std::pair<int, int>> on;
    for (const MIDIEvent& e : events) {
        const int kind = e.status & 0xF0, channel = e.status & 0x0F, note = e.data1 & 0x7F;
        if (kind == 0x90 && (e.data2 & 0x7F) != 0)
            on.insert({channel, note});
        else if (kind == 0x80 || kind == 0x90)
            on.erase({channel, note});
        else if (kind == 0xB0 && (note == 120 || note == 123))
            for (int n = 0; n < 128; ++n)
                on.erase({channel, n});
    }
    return on;
}

std::vector<FuzzSetup> fuzzSetups()
{
    const std::set<std::string> classes = {
        "MIDIVoiceCounter", "MIDITimeDelta", "MIDIActivity",  "MIDINoteCloser",   "MIDIAftertouchToParams",
        "MIDICPToParam",    "MIDIPCToParam", "MIDISwitcher",  "MIDISwitcher2",    "MIDISplitter",
        "MIDINoteSplitter", "MIDICCSplitter", "MIDICCLatch"};
    std::vector<FuzzSetup> all;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!classes.count(row.className) || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        const std::string cls = row.className;
        const bool ends = cls == "MIDISwitcher" || cls == "MIDISwitcher2" || cls == "MIDISplitter";
        all.push_back({row.typeId, {}, ends});
        if (cls == "MIDISplitter") {
            all.push_back({row.typeId, {{MIDISplitter::SplitBy, MIDISplitter::ByProgram}}, true});
            all.push_back({row.typeId, {{MIDISplitter::SplitBy, MIDISplitter::ByNote}}, true});
        }
        if (cls == "MIDISwitcher2") {
            const int outputs = std::string(row.typeId) == "com.tarvik.MIDISwitcher2" ? 16 : int(row.arg<uint32_t>(0));
            all.push_back({row.typeId, {{outputs + 2, 1.0}}, true});  // keep track by output
        }
    }
    return all;
}

// Seeded random MIDI (any status, data bytes past 0x7F, offsets at the
// block's edges), random triggers and, for the switchers, output changes
// from the panel, through every utility module: every output stays inside
// the block and in time order, and once every note has been released the
// switchers and splitters leave nothing sounding on any output.
TEST(MIDIUtilityFuzz, RandomStreamsLeaveNothingSounding)
{
    size_t checked = 0;
    for (const FuzzSetup& setup : fuzzSetups()) {
        SCOPED_TRACE(setup.typeId + (setup.parameters.empty() ? "" : " with settings"));
        test::LogCapture quiet;
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(setup.typeId);
        Nodlet* module = BasicNodletsCatalogue::create(*row);
        ASSERT_NE(module, nullptr);
        test::ModuleBench bench(44100, int32_t(kFuzzBlock));
        bench.load(module);
        for (const auto& [id, value] : setup.parameters)
            bench.setParameter(id, value);
        std::mt19937 random(4321);
        const size_t blocks = kFuzzBlocks + kReleaseBlocks;
        const size_t length = kFuzzBlock * blocks;
        for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin) {
            std::vector<Sample> signal(length);
            for (Sample& s : signal)
                s = Sample(random() % 16 == 0 ? 1.0 : double(random() % 5) * 0.5 - 0.5);
            bench.setInput(pin, signal);
        }
        // The first blocks are random; the release blocks end every note on
        // every channel.
        for (size_t port = 0; port < module->getNumInputs(SignalMIDI); ++port) {
            for (size_t k = 0; k < 8 * kFuzzBlocks; ++k) {
                const uint64_t block = random() % kFuzzBlocks;
                const uint64_t at = random() % 3 == 0 ? (random() % 2 ? 0 : kFuzzBlock - 1) : random() % kFuzzBlock;
                const uint8_t status = random() % 2 ? uint8_t(0x80 + random() % 32) : uint8_t(0x80 + random() % 128);
                bench.addMIDI(port, block * kFuzzBlock + at, status, uint8_t(random() % 140), uint8_t(random()));
            }
        }
        for (int channel = 0; channel < 16; ++channel)
            for (int note = 0; note < 128; ++note)
                bench.addMIDI(0, (kFuzzBlocks + size_t(channel) / 2) * kFuzzBlock + kFuzzBlock - 1,
                              uint8_t(0x80 | channel), uint8_t(note), 0);
#ifdef NODLET_DISCRETE
        for (size_t port = 0; port < module->getNumInputs(SignalDiscrete); ++port)
            for (size_t k = 0; k < 3 * kFuzzBlocks; ++k)
                bench.addDiscrete(port, random() % length, random() % 2 ? 1.0 : 1.5);
#endif
        auto* switcher = dynamic_cast<MIDISwitcherBase*>(module);
        for (size_t b = 0; b < blocks; ++b) {
            if (switcher && random() % 5 == 0)
                bench.setParameter(MIDISwitcherBase::ActiveOutput, double(random() % switcher->getOutputCount()));
            std::vector<size_t> sizes;
            for (size_t port = 0; port < module->getNumOutputs(SignalMIDI); ++port)
                sizes.push_back(bench.midiOutput(port).size());
            bench.runBlocks(1);
            bench.runModuleCommands();
            for (size_t port = 0; port < module->getNumOutputs(SignalMIDI); ++port) {
                const auto& out = bench.midiOutput(port);
                int32_t previous = int32_t(b * kFuzzBlock);
                for (size_t i = sizes[port]; i < out.size(); ++i) {
                    EXPECT_GE(out[i].offset, previous) << "port " << port;
                    EXPECT_LT(out[i].offset, int32_t((b + 1) * kFuzzBlock)) << "port " << port;
                    previous = out[i].offset;
                }
            }
        }
        if (setup.mustEndNotes) {
            for (size_t port = 0; port < module->getNumOutputs(SignalMIDI); ++port)
                EXPECT_TRUE(sounding(bench.midiOutput(port)).empty()) << "notes hang on output " << port;
        }
        ++checked;
    }
#ifdef NODLET_DISCRETE
    EXPECT_EQ(checked, 23u + 6u);
#else
    EXPECT_EQ(checked, 19u + 6u);
#endif
}

} // namespace tarvik::midi_utility_fuzz_test
