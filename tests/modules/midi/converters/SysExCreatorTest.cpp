#include "modules/midi/converters/SysExCreator.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace sysex_creator_test {

using Records = std::vector<std::vector<int>>;

// The module's records of its last block: the message bytes, then the
// length byte.
Records records(const Nodlet& module)
{
    Records out;
    for (const SysExMessage& m : module.getSysExMessages()) {
        std::vector<int> bytes(m.data(), m.data() + m.length());
        bytes.push_back(m.bytes[63]);
        out.push_back(bytes);
    }
    return out;
}

// A bench whose first `connected` data inputs are cabled.
void connect(test::ModuleBench& bench, int connected)
{
    for (int k = 0; k < connected; ++k)
        bench.module().channelConnectionOperation(Nodlet::Inputs, k, Nodlet::Connect);
}

TEST(SysExCreator, ConnectedBytesOnChange)
{
    test::ModuleBench bench(44100, 64);
    MIDISysExMessageCreator& creator = bench.load(new MIDISysExMessageCreator(8));
    connect(bench, 3);
    bench.setInputConstant(0, 67);
    bench.setInputConstant(1, 16.9);
    bench.setInputConstant(2, 76);
    bench.setInputConstant(5, 99);  // not connected: not read
    bench.runBlocks(1);
    EXPECT_EQ(records(creator), (Records{{0xF0, 0x43, 0x10, 0x4C, 0xF7, 5}}));
    bench.runBlocks(1);
    EXPECT_TRUE(records(creator).empty());
    EXPECT_TRUE(bench.midiOutput(0).empty());

    // Out of range bytes are held within 0..127; a byte toggling at every
    // sample makes a message at every sample.
    std::vector<Sample> toggle(256);
    for (size_t i = 0; i < toggle.size(); ++i)
        toggle[i] = i % 2 ? 11 : 10;
    bench.setInputConstant(0, 200);
    bench.setInputConstant(1, -3);
    bench.setInput(2, toggle);
    bench.runBlocks(1);
    const Records sent = records(creator);
    ASSERT_EQ(sent.size(), 64u);
    EXPECT_EQ(sent[0], (std::vector<int>{0xF0, 127, 0, 10, 0xF7, 5}));
    EXPECT_EQ(sent[1], (std::vector<int>{0xF0, 127, 0, 11, 0xF7, 5}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(SysExCreator, OnlyATriggerOfExactlyOne)
{
    test::ModuleBench bench(44100, 64);
    MIDISysExMessageCreator& creator = bench.load(new MIDISysExMessageCreator(16));
    EXPECT_EQ(creator.getTypeId(), "com.tarvik.MIDISysExMessageCreator_16");
    std::vector<Sample> trigger(64, 0);
    trigger[3] = 1.5;
    trigger[4] = 0.999;
    trigger[5] = 1.0;
    bench.setInput(16, trigger);
    bench.runBlocks(1);
    EXPECT_EQ(records(creator), (Records{{0xF0, 0xF7, 2}}));

    // A muted or bypassed module leaves no records for a device to send
    // again.
    creator.clearTypedBuffers(Nodlet::Outputs, kAllSignalTypes);
    EXPECT_TRUE(records(creator).empty());
    bench.runBlocks(1);
    ASSERT_TRUE(records(creator).empty());
    std::vector<Sample> again(bench.position() + 64, 0);
    again[bench.position() + 5] = 1;
    bench.setInput(16, again);
    bench.runBlocks(1);
    ASSERT_EQ(records(creator).size(), 1u);
    creator.clearBuffers(kAllSignalTypes);
    EXPECT_TRUE(records(creator).empty());
}

} // namespace sysex_creator_test
} // namespace tarvik
