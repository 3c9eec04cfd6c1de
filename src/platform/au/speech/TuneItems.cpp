/*
 * Cuts a tune text into a bounded list of phoneme items and interpolates the pitch inside one of
 * them. parse walks the text once, ends a piece at each closing brace and passes what follows "; P
 * " to tuneReadPitch, which fills the item's points. pitchAt expects those points in ascending
 * percent. Malformed text raises no error; it only leads to fewer items or points.
 */
#include "platform/au/speech/TuneItems.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tarvik::speech {

double TuneItem::pitchAt(double fraction) const
{
    if (pitch.empty())
        return 0.0;
    // Points are kept in percent, the argument is a fraction. Before the first point and after the
    // last one the pitch stays level.
    const double pct = fraction * 100.0;
    if (pct <= pitch.front().first)
        return pitch.front().second;
    for (size_t i = 1; i < pitch.size(); ++i)
        if (pct <= pitch[i].first) {
            // With points (0, 100) and (50, 200), fraction 0.25 gives pct 25 and 100 + 100 * 25 /
            // 50 = 150 Hz.
            const auto& [p0, h0] = pitch[i - 1];
            const auto& [p1, h1] = pitch[i];
            return p1 > p0 ? h0 + (h1 - h0) * (pct - p0) / (p1 - p0) : h1;
        }
    return pitch.back().second;
}

namespace {

// Reads "<hz>:<pct>" pairs from the pitch part up to "}".
void tuneReadPitch(const std::string& part, TuneItem& item)
{
    const char* p = part.c_str();
    while (*p && *p != '}') {
        char* end = nullptr;
        const double hz = std::strtod(p, &end);
        if (end == p || *end != ':')
            return;
        p = end + 1;
        const double pct = std::strtod(p, &end);
        if (end == p)
            return;
        p = end;
        // A pair with an unusable number is dropped, but reading goes on with the next pair.
        if (std::isfinite(hz) && std::isfinite(pct) && hz > 0.0)
            item.pitch.emplace_back(std::clamp(pct, 0.0, 100.0), std::min(hz, 20000.0));
        while (*p == ' ')
            ++p;
    }
    // The stable sort keeps points of equal percent in text order, so two of them make a jump in
    // pitch.
    std::stable_sort(item.pitch.begin(), item.pitch.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

} // namespace

std::vector<TuneItem> TuneItems::parse(const std::string& text)
{
    std::vector<TuneItem> items;
    size_t at = 0;
    while (at < text.size() && items.size() < kMaxItems) {
        if (text.compare(at, 2, "[[") == 0) {
            const size_t close = text.find("]]", at + 2);
            // A command that is never closed swallows the rest of the text.
            at = close == std::string::npos ? text.size() : close + 2;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        size_t end = text.find('}', at);
        if (end == std::string::npos)
            end = text.size();
        // For "AH {D 120; P 110:0 130:100}" the symbol is "AH", the duration 120 ms and the points
        // are (0, 110) and (100, 130).
        const std::string piece = text.substr(at, end - at + 1);
        at = end + 1;
        const size_t d = piece.find(" {D ");
        const size_t p = piece.find("; P ");
        if (d == std::string::npos || d == 0 || p == std::string::npos || p < d)
            continue;
        TuneItem item;
        item.symbol = piece.substr(0, d);
        const double ms = std::strtod(piece.c_str() + d + 4, nullptr);
        // std::clamp would let a NaN through, so non-finite values become 0 first.
        item.durationMs = std::isfinite(ms) ? std::clamp(ms, 0.0, kMaxDurationMs) : 0.0;
        tuneReadPitch(piece.substr(p + 4), item);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace tarvik::speech
