/*
 * Converts bytes to padded Base64 text and back, both directions yielding the same checksum, a sum
 * of the bytes read as signed values, so 0xff counts as -1. A caller sizes the buffer with
 * PBase64DecodedSize before PBase64Decode, which does no bounds check of its own.
 */
#include "util/Base64.h"
#include "util/Log.h"

#include <array>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace tarvik {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> makeReverse()
{
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = 0xff;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr std::array<uint8_t, 256> kReverse = makeReverse();

// The cast keeps characters above 127 from becoming negative indexes where char is signed.
uint8_t valueOf(char c) { return kReverse[static_cast<uint8_t>(c)]; }

} // namespace

// The single byte 0x4d becomes TQ==. When memory runs out, out is left untouched and 0 returned,
// which is also a possible checksum.
int64_t PBase64Encode(const void* bytes, uint64_t length, std::string& out)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    std::string text;
    try {
        text.reserve(static_cast<size_t>((length + 2) / 3 * 4));
    } catch (const std::exception&) {
        Log::error("base64.encode running out of memory!");
        return 0;
    }

    int64_t checksum = 0;
    for (uint64_t i = 0; i < length; ++i)
        checksum += static_cast<int8_t>(in[i]);

    for (uint64_t i = 0; i < length; i += 3) {
        const uint64_t left = length - i;
        const uint8_t b0 = in[i];
        const uint8_t b1 = left > 1 ? in[i + 1] : 0;
        const uint8_t b2 = left > 2 ? in[i + 2] : 0;
        text.push_back(kAlphabet[b0 >> 2]);
        text.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        text.push_back(left > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
        text.push_back(left > 2 ? kAlphabet[b2 & 63] : '=');
    }
    out = std::move(text);
    return checksum;
}

void PBase64Decode(const std::string& text, uint64_t& count, int64_t& sum, void* buffer)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    count = 0;
    sum = 0;
    auto put = [&](uint8_t byte) {
        out[count++] = byte;
        sum += static_cast<int8_t>(byte);
    };
    const size_t length = text.size();
    // A lone last character cannot make a byte; it is ignored.
    for (size_t i = 0; i + 1 < length; i += 4) {
        const uint8_t v0 = valueOf(text[i]);
        const uint8_t v1 = valueOf(text[i + 1]);
        // The masks matter for characters outside the alphabet: they are not rejected, and their
        // 0xff would otherwise spill into the neighbouring bits.
        put(static_cast<uint8_t>((v0 << 2) | ((v1 >> 4) & 3)));
        if (i + 2 >= length)
            break;
        if (text[i + 2] == '=')
            return;
        const uint8_t v2 = valueOf(text[i + 2]);
        put(static_cast<uint8_t>(((v2 >> 2) & 15) | (v1 << 4)));
        if (i + 3 >= length)
            break;
        if (text[i + 3] == '=')
            return;
        put(static_cast<uint8_t>((v2 << 6) | valueOf(text[i + 3])));
    }
}

uint64_t PBase64DecodedSize(const std::string& text)
{
    // Two leftover characters carry one byte, three carry two. Padding is not looked at, so the
    // result is an upper bound: TQ== gives 3 although decoding writes 1.
    static constexpr uint64_t kTail[4] = {0, 0, 1, 2};
    return text.size() / 4 * 3 + kTail[text.size() % 4];
}

} // namespace tarvik
