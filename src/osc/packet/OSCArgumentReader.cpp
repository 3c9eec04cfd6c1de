#include "osc/packet/OSCArgumentReader.h"

#include "osc/packet/OSCPacketWriter.h"
#include "util/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

constexpr const char* kNotAString = "OSCServer: Type tag said this arg is a string but it's not!";

int32_t readInt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

float readFloat(const uint8_t* p)
{
    const uint32_t word = static_cast<uint32_t>(readInt(p));
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

bool printable(uint8_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

OSCArgument makeInt(int32_t v)
{
    OSCArgument a;
    a.type = OSCArgument::Int;
    a.intValue = v;
    return a;
}

OSCArgument makeFloat(float v)
{
    OSCArgument a;
    a.type = OSCArgument::Float;
    a.floatValue = v;
    return a;
}

OSCArgument makeString(const uint8_t* p, size_t n)
{
    OSCArgument a;
    a.type = OSCArgument::String;
    a.stringValue.assign(reinterpret_cast<const char*>(p), n);
    return a;
}

bool guessInt(int32_t v)
{
    return v >= -1000 && v <= 1000000;
}

bool guessFloat(float f)
{
    return !std::isnan(f) && f >= -1000.0f && f <= 1000000.0f && (f <= 0.0f || f >= 0.000001f);
}

// Data bytes of a tag whose size is known but which gives no argument; -1
// for tags of unknown size. A blob's size is read from its data.
long knownSkip(char tag, const uint8_t* bytes, size_t length, size_t cursor)
{
    switch (tag) {
    case 'h':
    case 't':
    case 'd':
        return 8;
    case 'c':
    case 'r':
    case 'm':
        return 4;
    case 'T':
    case 'F':
    case 'N':
    case 'I':
        return 0;
    case 'b': {
        if (length - cursor < 4)
            return static_cast<long>(length - cursor) + 1;
        const int32_t size = readInt(bytes + cursor);
        if (size < 0)
            return static_cast<long>(length - cursor) + 1;
        return 4 + static_cast<long>((static_cast<uint32_t>(size) + 3u) & ~3u);
    }
    default:
        return -1;
    }
}

} // namespace

bool OSCArgumentReader::validString(const uint8_t* bytes, size_t length, size_t d, size_t& characters)
{
    if (d >= length || (length - d) % 4 != 0)
        return false;
    size_t i = d;
    while (i < length && bytes[i] != 0) {
        if (!printable(bytes[i]))
            return false;
        ++i;
    }
    if (i >= length)
        return false;
    characters = i - d;
    const size_t end = d + oscPaddedLength(characters);
    if (end > length)
        return false;
    for (size_t k = i; k < end; ++k)
        if (bytes[k] != 0)
            return false;
    return true;
}

bool OSCArgumentReader::usableTypeTags(const uint8_t* bytes, size_t length, size_t& dataStart)
{
    if (length % 4 != 0)
        return false;
    size_t characters = 0;
    if (!validString(bytes, length, 0, characters))
        return false;
    dataStart = oscPaddedLength(characters);
    return true;
}

void OSCArgumentReader::readArguments(size_t n, const uint8_t* p, std::vector<OSCArgument>& out)
{
    if (n == 0 || !p)
        return;
    if (p[0] != ',') {
        guessArguments(p, n, out);
        return;
    }
    if (n > 1 && p[1] == ',') {
        OSCArgument first;
        if (guessFirstArgument(p, n, true, first))
            out.push_back(std::move(first));
        return;
    }
    size_t cursor = 0;
    if (!usableTypeTags(p, n, cursor)) {
        guessArguments(p, n, out);
        return;
    }
    for (size_t t = 1; p[t] != 0; ++t) {
        const char tag = static_cast<char>(p[t]);
        if (tag == 'i' || tag == 'f') {
            if (n - cursor < 4)
                return;
            out.push_back(tag == 'i' ? makeInt(readInt(p + cursor)) : makeFloat(readFloat(p + cursor)));
            cursor += 4;
        } else if (tag == 's' || tag == 'S') {
            size_t characters = 0;
            if (!validString(p, n, cursor, characters)) {
                Log::info("%s", kNotAString);
                continue;
            }
            out.push_back(makeString(p + cursor, characters));
            cursor += oscPaddedLength(characters);
        } else {
            const long skip = knownSkip(tag, p, n, cursor);
            if (skip < 0)
                continue;
            if (static_cast<size_t>(skip) > n - cursor)
                return;
            cursor += static_cast<size_t>(skip);
        }
    }
}

bool OSCArgumentReader::readFirstArgument(size_t n, const uint8_t* p, OSCArgument& out)
{
    if (n == 0 || !p)
        return false;
    if (p[0] != ',')
        return guessFirstArgument(p, n, false, out);
    if (n > 1 && p[1] == ',')
        return guessFirstArgument(p, n, true, out);
    size_t cursor = 0;
    if (!usableTypeTags(p, n, cursor))
        return guessFirstArgument(p, n, false, out);
    for (size_t t = 1; p[t] != 0; ++t) {
        const char tag = static_cast<char>(p[t]);
        if (tag == 'i' || tag == 'f') {
            if (n - cursor < 4)
                return false;
            out = tag == 'i' ? makeInt(readInt(p + cursor)) : makeFloat(readFloat(p + cursor));
            return true;
        }
        if (tag == 's' || tag == 'S') {
            size_t characters = 0;
            if (validString(p, n, cursor, characters)) {
                out = makeString(p + cursor, characters);
                return true;
            }
            Log::info("%s", kNotAString);
            continue;
        }
        const long skip = knownSkip(tag, p, n, cursor);
        if (skip < 0)
            continue;
        if (static_cast<size_t>(skip) > n - cursor)
            return false;
        cursor += static_cast<size_t>(skip);
    }
    return false;
}

void OSCArgumentReader::guessArguments(const uint8_t* p, size_t n, std::vector<OSCArgument>& out)
{
    if (n < 4 || !p)
        return;
    size_t w = 0;
    const size_t words = n / 4;
    while (w < words) {
        const int32_t v = readInt(p + w * 4);
        if (guessInt(v)) {
            out.push_back(makeInt(v));
            ++w;
            continue;
        }
        const float f = readFloat(p + w * 4);
        if (guessFloat(f)) {
            out.push_back(makeFloat(f));
            ++w;
            continue;
        }
        size_t characters = 0;
        if (validString(p, words * 4, w * 4, characters)) {
            out.push_back(makeString(p + w * 4, characters));
            w += characters / 4 + 1;
            continue;
        }
        ++w;
    }
}

bool OSCArgumentReader::guessFirstArgument(const uint8_t* p, size_t n, bool skipFirst, OSCArgument& out)
{
    if (n < 4 || !p)
        return false;
    const size_t words = n / 4;
    for (size_t w = 0; w < words; ++w) {
        const int32_t v = readInt(p + w * 4);
        if (guessInt(v)) {
            out = makeInt(v);
            return true;
        }
        const float f = readFloat(p + w * 4);
        if (guessFloat(f)) {
            out = makeFloat(f);
            return true;
        }
        size_t characters = 0;
        if (validString(p, words * 4, w * 4, characters)) {
            if (w == 0 && skipFirst && characters > 0)
                out = makeString(p + 1, characters - 1);
            else
                out = makeString(p + w * 4, characters);
            return true;
        }
        const int32_t little = static_cast<int32_t>(static_cast<uint32_t>(p[w * 4]) |
                                                    static_cast<uint32_t>(p[w * 4 + 1]) << 8 |
                                                    static_cast<uint32_t>(p[w * 4 + 2]) << 16 |
                                                    static_cast<uint32_t>(p[w * 4 + 3]) << 24);
        Log::error("Heuristic unknown type: %d", little);
    }
    return false;
}

void OSCArgumentReader::argumentToText(std::string& line, const OSCArgument& a)
{
    line += ' ';
    char buffer[64];
    switch (a.type) {
    case OSCArgument::String:
        line += a.stringValue;
        break;
    case OSCArgument::Float:
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(a.floatValue));
        line += buffer;
        break;
    case OSCArgument::Int:
        std::snprintf(buffer, sizeof buffer, "%d", a.intValue);
        line += buffer;
        break;
    default:
        break;
    }
}

} // namespace tarvik
