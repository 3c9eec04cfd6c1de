/*
 * Turns tables into clipboard text and back, checks typed indices and computes the points of a
 * ramp. The functions share no state: each gets its input as arguments and returns a fresh result,
 * so callers apply it to the table themselves. Unusable input yields an empty optional or an empty
 * list.
 */
#include "widgets/graphs/GraphTableMaths.h"

#include "util/StringTools.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tarvik {

std::string GraphTableMaths::tableToText(const std::vector<double>& values)
{
    std::string text;
    std::string piece;
    for (double v : values) {
        PDoubleToString(piece, v, false);
        text += piece;
        text += ';';
    }
    return text;
}

std::vector<std::optional<double>> GraphTableMaths::textToTable(const std::string& text, int count)
{
    std::vector<std::string> pieces;
    PSimpleStringTokenizer(text, ";", pieces);
    // A negative count is raised to 0 first, since the cast to size_t would turn it into a huge
    // limit.
    std::size_t n = std::min<std::size_t>(pieces.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::vector<std::optional<double>> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = 0;
        if (!pieces[i].empty() && PStrtod(pieces[i], v) && std::isfinite(v))
            values[i] = v;
    }
    return values;
}

std::optional<long> GraphTableMaths::readWholeNumber(const std::string& text, long minimum, long maximum)
{
    const char* start = text.c_str();
    while (*start && std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    if (!*start)
        return std::nullopt;
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so a stale error would
    // reject a good number. Text such as "12x" fails because end stops at the x.
    errno = 0;
    long value = std::strtol(start, &end, 10);
    if (errno != 0 || end == start || *end != '\0' || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::vector<std::pair<int, double>> GraphTableMaths::ramp(int start, int end, double a, double b, Ramp function,
                                                          int count)
{
    std::vector<std::pair<int, double>> out;
    int lo = std::min(start, end);
    int hi = std::max(start, end);
    if (lo < 0 || hi >= count)
        return out;
    out.emplace_back(lo, a);
    if (hi == lo) {
        // With a single point the end value wins over the start value.
        out.back().second = b;
        return out;
    }
    int span = hi - lo;
    for (int i = lo + 1; i < hi; ++i) {
        int s = i - lo;
        double v = 0;
        switch (function) {
        case Ramp::Linear:
            v = a + s * (b - a) / span;
            break;
        case Ramp::Exponential: {
            if (a == b)
                continue;
            // With 100 points from 0 to 1, base is 100; halfway, 100^0.5 / 100 gives a step of
            // 0.1.
            float base = static_cast<float>(count * std::fabs(b - a));
            float power = static_cast<float>(s) / static_cast<float>(span);
            double step = std::pow(static_cast<double>(base), static_cast<double>(power)) / count;
            v = a < b ? a + step : a - step;
            break;
        }
        case Ramp::Log10: {
            if (a == b)
                continue;
            // A tenth of the way along, log10(100) is 2, so two thirds of the height is already
            // reached.
            double step = std::log10(1000.0 * s / span) * std::fabs(b - a) / 3;
            v = a < b ? a + step : a - step;
            break;
        }
        }
        out.emplace_back(i, std::clamp(v, -1.0, 1.0));
    }
    out.emplace_back(hi, b);
    return out;
}

} // namespace tarvik
