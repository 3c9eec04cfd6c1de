#include "util/StringTools.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tarvik {

bool getLine(std::istream& in, std::string& line)
{
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n')
            return true;
        if (c == '\r') {
            if (in.peek() == '\n')
                in.get(c);
            return true;
        }
        line.push_back(c);
    }
    return !line.empty();
}

namespace {

// The C library's white-space and control classes in the "C" locale, spelt
// out so that the user's locale cannot change what is skipped.
bool isBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kOverflowValue = 4294967295.0;
// Beyond any decimal exponent a double can reach, however many digits the
// mantissa has; saturating there keeps the sums below from overflowing.
constexpr int64_t kExponentLimit = int64_t(1) << 40;

const char* skipDigits(const char* p)
{
    while (isDigit(*p))
        ++p;
    return p;
}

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
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // Where the number ends: digits, an optional separator with digits, an
    // optional exponent. Nothing is computed on the way; the value and the
    // range are std::from_chars' (correctly rounded, any length).
    const char* integerStart = p;
    const char* integerEnd = skipDigits(p);
    const char* fractionStart = integerEnd;
    const char* fractionEnd = integerEnd;
    if (*integerEnd == '.' || *integerEnd == ',') {
        fractionStart = integerEnd + 1;
        fractionEnd = skipDigits(fractionStart);
    }
    if (integerEnd == integerStart && fractionEnd == fractionStart)
        return finish(text, 0.0);
    p = fractionEnd;

    const char* exponentStart = nullptr;
    const char* exponentEnd = nullptr;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        const char* digits = (*q == '-' || *q == '+') ? q + 1 : q;
        if (isDigit(*digits)) {
            exponentStart = q;
            exponentEnd = skipDigits(digits);
            p = exponentEnd;
        }
    }

    std::string normal(integerStart, integerEnd);
    if (normal.empty())
        normal = "0";
    if (fractionEnd != fractionStart) {
        normal += '.';
        normal.append(fractionStart, fractionEnd);
    }
    if (exponentStart) {
        normal += 'e';
        normal.append(exponentStart, exponentEnd);
    }
    double value = 0.0;
    const char* normalEnd = normal.data() + normal.size();
    auto [last, error] = std::from_chars(normal.data(), normalEnd, value);
    if (error == std::errc() && last == normalEnd)
        return finish(p, negative ? -value : value);

    // Out of range: the decimal magnitude tells an overflow from an underflow.
    int64_t magnitude = 0;
    const char* firstNonZero = integerStart;
    while (firstNonZero < integerEnd && *firstNonZero == '0')
        ++firstNonZero;
    if (firstNonZero < integerEnd) {
        magnitude = integerEnd - firstNonZero;
    } else {
        const char* q = fractionStart;
        while (q < fractionEnd && *q == '0')
            ++q;
        magnitude = -(q - fractionStart);
    }
    if (exponentStart) {
        const bool exponentNegative = *exponentStart == '-';
        int64_t exponent = 0;
        for (const char* q = exponentNegative || *exponentStart == '+' ? exponentStart + 1
                                                                        : exponentStart;
             q < exponentEnd; ++q)
            exponent = std::min(exponent * 10 + (*q - '0'), kExponentLimit);
        magnitude += exponentNegative ? -exponent : exponent;
    }
    errno = ERANGE;
    if (magnitude > 0)
        return finish(p, negative ? -kOverflowValue : kOverflowValue);
    return finish(p, negative ? -0.0 : 0.0);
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

bool PStringToStoredDouble(const char* text, double& value)
{
    if (text && std::strcmp(text, "nan") == 0) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text && (std::strcmp(text, "inf") == 0 || std::strcmp(text, "-inf") == 0)) {
        value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    return PStringToDouble(text, value);
}

void PDoubleToString(std::string& text, double value, bool forceDot)
{
    if (std::isnan(value)) {
        // One text for every NaN, so a value written and read back is
        // written the same again.
        text = "nan";
        return;
    }
    // Whole numbers print with one decimal; the others with six decimals
    // between 1e-6 and 1e12, else with 17 significant digits. Texts that are
    // kept (forceDot) take the six decimals only when they read back as the
    // same value, and the 17 digits, which always do, otherwise.
    const double magnitude = std::fabs(value);
    const bool whole = std::isnan(value) ||
        (magnitude < 9223372036854775808.0 && value == std::trunc(value));
    char buffer[400];
    if (whole) {
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
    } else {
        bool exact = false;
        if (magnitude < 1e12 && magnitude > 1e-6) {
            std::snprintf(buffer, sizeof buffer, "%f", value);
            double back = 0.0;
            exact = !forceDot || (PStringToDouble(buffer, back) && back == value);
        }
        if (!exact)
            std::snprintf(buffer, sizeof buffer, "%.16e", value);
    }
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
