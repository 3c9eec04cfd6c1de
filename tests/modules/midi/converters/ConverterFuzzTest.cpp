#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/converters/ConverterClasses.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace tarvik {
namespace {

// Seeded random MIDI (any status byte, data bytes past 0x7F, offsets at the
// block's edges) and random values through every form of every converter:
// what they create has a status byte (but for the message creator) and 7-bit data bytes (modules that pass records on copy
// them whole), system exclusive records are framed by F0 and F7, every
// output keeps its offsets inside the block and in time order, and
// processing never allocates.
TEST(ConverterFuzz, RandomStreamsStayWellFormed)
{
    const std::set<std::string>& classes = test::converterClasses();
    constexpr uint32_t kFuzzBlock = 32;
    constexpr size_t kFuzzBlocks = 24;
    size_t checked = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!classes.count(row.className) || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        SCOPED_TRACE(row.typeId);
        test::LogCapture quiet;
        Nodlet* module = BasicNodletsCatalogue::create(row);
        ASSERT_NE(module, nullptr);
        const bool passesOn = std::string(row.className) == "MIDIBasicChannelRemapper"
                              || std::string(row.className) == "MIDIPitchbendValueFilter";
        // The message creator sends its first byte unchecked.
        const bool anyStatus = std::string(row.className) == "MIDIMessageCreator";
        test::ModuleBench bench(44100, int32_t(kFuzzBlock));
        bench.load(module);
        std::mt19937 random(1234);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        const size_t length = kFuzzBlock * kFuzzBlocks;
        for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin) {
            std::vector<Sample> signal(length);
            for (Sample& s : signal)
                s = Sample(random() % 4 == 0 ? std::floor(uniform(-2, 130)) : uniform(-1.5, 1.5));
            bench.setInput(pin, signal);
            module->channelConnectionOperation(Nodlet::Inputs, int32_t(pin), Nodlet::Connect);
        }
        for (size_t port = 0; port < module->getNumInputs(SignalMIDI); ++port)
            for (size_t k = 0; k < 6 * kFuzzBlocks; ++k) {
                const uint64_t block = random() % kFuzzBlocks;
                const uint64_t at = random() % 3 == 0 ? (random() % 2 ? 0 : kFuzzBlock - 1) : random() % kFuzzBlock;
                bench.addMIDI(port, block * kFuzzBlock + at, uint8_t(0x80 + random() % 128), uint8_t(random()),
                              uint8_t(random()));
            }
#ifdef NODLET_DISCRETE
        for (size_t port = 0; port < module->getNumInputs(SignalDiscrete); ++port)
            for (size_t k = 0; k < 3 * kFuzzBlocks; ++k)
                bench.addDiscrete(port, random() % length, uniform(-2, 130));
#endif
        for (size_t b = 0; b < kFuzzBlocks; ++b) {
            bench.clearOutputs();
            const uint64_t start = bench.position();
            bench.runBlocks(1);
            for (const SysExMessage& m : module->getSysExMessages()) {
                ASSERT_GE(m.length(), 2u);
                EXPECT_EQ(m.bytes[0], 0xF0);
                EXPECT_EQ(m.bytes[m.length() - 1u], 0xF7);
                for (size_t k = 1; k + 1 < m.length(); ++k)
                    EXPECT_LE(m.bytes[k], 0x7F);
            }
            for (size_t port = 0; port < module->getNumOutputs(SignalMIDI); ++port) {
                int32_t previous = 0;
                for (const MIDIEvent& e : bench.midiOutput(port)) {
                    if (!anyStatus) {
                        EXPECT_GE(e.status, 0x80);
                    }
                    if (!passesOn) {
                        EXPECT_LE(e.data1, 0x7F) << int(e.status);
                        EXPECT_LE(e.data2, 0x7F) << int(e.status);
                    }
                    const int32_t offset = e.offset - int32_t(start);
                    EXPECT_GE(offset, previous);
                    EXPECT_LT(offset, int32_t(kFuzzBlock));
                    previous = offset;
                }
            }
        }
        EXPECT_EQ(bench.processingAllocations(), 0u);
        ++checked;
    }
#ifdef NODLET_DISCRETE
    EXPECT_EQ(checked, 42u);
#else
    EXPECT_EQ(checked, 25u);
#endif
}

} // namespace
} // namespace tarvik
