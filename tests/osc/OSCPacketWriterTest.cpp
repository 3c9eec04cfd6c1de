#include "osc/packet/OSCPacketWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvik {
namespace {

std::vector<uint8_t> bytes(const OSCPacketWriter& w)
{
    return std::vector<uint8_t>(w.data(), w.data() + w.size());
}

TEST(OSCPacketWriterTest, BundleWithOneIntMessageHasTheStandardBytes)
{
    uint8_t buffer[1024];
    OSCPacketWriter w(buffer, sizeof buffer);
    ASSERT_TRUE(w.beginBundle({0, 1}));
    const OSCSendArgument seven = OSCSendArgument::ofInt(7);
    ASSERT_TRUE(writeOSCMessage(w, "/x", &seven, 1));
    ASSERT_TRUE(w.closeBundle());
    const std::vector<uint8_t> expected = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0,   0,   0,   0, 0, 0, 0, 0, 1,
                                           0,   0,   0,   12,  '/', 'x', 0,   0,   ',', 'i', 0, 0, 0, 0, 0, 7};
    EXPECT_EQ(bytes(w), expected);
    EXPECT_EQ(w.state(), OSCPacketWriter::Finished);
    // A finished packet takes nothing more.
    EXPECT_FALSE(writeOSCMessage(w, "/y", nullptr, 0));
    EXPECT_FALSE(w.beginBundle({0, 1}));
}

TEST(OSCPacketWriterTest, NestedBundlesGetTheirSizesAndStopAtThirtyOne)
{
    std::vector<uint8_t> buffer(4096);
    OSCPacketWriter w(buffer.data(), buffer.size());
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(w.beginBundle({0, 1})) << i;
    const size_t before = w.size();
    EXPECT_FALSE(w.beginBundle({0, 1}));
    EXPECT_EQ(w.depth(), 31);
    EXPECT_EQ(w.size(), before);

    const OSCSendArgument f = OSCSendArgument::ofFloat(0.5f);
    ASSERT_TRUE(writeOSCMessage(w, "/deep", &f, 1));
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(w.closeBundle());
    EXPECT_FALSE(w.closeBundle());
    // The innermost bundle's size field follows the outermost header and 29
    // nested bundle headers with their size fields; it counts its own header
    // (16) and the message element (4 + 8 + 4 + 4).
    const size_t innermost = 16 + 29 * 20;
    const uint32_t size = uint32_t(buffer[innermost]) << 24 | uint32_t(buffer[innermost + 1]) << 16 |
                          uint32_t(buffer[innermost + 2]) << 8 | buffer[innermost + 3];
    EXPECT_EQ(size, 16u + 20u);
    EXPECT_EQ(w.size(), innermost + 4 + 36);
}

TEST(OSCPacketWriterTest, WhatDoesNotFitIsNotWritten)
{
    uint8_t buffer[24];
    OSCPacketWriter w(buffer, sizeof buffer);
    ASSERT_TRUE(w.beginBundle({0, 0}));
    // 16 + 4 + 8 ("/long") would not leave room: nothing is written.
    EXPECT_FALSE(writeOSCMessage(w, "/longer", nullptr, 0));
    EXPECT_EQ(w.size(), 16u);
    EXPECT_EQ(w.state(), OSCPacketWriter::InBundle);
    ASSERT_TRUE(w.closeBundle());
    EXPECT_EQ(w.size(), 16u);
}

TEST(OSCPacketWriterTest, StringsArePaddedAndAGuardCommaKeepsTextFromPassingForTags)
{
    uint8_t buffer[64];
    OSCPacketWriter w(buffer, sizeof buffer);
    const OSCSendArgument args[] = {OSCSendArgument::ofString("abcd"), OSCSendArgument::ofInt(-2)};
    ASSERT_TRUE(writeOSCMessage(w, "/s", args, 2));
    const uint8_t expected[] = {'/', 's', 0, 0, ',', 's', 'i', 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE};
    ASSERT_EQ(w.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    // Ten string arguments need a 12-byte tag string; with 8 bytes left the
    // message goes without one, and ",x" is written as ",,x".
    uint8_t small[12];
    OSCPacketWriter untyped(small, sizeof small);
    std::vector<OSCSendArgument> ten(10, OSCSendArgument::ofString(",x"));
    EXPECT_FALSE(writeOSCMessage(untyped, "/s", ten.data(), ten.size()));
    ASSERT_EQ(untyped.size(), 12u);
    EXPECT_EQ(std::memcmp(small + 4, ",,x\0", 4), 0);
}

} // namespace
} // namespace tarvik
