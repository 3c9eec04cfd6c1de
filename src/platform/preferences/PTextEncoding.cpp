/*
 * Decodes and checks UTF-8 one character at a time, and converts Latin-1 bytes to UTF-8.
 * PIsValidUtf8 advances by the length PDecodeUtf8 reports, and PToUtf8 uses its answer to choose
 * between copying and converting.
 */
#include "platform/preferences/PTextEncoding.h"

namespace tarvik {

uint32_t PDecodeUtf8(std::string_view text, size_t i, size_t& length)
{
    // Needs i below text.size(). Callers must test length, not the result: a zero byte is a valid
    // character with code 0 and length 1.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    length = 0;
    if (c < 0x80) {
        length = 1;
        return c;
    }
    size_t extra;
    uint32_t min;
    uint32_t code;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        min = 0x80;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        min = 0x800;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i <= extra)
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        // Bytes C3 A9 start with 3, and 3 shifted by six plus 0x29 gives 0xE9.
        code = (code << 6) | (d & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused as overlong.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    length = extra + 1;
    return code;
}

bool PIsValidUtf8(std::string_view text)
{
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        PDecodeUtf8(text, i, length);
        if (length == 0)
            return false;
    }
    return true;
}

std::string PLatin1ToUtf8(std::string_view text)
{
    std::string out;
    // A Latin-1 byte takes at most two bytes in UTF-8.
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string PToUtf8(std::string_view text)
{
    return PIsValidUtf8(text) ? std::string(text) : PLatin1ToUtf8(text);
}

} // namespace tarvik
