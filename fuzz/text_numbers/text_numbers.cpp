// Number and text parsing: PStrtod against the C library's strtod, the
// number printer's round trip (exact for the texts that are kept), line reading, tokenizers, trimming and the
// UTF-8 checks of the settings store. Input: the text itself; its first eight
// bytes also make a double for the printer.
#include "FuzzSupport.h"
#include "platform/preferences/PTextEncoding.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool sameNumber(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

// PStrtod's number, checked against a correctly rounding reference: glibc's
// strtod on the same digits in the C locale.
void checkStrtod(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const double value = tarvik::PStrtod(text.c_str(), &end);
    const bool rangeError = errno == ERANGE;
    NODLET_FUZZ_CHECK(end >= text.c_str() && end <= text.c_str() + text.size());
    NODLET_FUZZ_CHECK(!std::isnan(value) && !std::isinf(value));
    if (end == text.c_str()) {
        NODLET_FUZZ_CHECK(value == 0.0 && !rangeError);
        return;
    }
    const char* start = text.c_str();
    while (*start && (static_cast<unsigned char>(*start) <= 0x20 || *start == 0x7f))
        ++start;
    std::string digits(start, static_cast<const char*>(end));
    for (char& c : digits) {
        if (c == ',')
            c = '.';
        else if (c == 'd' || c == 'D')
            c = 'e';
    }
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    errno = 0;
    char* referenceEnd = nullptr;
    const double reference = strtod_l(digits.c_str(), &referenceEnd, c);
    NODLET_FUZZ_CHECK(referenceEnd == digits.c_str() + digits.size());
    if (std::isinf(reference)) {
        NODLET_FUZZ_CHECK(rangeError && std::fabs(value) == 4294967295.0 &&
              std::signbit(value) == std::signbit(reference));
    } else if (reference == 0.0) {
        NODLET_FUZZ_CHECK(value == 0.0 && std::signbit(value) == std::signbit(reference));
    } else {
        NODLET_FUZZ_CHECK(!rangeError && sameNumber(value, reference));
    }

    double whole = 0.0;
    NODLET_FUZZ_CHECK(tarvik::PStringToDouble(text, whole) == (*end == '\0'));
    NODLET_FUZZ_CHECK(sameNumber(whole, value));
}

void checkPrinter(double value)
{
    if (!std::isfinite(value))
        return;
    std::string text;
    tarvik::PDoubleToString(text, value, true);
    double back = 1.0;
    errno = 0;
    NODLET_FUZZ_CHECK(tarvik::PStringToDouble(text, back));
    NODLET_FUZZ_CHECK(errno == 0 && sameNumber(back, value));
    // The text shown to the user is a number too, six decimals at worst: off
    // by half a unit of the sixth decimal (a tie such as -0.0390625 rounds to
    // even), and by the binary rounding of the decimal read back.
    tarvik::PDoubleToString(text, value, false);
    NODLET_FUZZ_CHECK(tarvik::PStringToDouble(text, back));
    NODLET_FUZZ_CHECK(std::fabs(back - value) <= 5e-7 * (1.0 + 1e-9) * std::max(1.0, std::fabs(value)));
}

void checkLines(const std::string& text)
{
    std::istringstream in(text);
    std::string line, joined;
    size_t count = 0;
    while (tarvik::getLine(in, line)) {
        NODLET_FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        if (count++)
            joined += '\n';
        joined += line;
    }
    // Every ending as one LF, without a last one.
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        expected += text[i] == '\r' ? '\n' : text[i];
    }
    if (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    NODLET_FUZZ_CHECK(joined == expected);
}

void checkPieces(const std::string& text)
{
    const std::string delimiter = text.substr(0, text.size() % 3);
    std::vector<std::string> kept, dropped;
    tarvik::PSimpleStringTokenizer2(text, delimiter, kept);
    tarvik::PSimpleStringTokenizer(text, delimiter, dropped);
    NODLET_FUZZ_CHECK(!kept.empty());
    std::string joined;
    for (size_t i = 0; i < kept.size(); ++i)
        joined += (i ? delimiter : "") + kept[i];
    NODLET_FUZZ_CHECK(joined == text);
    NODLET_FUZZ_CHECK(dropped.size() == kept.size() || (dropped.size() + 1 == kept.size() && kept.back().empty()));

    std::string replaced;
    tarvik::PStringReplacer(text, replaced, delimiter, "");
    if (!delimiter.empty())
        NODLET_FUZZ_CHECK(replaced.size() <= text.size());
    std::string trimmed;
    tarvik::trim(text, trimmed);
    NODLET_FUZZ_CHECK(trimmed.size() <= text.size() && text.find(trimmed) != std::string::npos);

    NODLET_FUZZ_CHECK(tarvik::PIsValidUtf8(tarvik::PToUtf8(text)));
    NODLET_FUZZ_CHECK(tarvik::PIsValidUtf8(tarvik::PLatin1ToUtf8(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkStrtod(text);
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        checkPrinter(value);
    }
    checkLines(text);
    checkPieces(text);
    return 0;
}
