/*
 * Converts between points, values and canvas pixels, and works out which points a stroke or a ramp
 * sets. plotFor comes first, since the coordinate functions read the Plot it returns; drawing and
 * hit testing agree only while they use the same one. strokeFill and ramp need no geometry and
 * return pairs that the caller has to apply.
 */
#include "widgets/midigraph/MIDIGraphMaths.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

MIDIGraphMaths::Plot MIDIGraphMaths::plotFor(int canvasWidth, int canvasHeight, int leftMargin)
{
    const int w = std::max(canvasWidth, kMinWidth);
    const int h = std::max(canvasHeight, kMinHeight);
    Plot plot;
    plot.leftMargin = leftMargin;
    plot.width = std::max(1, w - 30 - leftMargin);
    // The minimum canvas height of 208 keeps this at 128 or more, so the reciprocal below cannot
    // divide by zero.
    plot.height = h - 80;
    plot.bottom = h - 60;
    plot.inverseHeight = 1.0 / plot.height;
    return plot;
}

float MIDIGraphMaths::pointY(double normalized, const Plot& plot)
{
    return static_cast<float>(plot.height * (1.0 - normalized) + kTop);
}

float MIDIGraphMaths::valueY(double v, double minimum, double maximum, const Plot& plot)
{
    // An empty range has no scale to divide by; its value goes to the bottom of the curve area.
    const double span = maximum - minimum;
    return pointY(span == 0 ? 0.0 : (v - minimum) / span, plot);
}

int MIDIGraphMaths::pointX(int i, const Plot& plot)
{
    return static_cast<int>(i * (plot.width / static_cast<double>(kPoints)) + plot.leftMargin);
}

int MIDIGraphMaths::columnAt(int x, const Plot& plot)
{
    const int column = static_cast<int>((x - plot.leftMargin) / (plot.width / static_cast<double>(kPoints)));
    return column >= 0 && column < kPoints ? column : -1;
}

int MIDIGraphMaths::valueAt(int y, double minimum, double maximum, const Plot& plot)
{
    const int yc = std::clamp(y, kTop, plot.bottom);
    // With a plot height of 128 and the range 0..127, y = 84 is halfway down: 127 * 0.5 = 63.5
    // gives 63.
    return static_cast<int>((maximum - minimum) * (1.0 - (yc - kTop) * plot.inverseHeight) + minimum);
}

std::vector<std::pair<int, int>> MIDIGraphMaths::strokeFill(int lastIndex, int lastValue, int point, int value)
{
    std::vector<std::pair<int, int>> out;
    if (lastIndex == -1 || lastValue == -1)
        return out;
    const int d = lastIndex - point;
    if (d <= -2) {
        // From (10, 20) to (14, 30) the step is 10 / 4 = 2, so points 11, 12 and 13 get 22, 24 and
        // 26. Neither end is in the result.
        const int step = (value - lastValue) / (point - lastIndex);
        for (int i = lastIndex + 1; i < point; ++i)
            out.emplace_back(i, std::clamp(lastValue + (i - lastIndex) * step, 0, kPoints - 1));
    } else if (d >= 2) {
        // A leftward stroke is also filled from its left end, which here is the new point.
        const int step = (lastValue - value) / d;
        for (int i = point + 1; i < lastIndex; ++i)
            out.emplace_back(i, std::clamp(value + (i - point) * step, 0, kPoints - 1));
    }
    return out;
}

std::vector<std::pair<int, int>> MIDIGraphMaths::ramp(int start, int startValue, int end, int endValue, Ramp function)
{
    std::vector<std::pair<int, int>> out;
    const int lo = std::min(start, end);
    const int hi = std::max(start, end);
    out.emplace_back(lo, startValue);
    out.emplace_back(hi, endValue);
    const int vs = startValue;
    const int ve = endValue;
    for (int i = lo + 1; i < hi; ++i) {
        const float t = static_cast<float>(i - lo) / static_cast<float>(hi - lo);
        float v = static_cast<float>(vs);
        if (vs != ve) {
            switch (function) {
            case Ramp::Linear:
                v = static_cast<float>(vs) + static_cast<float>(i - lo) * static_cast<float>(ve - vs) /
                                                 static_cast<float>(hi - lo);
                break;
            case Ramp::Exponential: {
                // The distance from the start value grows as a power: from 0 to 100, t = 0.5 gives
                // 10.
                const double step = std::pow(static_cast<double>(std::abs(ve - vs)), static_cast<double>(t));
                v = static_cast<float>(vs < ve ? vs + step : vs - step);
                break;
            }
            case Ramp::Log10: {
                // log10(1000 * t) is 3 at t = 1, hence the division by 3. From 0 to 90, t = 0.1
                // gives 30 * 2 = 60. Within 0..127 the smallest t is 1/127, which keeps the
                // logarithm positive.
                const double step = std::abs(ve - vs) / 3.0 * std::log10(1000.0 * t);
                v = vs < ve ? static_cast<float>(vs) + static_cast<float>(step)
                            : static_cast<float>(vs) - static_cast<float>(step);
                break;
            }
            }
        }
        const float bounded = std::clamp(std::trunc(v), 0.0f, static_cast<float>(kPoints - 1));
        out.emplace_back(i, static_cast<int>(bounded));
    }
    return out;
}

std::string MIDIGraphMaths::statusText(const std::string& label, int point, const std::string& value)
{
    std::string text = label + " " + std::to_string(point) + ": " + value;
    size_t chars = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut
        // falls on the first byte of character 31.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            continue;
        if (chars++ == kStatusLength)
            return text.substr(0, at);
    }
    return text;
}

} // namespace tarvik
