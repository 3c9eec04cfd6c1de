#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// The text conversions of the settings store: keys and values are UTF-8; bytes
// that are not UTF-8 are taken as Latin-1, the system's fallback encoding.
// Pure functions, any thread.

// The code point starting at text[i] and its byte length; length 0 when the
// bytes there are not a well-formed UTF-8 character (overlong forms,
// surrogates and anything above U+10FFFF included).
uint32_t PDecodeUtf8(std::string_view text, size_t i, size_t& length);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool PIsValidUtf8(std::string_view text);

// Each byte as the Latin-1 character of that value, in UTF-8.
std::string PLatin1ToUtf8(std::string_view text);

// The text itself when it is UTF-8, else its Latin-1 reading.
std::string PToUtf8(std::string_view text);

} // namespace tarvik
