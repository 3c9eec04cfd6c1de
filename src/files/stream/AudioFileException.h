#pragma once
#include <stdexcept>
#include <string>

namespace tarvik {

// Why a streamed file could not be opened; the text is shown to the user.
class AudioFileException : public std::exception {
public:
    explicit AudioFileException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace tarvik
