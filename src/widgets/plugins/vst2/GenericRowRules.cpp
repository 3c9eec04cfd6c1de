/*
 * Converts between normalized values, slider positions and typed text, turning away numbers that
 * are not finite.
 */
#include "widgets/plugins/vst2/GenericRowRules.h"

#include "util/StringTools.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

int GenericRowRules::sliderPosition(double normalized)
{
    if (!std::isfinite(normalized))
        return 0;
    // Clamped before scaling: 1.2 gives 255, and 0.5 gives 127.5, cut to 127.
    return static_cast<int>(std::clamp(normalized, 0.0, 1.0) * static_cast<double>(kSliderMax));
}

double GenericRowRules::sliderValue(int position)
{
    return static_cast<double>(position) / static_cast<double>(kSliderMax);
}

bool GenericRowRules::acceptText(const std::string& text, double min, double max, double& value)
{
    double parsed = 0.0;
    if (!PStringToDouble(text, parsed) || !std::isfinite(parsed))
        return false;
    if (parsed < min || parsed > max)
        return false;
    // Written only on success; a refused text leaves the caller's value alone.
    value = parsed;
    return true;
}

} // namespace tarvik
