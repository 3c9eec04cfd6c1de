// State blocks and base64 as a patch holds them. Input: three lines (the
// uncompressed size, the compressed size or "-", the checksum or "-"), then
// the base64 text. Any result is fine as long as it is consistent: a block
// that decodes reads back the same through encode, and base64 round-trips.
#include "FuzzSupport.h"
#include "util/Base64.h"
#include "util/StateBlock.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

template <class T>
std::optional<T> numberOf(std::string_view text)
{
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tarvik::StateBlock;
    tarvik::fuzz::FuzzLines in(data, size);
    StateBlock block;
    block.uncompressedSize = numberOf<uint64_t>(in.line()).value_or(0);
    block.compressedSize = numberOf<uint64_t>(in.line());
    block.checksum = numberOf<int64_t>(in.line());
    block.text = std::string(in.rest());

    std::vector<uint8_t> bytes;
    const StateBlock::Result result = block.decode(bytes);
    NODLET_FUZZ_CHECK(StateBlock::describe(result)[0] != '\0');
    if (result == StateBlock::Result::Ok) {
        NODLET_FUZZ_CHECK(bytes.size() == block.uncompressedSize);
        StateBlock again;
        NODLET_FUZZ_CHECK(StateBlock::encode(bytes.data(), bytes.size(), again) == StateBlock::Result::Ok);
        std::vector<uint8_t> back;
        NODLET_FUZZ_CHECK(again.decode(back) == StateBlock::Result::Ok && back == bytes);
    } else {
        NODLET_FUZZ_CHECK(bytes.empty());
    }

    std::vector<uint8_t> plain;
    if (block.decodeUncompressed(plain) == StateBlock::Result::Ok)
        NODLET_FUZZ_CHECK(plain.size() <= tarvik::PBase64DecodedSize(block.text));

    // Base64 alone: what decodes encodes back to text that decodes the same.
    std::vector<uint8_t> raw(tarvik::PBase64DecodedSize(block.text));
    uint64_t count = 0;
    int64_t sum = 0;
    tarvik::PBase64Decode(block.text, count, sum, raw.data());
    NODLET_FUZZ_CHECK(count <= raw.size());
    std::string text;
    const int64_t encodedSum = tarvik::PBase64Encode(raw.data(), count, text);
    NODLET_FUZZ_CHECK(encodedSum == sum);
    std::vector<uint8_t> again(tarvik::PBase64DecodedSize(text));
    uint64_t againCount = 0;
    int64_t againSum = 0;
    tarvik::PBase64Decode(text, againCount, againSum, again.data());
    NODLET_FUZZ_CHECK(againCount == count && againSum == sum &&
          std::equal(raw.begin(), raw.begin() + count, again.begin()));
    return 0;
}
