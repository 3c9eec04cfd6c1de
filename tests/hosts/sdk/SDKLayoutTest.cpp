/*
 * Checks the binary layout of the SDK records between C and C++. The C function sdkLayoutFixture()
 * fills the records through their fields, and the test then reads the raw bytes at fixed offsets,
 * without using the fields. A moved field, a changed type or different padding on either side
 * therefore shows as a wrong value. The sizes are compared first, because they also cover padding
 * at the end.
 */
#include "platform/sdk/NodletSDK.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// C linkage carries no parameter types, so the linker won't notice a mismatch: the order here has
// to follow LayoutFixture.c by hand.
extern "C" void sdkLayoutFixture(NodletSDKDSPInfo* dsp, NodletSDKParamInfo* number, NodletSDKParamInfo* text,
                                 NodletSDKParamInfo* toggle, NodletSDKParamInfo* choice, NodletSDKMIDIBuffer* midi,
                                 NodletSDKSyncInfo* sync, NodletSDKMediaFileInfo* media, NodletSDKHostRecord* host,
                                 NodletSDKInstance* instance);

namespace tarvik::test {
namespace {

// Copies the bytes out instead of casting the pointer, so neither alignment nor aliasing rules
// matter. T has to be trivially copyable.
template <class T>
T at(const void* record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

// Reads up to the first zero byte, so the text has to be terminated.
std::string textAt(const void* record, size_t offset)
{
    return std::string(static_cast<const char*>(record) + offset);
}

// What C code wrote through the fields sits at the documented byte offsets.
TEST(SDKLayoutTest, RecordsWrittenByCHaveTheDocumentedOffsets)
{
    EXPECT_EQ(sizeof(NodletSDKHostRecord), 16u);
    EXPECT_EQ(sizeof(NodletSDKInstance), 24u);
    EXPECT_EQ(sizeof(NodletSDKDSPInfo), 104u);
    EXPECT_EQ(sizeof(NodletSDKParamInfo), 1176u);
    // An 8 byte count and 512 events of 12 bytes: 8 + 6144 = 6152.
    EXPECT_EQ(sizeof(NodletSDKMIDIBuffer), 6152u);
    EXPECT_EQ(sizeof(NodletSDKMIDIEvent), 12u);
    EXPECT_EQ(sizeof(NodletSDKSyncInfo), 104u);
    EXPECT_EQ(sizeof(NodletSDKMediaFileInfo), 1432u);
    EXPECT_EQ(NODLET_SDK_INFO_SIZE, 1536);

    // The braces zero the records, so fields the fixture leaves alone have a known value.
    NodletSDKDSPInfo dsp{};
    NodletSDKParamInfo number{}, text{}, toggle{}, choice{};
    std::vector<NodletSDKMIDIBuffer> midi(1);
    NodletSDKSyncInfo sync{};
    NodletSDKMediaFileInfo media{};
    NodletSDKHostRecord host{};
    NodletSDKInstance instance{};
    sdkLayoutFixture(&dsp, &number, &text, &toggle, &choice, midi.data(), &sync, &media, &host, &instance);

    EXPECT_EQ(at<double>(&dsp, 0), 48000.0);
    EXPECT_EQ(at<int64_t>(&dsp, 8), 48000);
    EXPECT_EQ(at<double>(&dsp, 16), 1.0 / 48000.0);
    EXPECT_EQ(at<int64_t>(&dsp, 24), 64);
    EXPECT_EQ(at<double>(&dsp, 32), 64.0 / 48000.0);
    EXPECT_EQ(at<double>(&dsp, 40), 1.0 / 64.0);
    EXPECT_EQ(at<double>(&dsp, 48), 24000.0);
    for (auto [offset, value] : {std::pair<size_t, int64_t>{56, 288}, {64, 512}, {72, 256}, {80, 4}, {88, 1}})
        EXPECT_EQ(at<int64_t>(&dsp, offset), value) << offset;
    // The five one-byte fields hold 1 to 5, so swapped neighbours would show.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(at<uint8_t>(&dsp, 96 + i), i + 1);

    EXPECT_EQ(at<int64_t>(&number, 0), 0x0102030405060708LL);
    EXPECT_EQ(textAt(&number, 8), "Number");
    for (auto [offset, value] : {std::pair<size_t, int32_t>{136, 0}, {140, 7}, {144, 1}, {148, 1}, {288, 3}, {312, 3}})
        EXPECT_EQ(at<int32_t>(&number, offset), value) << offset;
    // The union starts at 152 for all kinds: the number's default, the default text, the toggle's
    // flag and the choice's index are each read there.
    EXPECT_EQ(at<double>(&number, 152), 0.25);
    EXPECT_EQ(textAt(&number, 160), "dB");
    EXPECT_EQ(at<double>(&number, 296), -1.5);
    EXPECT_EQ(at<double>(&number, 304), 2.5);
    EXPECT_EQ(textAt(&text, 152), "default text");
    EXPECT_EQ(at<int32_t>(&toggle, 152), 1);
    EXPECT_EQ(at<int32_t>(&toggle, 156), 1);
    EXPECT_EQ(at<int32_t>(&choice, 152), 2);
    EXPECT_EQ(at<int32_t>(&choice, 156), 5);

    const char* buffer = reinterpret_cast<const char*>(midi.data());
    EXPECT_EQ(at<uint64_t>(buffer, 0), 2u);
    // Skips the count and the first event, which puts event 1 at byte 20 and proves the 12 byte
    // stride.
    const char* second = buffer + 8 + 12;
    EXPECT_EQ(at<uint8_t>(second, 0), 0x91);
    EXPECT_EQ(at<uint8_t>(second, 1), 60);
    EXPECT_EQ(at<uint8_t>(second, 2), 100);
    EXPECT_EQ(at<uint8_t>(second, 3), 9);
    EXPECT_EQ(at<int32_t>(second, 4), 17);
    EXPECT_EQ(at<float>(second, 8), 12.5f);
    // The offset field of the last event, at 8 + 6132 + 4 = 6144.
    EXPECT_EQ(at<int32_t>(buffer, 8 + 511 * 12 + 4), 511);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(at<double>(&sync, i * 8), double(i + 1)) << i;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(at<int64_t>(&sync, 64 + i * 8), int64_t(i + 9)) << i;
    EXPECT_EQ(at<uint8_t>(&sync, 96), 13);
    EXPECT_EQ(at<uint8_t>(&sync, 97), 14);
    EXPECT_EQ(at<uint8_t>(&sync, 98), 15);

    EXPECT_EQ(textAt(&media, 0), "kick.wav");
    EXPECT_EQ(textAt(&media, 128), "/a/kick.wav");
    EXPECT_EQ(at<int32_t>(&media, 1152), 40);
    EXPECT_EQ(at<int32_t>(&media, 1156), 8);
    EXPECT_EQ(at<int64_t>(&media, 1160), 1234567);
    EXPECT_EQ(at<int64_t>(&media, 1168), 44100);
    // The last channel pointer, at 1176 + 248 = 1424, ends exactly at the record's size of 1432.
    EXPECT_EQ(at<void*>(&media, 1176 + 31 * 8), &media);

    EXPECT_EQ(at<void*>(&host, 8), &host);
    EXPECT_EQ(at<void*>(&instance, 0), &instance);
}

} // namespace
} // namespace tarvik::test
