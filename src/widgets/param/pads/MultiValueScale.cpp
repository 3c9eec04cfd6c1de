#include "widgets/param/pads/MultiValueScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

MultiValueScale MultiValueScale::of(const std::vector<double>& userMinima, const std::vector<double>& userMaxima)
{
    MultiValueScale s;
    if (userMinima.empty() || userMaxima.empty())
        return s;
    s.minimum = *std::min_element(userMinima.begin(), userMinima.end());
    s.maximum = *std::max_element(userMaxima.begin(), userMaxima.end());
    return s;
}

int MultiValueScale::yOf(double value, int height) const
{
    const double span = maximum - minimum;
    if (!(span > 0))
        return height;
    const double scaled = std::trunc(height * (value - minimum) / span);
    return height - static_cast<int>(std::clamp(scaled, -1e6, 1e6));
}

double MultiValueScale::valueAt(int y, int height) const
{
    if (height <= 0)
        return minimum;
    const int limited = std::clamp(y, 0, height);
    return minimum + (maximum - minimum) * (height - limited) / height;
}

int MultiValueScale::indexAt(int x, unsigned count)
{
    const int i = static_cast<int>(std::trunc((x - 40) * 0.05));
    return i >= 0 && i < static_cast<int>(count) ? i : -1;
}

std::vector<std::pair<int, std::string>> MultiValueScale::scaleTexts(int height, int charHeight) const
{
    auto text = [](const char* format, double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, v);
        return std::string(buffer);
    };
    const double span = maximum - minimum;
    return {
        {height - charHeight, text("%.2f _", minimum)},
        {static_cast<int>(0.75 * height - charHeight / 2.0), text("%.2f -", minimum + 0.25 * span)},
        {static_cast<int>((height - charHeight) / 2.0), text("%.2f -", minimum + 0.5 * span)},
        {static_cast<int>(0.25 * height - charHeight / 2.0), text("%.2f -", minimum + 0.75 * span)},
        {0, text("%.2f", maximum)},
    };
}

} // namespace tarvik
