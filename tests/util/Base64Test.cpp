/*
 * Checks Base64 encoding and decoding together with the sum both report, in which the data bytes
 * count as signed values. Decoding goes through one helper, which allocates the size
 * PBase64DecodedSize gives and checks that PBase64Decode stays within it. The tests cover fixed
 * pairs of bytes and text, padded and cut-off endings, round trips and a stray character.
 */
#include "util/Base64.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace tarvik {
namespace {

std::vector<uint8_t> decode(const std::string& text, int64_t& sum)
{
    // Guard bytes around the caller's buffer catch writes past the bound.
    const uint64_t size = PBase64DecodedSize(text);
    std::vector<uint8_t> buffer(size + 16, 0xAB);
    // Preset to a wrong value, so a count the decoder leaves unset shows.
    uint64_t count = 99;
    PBase64Decode(text, count, sum, buffer.data() + 8);
    EXPECT_LE(count, size) << text;
    EXPECT_EQ(buffer[7], 0xAB);
    EXPECT_EQ(buffer[size + 8], 0xAB);
    return std::vector<uint8_t>(buffer.begin() + 8, buffer.begin() + 8 + count);
}

TEST(Base64, KnownEncodingsAndSums)
{
    const struct {
        std::vector<uint8_t> bytes;
        const char* text;
        // Bytes add as signed: 0xFB, 0xEF, 0xBE and 0x80 give -5 - 17 - 66 - 128 = -216.
        int64_t sum;
    } cases[] = {
        {{'a', 'b', 'c'}, "YWJj", 294},
        {{0xFF}, "/w==", -1},
        {{}, "", 0},
        {{'A'}, "QQ==", 65},
        {{'A', 'B'}, "QUI=", 131},
        {{0xFB, 0xEF, 0xBE, 0x80}, "++++gA==", -5 - 17 - 66 - 128},
    };
    for (const auto& c : cases) {
        std::string text = "previous";
        EXPECT_EQ(PBase64Encode(c.bytes.data(), c.bytes.size(), text), c.sum) << c.text;
        EXPECT_EQ(text, c.text);
        int64_t sum = 1;
        EXPECT_EQ(decode(c.text, sum), c.bytes) << c.text;
        EXPECT_EQ(sum, c.sum) << c.text;
    }
}

TEST(Base64, PaddingAndUnpaddedTails)
{
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"QQ==", {0x41}},
        {"QQ", {0x41}},
        {"QUI", {0x41, 0x42}},
        {"QQ==QUJD", {0x41}},  // decoding stops at the first padding
        {"YWJjQ", {'a', 'b', 'c'}}, // a lone last character makes no byte
        {"Q", {}},
    };
    for (const auto& c : cases) {
        int64_t sum = 0;
        EXPECT_EQ(decode(c.text, sum), c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteAndEveryTailLength)
{
    std::vector<uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    // Divided by 3 these leave 1, 2, 0 and 1 bytes over, so the texts end in two, one, no and two
    // padding characters.
    for (size_t n : {size_t(253), size_t(254), size_t(255), size_t(256)}) {
        std::string text;
        const int64_t encoded = PBase64Encode(bytes.data(), n, text);
        EXPECT_EQ(text.size() % 4, 0u);
        int64_t sum = 0;
        EXPECT_EQ(decode(text, sum), std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
        EXPECT_EQ(sum, encoded);
    }
}

TEST(Base64, ForeignCharactersChangeTheSum)
{
    const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::string text;
    const int64_t stored = PBase64Encode(data, sizeof data, text);
    // Lands after the first group of four characters. A decoder that skipped it would give back
    // the original bytes and sum, and both checks below would fail.
    text.insert(4, "\n");
    int64_t sum = 0;
    const std::vector<uint8_t> bytes = decode(text, sum);
    EXPECT_NE(bytes, std::vector<uint8_t>(std::begin(data), std::end(data)));
    EXPECT_NE(sum, stored);
}

} // namespace
} // namespace tarvik
