#pragma once
#include <stdexcept>
#include <string>

namespace tarvik {

// A bundle failed while the scan loaded or asked it; the text names it.
class VST3LoadingException : public std::runtime_error {
public:
    explicit VST3LoadingException(const std::string& text) : std::runtime_error(text) {}
};

} // namespace tarvik
