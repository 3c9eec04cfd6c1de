/*
 * Converts text between the UTF-16 buffers of the VST3 interface and UTF-8 strings, with no state
 * kept between calls. toUtf8 and fromFixed read a buffer within the capacity the caller gives,
 * while copy converts the whole text through toUtf16 and then cuts the result to fit. Malformed
 * input does not fail a call: a substitute goes into the output and decoding goes on, except that
 * a sequence cut off at the end of UTF-8 text ends it.
 */
#include "platform/vst3/PVst3Text.h"

namespace tarvik::vst3 {

std::string PVst3Text::toUtf8(const TChar* text, size_t capacity)
{
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which leaves
            // below as the four bytes F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string PVst3Text::toUtf16(const std::string& text)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        uint32_t c = s[i];
        size_t extra = 0;
        if (c >= 0xF8) {
            out += u'?';
            ++i;
            continue;
        }
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            // A stray continuation byte: taken as a Latin-1 character.
            extra = 0;
        }
        // The sequence would run past the end: one "?" stands for all its bytes and the loop
        // stops, which also keeps s[i + k] below within the text.
        if (i + extra >= n && extra > 0) {
            out += u'?';
            break;
        }
        bool valid = true;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) {
            out += u'?';
            // Skips the lead byte alone, so the byte that broke the sequence is read again as a
            // start: C3 41 gives "?" and then "A".
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

size_t PVst3Text::copy(const std::string& text, TChar* to, size_t capacity)
{
    if (!to || capacity == 0)
        return 0;
    const std::u16string units = toUtf16(text);
    // One unit is kept for the zero, and capacity - 1 cannot wrap because 0 was refused above.
    // Capacity 4 and five units give n = 3, or 2 when the third unit is a high surrogate.
    size_t n = units.size() < capacity - 1 ? units.size() : capacity - 1;
    // Never leave half of a surrogate pair at the cut.
    if (n > 0 && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF)
        --n;
    for (size_t i = 0; i < n; ++i)
        to[i] = units[i];
    to[n] = 0;
    return n;
}

std::string PVst3Text::fromFixed(const char* text, size_t capacity)
{
    if (!text)
        return {};
    size_t n = 0;
    while (n < capacity && text[n] != 0)
        ++n;
    return std::string(text, n);
}

} // namespace tarvik::vst3
