/*
 * Converts a 16-byte class id to text and back, two digits per byte. Both writers go through
 * appendByte and both parsers through readBytes, so the two forms differ only in length, braces
 * and dashes. A parser fills a local Uid and assigns it at the end, so a refused text leaves the
 * caller's id untouched.
 */
#include "platform/vst3/PVst3ClassId.h"

namespace tarvik::vst3 {

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void appendByte(std::string& out, uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
}

// Reads 2 * count digits from text at pos into out starting at byte first.
bool readBytes(const std::string& text, size_t pos, int first, int count, Uid& out)
{
    // There is no bounds check here: callers test the length first. "3F" gives 3 * 16 + 15 = 63.
    for (int i = 0; i < count; ++i) {
        const int hi = hexDigitValue(text[pos + 2 * i]);
        const int lo = hexDigitValue(text[pos + 2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.bytes[first + i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

} // namespace

std::string PVst3ClassId::registryString(const Uid& id)
{
    std::string out = "{";
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 9, 14, 19 and 24, where
        // parseRegistryString expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        appendByte(out, id.bytes[i]);
    }
    out += '}';
    return out;
}

bool PVst3ClassId::parseRegistryString(const std::string& text, Uid& out)
{
    // The size goes first, since text[37] needs all 38 characters.
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    Uid id;
    if (!readBytes(text, 1, 0, 4, id) || !readBytes(text, 10, 4, 2, id) || !readBytes(text, 15, 6, 2, id) ||
        !readBytes(text, 20, 8, 2, id) || !readBytes(text, 25, 10, 6, id))
        return false;
    out = id;
    return true;
}

std::string PVst3ClassId::hexString(const Uid& id)
{
    std::string out;
    for (uint8_t b : id.bytes)
        appendByte(out, b);
    return out;
}

bool PVst3ClassId::parseHexString(const std::string& text, Uid& out)
{
    Uid id;
    if (text.size() != 32 || !readBytes(text, 0, 0, 16, id))
        return false;
    out = id;
    return true;
}

} // namespace tarvik::vst3
