/*
 * Owns a copy of the failure message, so the pointer from what() stays usable while the exception
 * object lives.
 */
#include "model/registry/InstantiationException.h"

#include <utility>

namespace tarvik {

InstantiationException::InstantiationException(std::string message) : message_(std::move(message)) {}

InstantiationException::~InstantiationException() = default;

const char* InstantiationException::what() const noexcept
{
    return message_.c_str();
}

} // namespace tarvik
