#pragma once
#include <exception>
#include <string>

namespace tarvik {

// A remote catalogue could not be fetched; the message says why.
class CatalogException : public std::exception {
public:
    explicit CatalogException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace tarvik
