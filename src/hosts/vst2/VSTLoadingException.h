#pragma once
#include <exception>
#include <string>

namespace tarvik {

// A failure inside a VST 2.x plug-in while it was probed; the text says in
// which step ("caused an error while trying to access its infos ").
class VSTLoadingException : public std::exception {
public:
    explicit VSTLoadingException(std::string text)
        : text_(std::move(text))
    {
    }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

} // namespace tarvik
