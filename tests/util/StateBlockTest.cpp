/*
 * Packs bytes into a text block and unpacks them again. encode() compresses, writes base64 and
 * records both sizes and a checksum; decode() holds these against what it finds and gives a
 * separate result for each kind of mismatch. The damage tests copy one good block and spoil each
 * copy in its own way, so that a result points to one cause.
 */
#include "util/StateBlock.h"

#include "util/Base64.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace tarvik {
namespace {

using Result = StateBlock::Result;

// The same bytes on each run, so a failure can be repeated. The pattern starts over after 2048
// bytes, which gives zlib something to compress in the larger samples.
std::vector<uint8_t> sampleState(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7919) ^ (i >> 3));
    return bytes;
}

TEST(StateBlock, RoundTripsWithAndWithoutOptionalFields)
{
    const std::vector<uint8_t> state = sampleState(5000);
    StateBlock written;
    ASSERT_EQ(StateBlock::encode(state.data(), state.size(), written), Result::Ok);
    EXPECT_EQ(written.uncompressedSize, state.size());
    // Both fields are optional and are dereferenced below, so the test must stop here if either is
    // missing.
    ASSERT_TRUE(written.checksum && written.compressedSize);

    // The text is base64 of zlib data whose signed byte sum is the checksum.
    std::vector<uint8_t> raw(PBase64DecodedSize(written.text));
    uint64_t count = 0;
    int64_t sum = 0;
    PBase64Decode(written.text, count, sum, raw.data());
    EXPECT_EQ(count, *written.compressedSize);
    EXPECT_EQ(sum, *written.checksum);
    std::vector<uint8_t> inflated(state.size());
    // uncompress() reads the room available from length and writes back the size it produced.
    uLongf length = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &length, raw.data(), count), Z_OK);
    EXPECT_EQ(inflated, state);

    std::vector<uint8_t> out;
    EXPECT_EQ(written.decode(out), Result::Ok);
    EXPECT_EQ(out, state);

    StateBlock sizesOnly; // a format that stores no checksum
    sizesOnly.text = written.text;
    sizesOnly.uncompressedSize = written.uncompressedSize;
    std::string asText;
    EXPECT_EQ(sizesOnly.decode(asText), Result::Ok);
    EXPECT_EQ(asText, std::string(state.begin(), state.end()));
}

TEST(StateBlock, EmptyStateStoresNothingAndAbsentBlockIsSkipped)
{
    StateBlock block;
    // The marker text shows that encoding nothing leaves the block as it was.
    block.text = "untouched";
    EXPECT_EQ(StateBlock::encode("", 0, block), Result::Empty);
    EXPECT_EQ(block.text, "untouched");

    std::vector<uint8_t> out{1};
    EXPECT_EQ(StateBlock().decode(out), Result::Empty);
    EXPECT_TRUE(out.empty());
}

TEST(StateBlock, RejectsDamagedAndLyingBlocks)
{
    const std::vector<uint8_t> state = sampleState(3000);
    StateBlock good;
    ASSERT_EQ(StateBlock::encode(state.data(), state.size(), good), Result::Ok);

    StateBlock flipped = good;
    // Swaps in a different letter that is still valid base64. The length stays the same, so it is
    // the checksum that gives the damage away.
    flipped.text[10] = flipped.text[10] == 'A' ? 'B' : 'A';
    StateBlock lineBreak = good;
    lineBreak.text.insert(8, "\n");
    lineBreak.compressedSize.reset(); // as in formats that store only the checksum
    StateBlock wrongSum = good;
    *wrongSum.checksum += 1;
    // One byte off in either direction must be noticed: 3000 bytes are declared as 2999 here and
    // as 3001 below.
    StateBlock tooSmall = good;
    tooSmall.uncompressedSize -= 1;
    StateBlock tooLarge = good;
    tooLarge.uncompressedSize += 1;
    StateBlock huge = good;
    // The cast comes before the shift because 1 << 40 does not fit an int.
    huge.uncompressedSize = uint64_t(1) << 40;
    StateBlock implausible = good; // far more than the text can inflate to
    implausible.uncompressedSize = 100 << 20;
    StateBlock wrongLength = good;
    *wrongLength.compressedSize += 4;
    // Each 'A' stands for six zero bits, so the eight letters give six zero bytes, whose sum
    // matches the checksum of 0. The failure is thus left to the inflating step.
    StateBlock garbage; // sums correctly but is no zlib data
    garbage.text = "AAAAAAAA";
    garbage.uncompressedSize = 10;
    garbage.checksum = 0;

    const struct {
        const char* name;
        const StateBlock& block;
        Result expected;
    } cases[] = {
        {"flipped character", flipped, Result::ChecksumMismatch},
        {"line break", lineBreak, Result::ChecksumMismatch},
        {"wrong checksum", wrongSum, Result::ChecksumMismatch},
        {"size too small", tooSmall, Result::SizeMismatch},
        {"size too large", tooLarge, Result::SizeMismatch},
        {"huge size", huge, Result::SizeOutOfBounds},
        {"implausible ratio", implausible, Result::SizeOutOfBounds},
        {"wrong compressed size", wrongLength, Result::LengthMismatch},
        {"not zlib", garbage, Result::Damaged},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that an empty vector afterwards proves that a failed decode clears
        // it.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_EQ(c.block.decode(out), c.expected) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_STRNE(StateBlock::describe(c.expected), "ok");
    }
}

TEST(StateBlock, PlainBase64FromOlderPatches)
{
    const uint8_t state[] = {'a', 'b', 'c'};
    StateBlock block;
    // The encoder returns the sum of the bytes, here 97 + 98 + 99 = 294, so the 0 set further down
    // cannot match.
    block.checksum = PBase64Encode(state, sizeof state, block.text);
    std::vector<uint8_t> out;
    EXPECT_EQ(block.decodeUncompressed(out), Result::Ok);
    EXPECT_EQ(out, std::vector<uint8_t>(std::begin(state), std::end(state)));
    block.checksum = 0;
    EXPECT_EQ(block.decodeUncompressed(out), Result::ChecksumMismatch);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace tarvik
