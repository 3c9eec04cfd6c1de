#include "modules/osc/ValueFormat.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tarvik {

namespace {

bool isFormatSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isFormatDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string formatRefusal(const char* what, size_t at)
{
    return std::string(what) + " at character " + std::to_string(at + 1);
}

// Reads up to three digits at text[j]; false when more follow or the value
// is above limit.
bool readFormatNumber(std::string_view text, size_t& j, int limit, int& value)
{
    value = 0;
    size_t digits = 0;
    while (j < text.size() && isFormatDigit(text[j])) {
        if (++digits > 3)
            return false;
        value = value * 10 + (text[j] - '0');
        ++j;
    }
    return value <= limit;
}

// An optional sign, removed from field; false for a second sign.
bool takeScanSign(std::string_view& field, bool& negative)
{
    negative = false;
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    return field.empty() || (field.front() != '+' && field.front() != '-');
}

// The kind of conversion character c (at j); false, with the reason, for
// one that is refused.
bool conversionKind(char c, size_t j, ValueFormat::Kind& kind, std::string& error)
{
    switch (c) {
    case 'd':
    case 'i':
        kind = ValueFormat::Kind::Integer;
        return true;
    case 'f':
    case 'e':
    case 'g':
        kind = ValueFormat::Kind::Floating;
        return true;
    case 's':
        kind = ValueFormat::Kind::Text;
        return true;
    case 'n':
        error = formatRefusal("%n is not accepted", j);
        return false;
    case 'h':
    case 'l':
    case 'L':
    case 'q':
    case 'j':
    case 'z':
    case 't':
        error = formatRefusal("length modifiers are not accepted", j);
        return false;
    default:
        error = formatRefusal("a conversion that is not one of d, i, f, e, g, s", j);
        return false;
    }
}

} // namespace

bool ValueFormat::parse(std::string_view text, Use use, std::string& error)
{
    *this = ValueFormat();
    error.clear();
    if (text.size() > kMaxFormatLength) {
        error = "format longer than " + std::to_string(kMaxFormatLength) + " characters";
        return false;
    }
    std::string plain;
    bool seen = false;
    Kind kind = Kind::None;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            plain += '%';
            ++i;
            continue;
        }
        if (seen) {
            error = formatRefusal("more than one conversion", i);
            return false;
        }
        size_t j = i + 1;
        if (!readFieldsBeforeConversion(text, j, use, error))
            return false;
        if (j >= text.size()) {
            error = formatRefusal("an unfinished conversion", i);
            return false;
        }
        const char c = text[j];
        if (!conversionKind(c, j, kind, error))
            return false;
        // The C library leaves these undefined: refused rather than guessed.
        if ((flags_.find('#') != std::string::npos && kind != Kind::Floating)
            || (flags_.find('0') != std::string::npos && kind == Kind::Text)) {
            error = formatRefusal("a flag the conversion does not take", j);
            return false;
        }
        conversion_ = c;
        prefix_ = std::move(plain);
        plain.clear();
        seen = true;
        i = j;
    }
    if (!seen) {
        *this = ValueFormat();
        error = "no conversion";
        return false;
    }
    suffix_ = std::move(plain);
    kind_ = kind;
    return true;
}

bool ValueFormat::readFieldsBeforeConversion(std::string_view text, size_t& j, Use use, std::string& error)
{
    while (j < text.size() && text[j] != '\0' && std::strchr("-+ #0", text[j])) {
        if (use == Use::Scan) {
            error = formatRefusal("a flag in a scan format", j);
            return false;
        }
        if (flags_.find(text[j]) == std::string::npos)
            flags_ += text[j];
        ++j;
    }
    if (j < text.size() && text[j] == '*') {
        error = formatRefusal("'*' is not accepted", j);
        return false;
    }
    if (j < text.size() && isFormatDigit(text[j])) {
        if (!readFormatNumber(text, j, kMaxWidth, width_)) {
            error = formatRefusal("a width above 64", j);
            return false;
        }
    }
    if (j < text.size() && text[j] == '$') {
        error = formatRefusal("positional arguments are not accepted", j);
        return false;
    }
    if (j < text.size() && text[j] == '.') {
        if (use == Use::Scan) {
            error = formatRefusal("a precision in a scan format", j);
            return false;
        }
        ++j;
        if (j < text.size() && text[j] == '*') {
            error = formatRefusal("'*' is not accepted", j);
            return false;
        }
        if (!readFormatNumber(text, j, kMaxPrecision, precision_)) {
            error = formatRefusal("a precision above 32", j);
            return false;
        }
    }
    return true;
}

bool ValueFormat::matchPrefix(std::string_view input, size_t& at) const
{
    at = 0;
    for (char c : prefix_) {
        if (isFormatSpace(c)) {
            while (at < input.size() && isFormatSpace(input[at]))
                ++at;
        } else {
            if (at >= input.size() || input[at] != c)
                return false;
            ++at;
        }
    }
    while (at < input.size() && isFormatSpace(input[at]))
        ++at;
    return true;
}

std::string_view ValueFormat::numberField(std::string_view input, size_t at) const
{
    std::string_view field = input.substr(at);
    if (width_ > 0 && field.size() > static_cast<size_t>(width_))
        field = field.substr(0, static_cast<size_t>(width_));
    return field;
}

bool ValueFormat::scanFloat(std::string_view input, float& out) const
{
    size_t at = 0;
    if (kind_ != Kind::Floating || !matchPrefix(input, at))
        return false;
    std::string_view field = numberField(input, at);
    bool negative = false;
    if (!takeScanSign(field, negative) || field.empty())
        return false;
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::general);
    if (ec != std::errc() || end == field.data())
        return false;
    out = negative ? -v : v;
    return true;
}

bool ValueFormat::scanInt(std::string_view input, int32_t& out) const
{
    size_t at = 0;
    if (kind_ != Kind::Integer || !matchPrefix(input, at))
        return false;
    std::string_view field = numberField(input, at);
    bool negative = false;
    if (!takeScanSign(field, negative) || field.empty())
        return false;
    int base = 10;
    if (conversion_ == 'i' && field.front() == '0') {
        if (field.size() > 2 && (field[1] == 'x' || field[1] == 'X')) {
            base = 16;
            field.remove_prefix(2);
        } else {
            base = 8;
        }
    }
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), magnitude, base);
    if (ec != std::errc() || end == field.data())
        return false;
    if (negative) {
        if (magnitude > uint64_t(INT32_MAX) + 1)
            return false;
        out = magnitude == uint64_t(INT32_MAX) + 1 ? INT32_MIN : -static_cast<int32_t>(magnitude);
    } else {
        if (magnitude > uint64_t(INT32_MAX))
            return false;
        out = static_cast<int32_t>(magnitude);
    }
    return true;
}

void ValueFormat::conversionSpec(char* spec, size_t size) const
{
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size)
            spec[n++] = c;
    };
    put('%');
    for (char f : flags_)
        put(f);
    // Both are at most two digits (kMaxWidth, kMaxPrecision).
    auto number = [&](int v) {
        if (v >= 10)
            put(static_cast<char>('0' + v / 10));
        put(static_cast<char>('0' + v % 10));
    };
    if (width_ >= 0)
        number(width_);
    if (precision_ >= 0) {
        put('.');
        number(precision_);
    }
    put(conversion_);
    spec[n] = '\0';
}

void ValueFormat::assemble(const char* number, char* out, size_t size) const
{
    if (size == 0)
        return;
    size_t n = 0;
    auto append = [&](const char* text, size_t length) {
        const size_t room = size - 1 - n;
        const size_t take = length < room ? length : room;
        std::memcpy(out + n, text, take);
        n += take;
    };
    append(prefix_.data(), prefix_.size());
    append(number, std::strlen(number));
    append(suffix_.data(), suffix_.size());
    out[n] = '\0';
}

// The conversion handed to snprintf is always the one rebuilt from the
// parsed flags, width, precision and letter: one argument of the checked type.
bool ValueFormat::printDouble(double value, char* out, size_t size) const
{
    if (size > 0)
        out[0] = '\0';
    if (kind_ != Kind::Floating)
        return false;
    char spec[32];
    conversionSpec(spec, sizeof spec);
    char number[512];
    std::snprintf(number, sizeof number, spec, value);
    assemble(number, out, size);
    return true;
}

bool ValueFormat::printInt(int32_t value, char* out, size_t size) const
{
    if (size > 0)
        out[0] = '\0';
    if (kind_ != Kind::Integer)
        return false;
    char spec[32];
    conversionSpec(spec, sizeof spec);
    char number[512];
    std::snprintf(number, sizeof number, spec, static_cast<int>(value));
    assemble(number, out, size);
    return true;
}

} // namespace tarvik
