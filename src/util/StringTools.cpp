#include "util/StringTools.h"

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tarvik {

bool getLine(std::istream& in, std::string& line)
{
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            char next;
            if (in.get(next) && next != '\n')
                in.unget();
            break;
        }
        line.push_back(c);
    }
    return !line.empty() || in.good();
}

namespace {

// The C library's white-space and control classes in the "C" locale, spelt
// out so that the user's locale cannot change what is skipped.
bool isBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kOverflowValue = 4294967295.0;
constexpr int64_t kExponentLimit = int64_t(INT32_MAX) + 1;

} // namespace

double PStrtod(const char* text, char** end)
{
    auto finish = [end](const char* at, double result) {
        if (end)
            *end = const_cast<char*>(at);
        return result;
    };
    if (!text)
        return finish(text, 0.0);

    const char* p = text;
    while (*p && isBlankOrControl(static_cast<unsigned char>(*p)))
        ++p;

    double factor = 1.0;
    if (*p == '-') {
        factor = -1.0;
        ++p;
    } else if (*p == '+') {
        ++p;
    }

    const char* numberStart = p;
    bool sawDigit = false;
    double value = 0.0;
    for (; isDigit(*p); ++p) {
        value = value * 10.0 + (*p - '0');
        sawDigit = true;
    }
    if (*p == '.' || *p == ',') {
        const char* q = p + 1;
        double weight = 0.1;
        for (; isDigit(*q); ++q) {
            value += (*q - '0') * weight;
            weight = static_cast<double>(static_cast<long double>(weight) * 0.1L);
            sawDigit = true;
        }
        if (sawDigit)
            p = q;
    }
    if (!sawDigit)
        return finish(text, 0.0);

    // A mantissa with more digits than a double holds already overflowed.
    bool overflow = !std::isfinite(value);
    bool underflow = false;
    long double scaled = value;

    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        bool negative = false;
        if (*q == '-') {
            negative = true;
            ++q;
        } else if (*q == '+') {
            ++q;
        }
        if (isDigit(*q)) {
            int64_t exponent = 0;
            for (; isDigit(*q); ++q) {
                if (exponent < kExponentLimit)
                    exponent = exponent * 10 + (*q - '0');
            }
            p = q;
            // Zero stays zero whatever the exponent: no loop, no range error.
            if (value != 0.0 && !overflow) {
                const int64_t limit = negative ? kExponentLimit : kExponentLimit - 1;
                if (exponent > limit) {
                    // A huge negative exponent is an underflow, not an overflow.
                    (negative ? underflow : overflow) = true;
                } else if (negative) {
                    for (int64_t i = 0; i < exponent; ++i) {
                        scaled *= 0.1L;
                        if (scaled < DBL_MIN) {
                            underflow = true;
                            break;
                        }
                    }
                } else {
                    for (int64_t i = 0; i < exponent; ++i) {
                        scaled *= 10.0L;
                        if (scaled > DBL_MAX) {
                            overflow = true;
                            break;
                        }
                    }
                }
            }
        }
    }

    if (overflow) {
        errno = ERANGE;
        return finish(p, factor * kOverflowValue);
    }
    if (underflow) {
        errno = ERANGE;
        return finish(p, factor * 0.0);
    }
    // The digit loop above decides where the number ends and whether it is in
    // range; the value itself is read correctly rounded, so "0.75" is exactly
    // 0.75 and numbers survive a write and read unchanged.
    std::string normal(numberStart, p);
    for (char& c : normal) {
        if (c == ',')
            c = '.';
        else if (c == 'd' || c == 'D')
            c = 'e';
    }
    double exact = 0.0;
    auto [last, error] = std::from_chars(normal.data(), normal.data() + normal.size(), exact);
    if (error == std::errc() && last == normal.data() + normal.size() && std::isfinite(exact))
        return finish(p, factor * exact);
    return finish(p, factor * static_cast<double>(scaled));
}

bool PStringToDouble(const char* text, double& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    value = PStrtod(text, &end);
    return end != text && *end == '\0';
}

bool PStringToDouble(const std::string& text, double& value)
{
    return PStringToDouble(text.c_str(), value);
}

void PDoubleToString(std::string& text, double value, bool forceDot)
{
    // Magnitudes of 2^63 and more (and infinities) have no int64 truncation;
    // they count as fractional and print in the exponent form.
    constexpr double kInt64Limit = 9223372036854775808.0;
    bool fractional;
    if (std::isnan(value))
        fractional = false;
    else if (value >= kInt64Limit || value < -kInt64Limit)
        fractional = true;
    else
        fractional = std::fabs(value - static_cast<double>(static_cast<int64_t>(value)))
            > 2.220446049250313e-16;

    const char* format = "%.1f";
    if (fractional) {
        const double magnitude = std::fabs(value);
        format = (magnitude >= 1e12 || magnitude <= 1e-6) ? "%.16e" : "%f";
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    if (forceDot) {
        for (char* c = buffer; *c; ++c) {
            if (*c == ',')
                *c = '.';
        }
    }
    text = buffer;
}

namespace {

void tokenize(const std::string& text, const std::string& delimiter, std::vector<std::string>& out,
              bool keepEmptyLast)
{
    if (delimiter.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    size_t found = text.find(delimiter);
    if (found == std::string::npos) {
        out.push_back(text);
        return;
    }
    while (found != std::string::npos) {
        out.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
        found = text.find(delimiter, start);
    }
    if (start < text.size() || keepEmptyLast)
        out.push_back(text.substr(start));
}

} // namespace

void PSimpleStringTokenizer(const std::string& text, const std::string& delimiter,
                            std::vector<std::string>& out)
{
    tokenize(text, delimiter, out, false);
}

void PSimpleStringTokenizer2(const std::string& text, const std::string& delimiter,
                             std::vector<std::string>& out)
{
    tokenize(text, delimiter, out, true);
}

void PStringReplacer(const std::string& text, std::string& out, const std::string& search,
                     const std::string& replacement)
{
    if (search.empty()) {
        out = text;
        return;
    }
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t found = text.find(search); found != std::string::npos;
         found = text.find(search, start)) {
        result.append(text, start, found - start);
        result.append(replacement);
        start = found + search.size();
    }
    result.append(text, start, std::string::npos);
    out = std::move(result);
}

void trim(const std::string& text, std::string& out)
{
    static constexpr const char* kWhite = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kWhite);
    if (first == std::string::npos) {
        out.clear();
        return;
    }
    const size_t last = text.find_last_not_of(kWhite);
    out = text.substr(first, last - first + 1);
}

void localToFileSystem(const std::string& text, std::string& out)
{
    out = text;
}

} // namespace tarvik
