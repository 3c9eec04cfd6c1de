#pragma once
#include <exception>
#include <string>

namespace tarvik {

// Thrown when a module cannot be created; its catchers tell the user
// "Cannot create nodlet" with the message. Any thread may throw it.
class InstantiationException : public std::exception {
public:
    explicit InstantiationException(std::string message);
    ~InstantiationException() override;
    const char* what() const noexcept override;

private:
    std::string message_;
};

} // namespace tarvik
