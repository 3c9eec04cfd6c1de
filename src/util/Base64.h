#pragma once
#include <cstdint>
#include <string>

// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) that also sums the
// bytes as signed 8-bit values: the checksum stored with state blocks.
// Reentrant; any thread.
namespace tarvik {

// Replaces out with the encoding of the bytes and returns their checksum.
// When the text cannot be allocated, logs "base64.encode running out of
// memory!", returns 0 and leaves out unchanged.
int64_t PBase64Encode(const void* bytes, uint64_t length, std::string& out);

// Decodes text into buffer, which must hold PBase64DecodedSize(text) bytes
// (text length * 3/4 + 10 is always enough). count receives the number of
// bytes written and sum their checksum. Decoding stops at "=" in the third or
// fourth place of a group; a last group of two or three characters without
// padding gives one or two bytes, a lone last character gives none.
// Characters outside the alphabet (white space included) decode as 0xFF;
// comparing sum with the stored checksum detects such damage.
void PBase64Decode(const std::string& text, uint64_t& count, int64_t& sum, void* buffer);

// The most bytes PBase64Decode can write for text.
uint64_t PBase64DecodedSize(const std::string& text);

} // namespace tarvik
