/*
 * Checks and cuts the text of cache lines and hands out numbered variants of palette paths. The
 * text checks build on each other: damagedBundle relies on bundlePath, which ends in plainText. On
 * the path side, freeSuffix only finds a number, and the caller still has to insert the suffixed
 * path to take it.
 */
#include "hosts/common/ScanCache.h"

#include <cstdint>
#include <cstdio>

namespace tarvik {

namespace scancache {

bool plainText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f || c == ';')
                return false;
            ++i;
            continue;
        }
        // The length of the sequence from its lead byte; overlong forms,
        // surrogates and values past U+10FFFF are no text.
        size_t length = 0;
        uint32_t value = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            value = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            value = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            value = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before its continuation bytes
        // are read.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3f);
        }
        // Indexed by sequence length, the least value that needs that many bytes. The bytes C0 AF
        // decode to 0x2F, which is below 0x80 for length 2, so this overlong slash is refused.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kLeast[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

bool bundlePath(std::string_view text, std::string_view suffix, size_t maxBytes)
{
    // The size test comes first, so the subtraction below cannot wrap. It also asks for at least
    // one character between the leading slash and the suffix.
    return text.size() > suffix.size() + 1 && text.size() <= maxBytes && text.front() == '/' &&
           text.substr(text.size() - suffix.size()) == suffix && plainText(text);
}

int64_t leadingDecimal(std::string_view text, int64_t limit, bool* cut)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tests before multiplying, so n never passes limit or overflows. With limit 127 and n 12,
        // a digit 7 gives (127 - 7) / 10 = 12 and is taken; a digit 8 gives 11, so reading stops
        // at 12 and cut becomes true.
        if (n > (limit - digit) / 10)
            break;
        n = n * 10 + digit;
    }
    if (cut)
        *cut = i < text.size() && text[i] >= '0' && text[i] <= '9';
    return negative ? -n : n;
}

bool integer(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    // Ten digits can still exceed 32 bits, as 9999999999 does, so passing this check does not mean
    // that the number fits an int32_t.
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool flag(std::string_view text)
{
    return text == "0" || text == "1";
}

bool wholeFields(std::string_view line, std::string_view* fields, size_t count)
{
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t end = line.find(';', pos);
        if (end == std::string_view::npos)
            return false;
        fields[i] = line.substr(pos, end - pos);
        pos = end + 1;
    }
    // With count 2, "a;b;" ends with pos 4, its size, and passes; "a;b;c" leaves pos at 4 of 5 and
    // fails. Fields filled before a failure keep their values.
    return pos == line.size();
}

std::string damagedBundle(std::string_view line, std::string_view suffix, size_t maxBytes)
{
    // Without a ";" the find gives npos, and the whole line is taken as the first field.
    const std::string_view first = line.substr(0, line.find(';'));
    return bundlePath(first, suffix, maxBytes) ? std::string(first) : std::string();
}

} // namespace scancache

int PalettePaths::freeSuffix(const std::string& path)
{
    // The counter stays with the path between calls, so numbers already tried are not tested
    // again. If "a_1" is in use, the first call for "a" returns 2 and the next starts at 3.
    int& next = nextSuffix_.try_emplace(path, 1).first->second;
    while (contains(suffixed(path, next)))
        ++next;
    return next++;
}

void PalettePaths::clear()
{
    used_.clear();
    nextSuffix_.clear();
}

std::string PalettePaths::suffixed(const std::string& text, int k)
{
    const std::string suffix = "_" + std::to_string(k);
    // For k = 12 the suffix takes 3 bytes, so at most 124 bytes of the text remain.
    return text.substr(0, kMaxBytes - suffix.size()) + suffix;
}

void PalettePaths::addCounts(int32_t ins, int32_t outs, std::string& path, std::string& name)
{
    char counts[64];
    // Only the pair -1, -1 reads as default; -1 with 2 gives "-1 ins 2 outs".
    if (ins == -1 && outs == -1)
        std::snprintf(counts, sizeof counts, "default ins default outs");
    else
        std::snprintf(counts, sizeof counts, "%d ins %d outs", ins, outs);
    path += std::string("\t") + counts;
    name += std::string(" ") + counts;
}

} // namespace tarvik
