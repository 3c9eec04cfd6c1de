#pragma once
#include <string>

namespace tarvik {

// Texts shared by the filter and envelope modules: the GUI control kinds of
// their parameters and the pin names that carry a range. Any thread.
class AudioModuleText {
public:
    static constexpr int kSlider = 1;
    static constexpr int kCheckbox = 2;
    static constexpr int kChoice = 3;

    // name + " [0, " + upper + "]", upper written like a stream writes a
    // double by default (six significant digits: 22050, 5512.5).
    static std::string withRange(const std::string& name, double upper);
};

} // namespace tarvik
