#pragma once
#include <string>

namespace tarvik {

// How a row of the generic plug-in window shows and takes a value: a
// slider of positions 0 to 255 for the normalized value (truncated), and a
// text that counts only when it is one number as a whole (leading blanks,
// a decimal point or comma; nothing after it, not even a blank) within the
// parameter's range. Pure functions; any thread.
class GenericRowRules {
public:
    static constexpr int kSliderMax = 255;

    static int sliderPosition(double normalized);
    static double sliderValue(int position);
    // The number of the text when it is one and within min .. max.
    static bool acceptText(const std::string& text, double min, double max, double& value);
};

} // namespace tarvik
