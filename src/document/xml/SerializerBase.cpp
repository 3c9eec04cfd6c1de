#include "document/xml/SerializerBase.h"

#include "platform/preferences/PTextEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace tarvik {

namespace {

constexpr uint32_t kEscapeMark = 0xE000;
constexpr const char* kEscapeMarkText = "&#xE000;";

void appendReference(std::string& out, uint32_t code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&#x%X;", code);
    out += buffer;
}

bool iequals(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// Where the encoding named in the XML declaration lies (its first byte and
// its length); false when the text declares none.
bool declaredEncodingAt(const std::string& bytes, size_t& at, size_t& length)
{
    if (bytes.compare(0, 5, "<?xml") != 0)
        return false;
    const size_t end = bytes.find("?>");
    if (end == std::string::npos)
        return false;
    const size_t key = bytes.find("encoding", 0);
    if (key == std::string::npos || key > end)
        return false;
    const size_t quote = bytes.find_first_of("\"'", key);
    if (quote == std::string::npos || quote > end)
        return false;
    const size_t close = bytes.find(bytes[quote], quote + 1);
    if (close == std::string::npos || close > end)
        return false;
    at = quote + 1;
    length = close - at;
    return true;
}

// The encoding named in the XML declaration, or empty.
std::string declaredEncoding(const std::string& bytes)
{
    size_t at = 0;
    size_t length = 0;
    return declaredEncodingAt(bytes, at, length) ? bytes.substr(at, length) : std::string();
}

bool isLatin1Name(const std::string& encoding)
{
    static const char* const latin1Names[] = {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "Latin1",
                                              "Latin-1",    "l1",        "ISO-IR-100", "CP819"};
    return std::any_of(std::begin(latin1Names), std::end(latin1Names),
                       [&](const char* name) { return iequals(encoding, name); });
}

} // namespace

std::string SerializerBase::escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void SerializerBase::writeEscaped(std::ostream& out, const std::string& text)
{
    out << escape(text);
}

std::string SerializerBase::toLatin1(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length;
        const uint32_t code = PDecodeUtf8(text, i, length);
        if (length == 0 || code > 0xFF)
            return text;
        out += static_cast<char>(code);
        i += length;
    }
    return out;
}

std::string SerializerBase::fromLatin1(const std::string& text)
{
    return PLatin1ToUtf8(text);
}

std::string SerializerBase::encodeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    for (size_t i = 0; i < text.size();) {
        size_t length;
        uint32_t code = PDecodeUtf8(text, i, length);
        if (length == 0) {
            code = static_cast<unsigned char>(text[i]);
            length = 1;
        }
        i += length;
        switch (code) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\t':
        case '\n':
        case '\r':
            // References, so that attribute-value normalization keeps them.
            appendReference(out, code);
            continue;
        default:
            break;
        }
        if (code < 0x20) {
            out += kEscapeMarkText;
            out += static_cast<char>('@' + code);
        } else if (code == kEscapeMark) {
            out += kEscapeMarkText;
            out += kEscapeMarkText;
        } else if (code <= 0xFF) {
            out += static_cast<char>(code);
        } else if (code == 0xFFFE || code == 0xFFFF) {
            // Not characters in XML; there is no faithful form.
            appendReference(out, 0xFFFD);
        } else {
            appendReference(out, code);
        }
    }
    return out;
}

void SerializerBase::writeText(std::ostream& out, const std::string& text)
{
    out << encodeText(text);
}

namespace {

// The text as encodeText writes it and a reader reads that back: a byte that
// starts no well-formed UTF-8 character is its Latin-1 character. The parser
// can hand over such bytes (a stray "&" after a character reference leaves a
// stale byte in its place); kept as they are, a saved and reread text would
// differ from the one read first.
std::string wellFormed(std::string text)
{
    if (PIsValidUtf8(text))
        return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        PDecodeUtf8(text, i, length);
        if (length == 0) {
            out += PLatin1ToUtf8(std::string_view(text).substr(i, 1));
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

} // namespace

std::string SerializerBase::decodeText(const char* value)
{
    if (!value)
        return std::string();
    std::string text = wellFormed(value);
    static const std::string mark = "\xEE\x80\x80";  // U+E000 in UTF-8
    if (text.find(mark) == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, mark.size(), mark) == 0 && i + mark.size() < text.size()) {
            const size_t next = i + mark.size();
            if (text.compare(next, mark.size(), mark) == 0) {
                out += mark;
                i = next + mark.size();
                continue;
            }
            const unsigned char letter = static_cast<unsigned char>(text[next]);
            if (letter >= '@' && letter <= '_') {
                out += static_cast<char>(letter - '@');
                i = next + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string SerializerBase::documentToUtf8(const std::string& bytes)
{
    const std::string encoding = declaredEncoding(bytes);
    if (encoding.empty()) {
        if (PIsValidUtf8(bytes))
            return bytes;
        return PLatin1ToUtf8(bytes);
    }
    const bool latin1 = isLatin1Name(encoding);
    // Another declared encoding is taken as UTF-8; bytes that are not valid
    // UTF-8 are read as Latin-1 as an undeclared document's are, so no text
    // of a damaged file reaches the program as broken UTF-8 (written back,
    // it would read differently).
    return latin1 || !PIsValidUtf8(bytes) ? PLatin1ToUtf8(bytes) : bytes;
}

std::string SerializerBase::documentFromUtf8(const std::string& text)
{
    size_t at = 0;
    size_t length = 0;
    if (!declaredEncodingAt(text, at, length) || !isLatin1Name(text.substr(at, length)))
        return text;
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = 0;
        const uint32_t code = PDecodeUtf8(text, i, n);
        if (n == 0 || code > 0xFF) {
            // Characters Latin-1 has no byte for: the text keeps them, and
            // its declaration says what it is.
            std::string declared = text;
            declared.replace(at, length, "UTF-8");
            return declared;
        }
        bytes += static_cast<char>(code);
        i += n;
    }
    return bytes;
}

} // namespace tarvik
