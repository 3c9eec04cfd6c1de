/*
 * Turns module state into checked base64 text and back, treating every stored size as a claim to
 * be tested. Encoding compresses, then encodes, and fills the block last. Both decode overloads
 * share decodeInto, which takes the compressed bytes from decodeText and inflates them;
 * decodeUncompressed uses decodeText alone. Tests that need only lengths come before the
 * allocations they limit, and the checksum is compared before zlib sees the bytes.
 */
#include "util/StateBlock.h"

#include "util/Base64.h"

#include <new>
#include <zlib.h>

namespace tarvik {

namespace {

// Deflate never does better than about 1032:1; anything claiming more than
// this from its compressed length is lying about its size.
constexpr uint64_t kMaxRatio = 1032;
// Constant allowance added to the ratio, so that very short blocks are not refused by rounding or
// header bytes.
constexpr uint64_t kRatioSlack = 1024;

} // namespace

StateBlock::Result StateBlock::encode(const void* data, uint64_t size, StateBlock& block)
{
    if (size == 0 || !data)
        return Result::Empty;
    // Besides limiting memory, this makes the casts to uLong lossless where that type has only 32
    // bits.
    if (size > kMaxUncompressedSize)
        return Result::SizeOutOfBounds;

    std::vector<uint8_t> compressed;
    uLongf compressedLength = compressBound(static_cast<uLong>(size));
    try {
        compressed.resize(compressedLength);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    // compressedLength goes in as the buffer's capacity and comes out as the bytes written. The
    // vector keeps its larger size, so the code below uses the length and not compressed.size().
    const int status = compress(compressed.data(), &compressedLength,
                                static_cast<const Bytef*>(data), static_cast<uLong>(size));
    if (status == Z_MEM_ERROR)
        return Result::OutOfMemory;
    if (status != Z_OK)
        return Result::Damaged;

    std::string text;
    const int64_t sum = PBase64Encode(compressed.data(), compressedLength, text);
    if (text.empty())
        return Result::OutOfMemory;

    // Nothing after this point can fail, which is what keeps the block unchanged on an error. The
    // input has been fully read by now as well.
    block.text = std::move(text);
    block.uncompressedSize = size;
    block.compressedSize = compressedLength;
    block.checksum = sum;
    return Result::Ok;
}

StateBlock::Result StateBlock::decodeText(std::vector<uint8_t>& raw) const
{
    // Even incompressible state of the largest size is only slightly longer
    // than itself once deflated; longer text cannot be a block of ours.
    const uint64_t maxRaw = compressBound(static_cast<uLong>(kMaxUncompressedSize));
    const uint64_t capacity = PBase64DecodedSize(text);
    if (capacity > maxRaw)
        return Result::SizeOutOfBounds;
    try {
        raw.resize(capacity);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    uint64_t count = 0;
    int64_t sum = 0;
    PBase64Decode(text, count, sum, raw.data());
    // The size reserved above is a capacity; count is what the text really held. Trimming matters
    // because callers take raw.size() as the compressed length.
    raw.resize(count);
    // A missing value skips the test, but a stored 0 is a value and is compared.
    if (compressedSize && *compressedSize != count)
        return Result::LengthMismatch;
    if (checksum && *checksum != sum)
        return Result::ChecksumMismatch;
    return Result::Ok;
}

template <typename Bytes>
StateBlock::Result StateBlock::decodeInto(Bytes& out) const
{
    // Cleared first so that each early return leaves out empty. For the same reason out must not
    // be this block's own text.
    out.clear();
    if (text.empty() || uncompressedSize == 0)
        return Result::Empty;
    if (uncompressedSize > kMaxUncompressedSize)
        return Result::SizeOutOfBounds;

    std::vector<uint8_t> raw;
    if (Result r = decodeText(raw); r != Result::Ok)
        return r;
    // With 100 compressed bytes the largest believable size is 100 * 1032 + 1024 = 104224; a block
    // claiming more is refused before out is allocated.
    if (uncompressedSize > raw.size() * kMaxRatio + kRatioSlack)
        return Result::SizeOutOfBounds;

    try {
        out.resize(uncompressedSize);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    // Goes in as the room available and comes back as the bytes produced, so a stream that ends
    // early shows up as length below uncompressedSize.
    uLongf length = static_cast<uLongf>(uncompressedSize);
    const int status = uncompress(reinterpret_cast<Bytef*>(out.data()), &length, raw.data(),
                                  static_cast<uLong>(raw.size()));
    Result result = Result::Ok;
    if (status == Z_BUF_ERROR)
        result = Result::SizeMismatch; // inflates to more than stored
    else if (status == Z_MEM_ERROR)
        result = Result::OutOfMemory;
    else if (status != Z_OK)
        result = Result::Damaged;
    else if (length != uncompressedSize)
        result = Result::SizeMismatch;
    if (result != Result::Ok)
        out.clear();
    return result;
}

StateBlock::Result StateBlock::decode(std::vector<uint8_t>& out) const
{
    return decodeInto(out);
}

StateBlock::Result StateBlock::decode(std::string& out) const
{
    return decodeInto(out);
}

StateBlock::Result StateBlock::decodeUncompressed(std::vector<uint8_t>& out) const
{
    out.clear();
    if (text.empty())
        return Result::Empty;
    // Stricter than the limit in decodeText, which leaves room for deflate's overhead; here the
    // decoded bytes are the state itself.
    if (PBase64DecodedSize(text) > kMaxUncompressedSize)
        return Result::SizeOutOfBounds;
    std::vector<uint8_t> raw;
    if (Result r = decodeText(raw); r != Result::Ok)
        return r;
    out = std::move(raw);
    return Result::Ok;
}

const char* StateBlock::describe(Result result)
{
    switch (result) {
    case Result::Ok:
        return "ok";
    case Result::Empty:
        return "empty state block";
    case Result::SizeOutOfBounds:
        return "state block size out of bounds";
    case Result::LengthMismatch:
        return "state block length mismatch";
    case Result::ChecksumMismatch:
        return "state block checksum mismatch";
    case Result::SizeMismatch:
        return "state block does not expand to its stored size";
    case Result::Damaged:
        return "state block damaged";
    case Result::OutOfMemory:
        return "out of memory for state block";
    }
    // Reached only for a value outside the enumeration. Having no default label lets compilers
    // warn when a new Result lacks its text.
    return "unknown state block result";
}

} // namespace tarvik
