#pragma once
#include <string>

namespace tarvik {

// Texts shared by the filter and envelope modules: the pin names that carry
// a range. Any thread.
class AudioModuleText {
public:
    // name + " [0, " + upper + "]", upper written like a stream writes a
    // double by default (six significant digits: 22050, 5512.5).
    static std::string withRange(const std::string& name, double upper);
};

} // namespace tarvik
