/*
 * Turns port text into numbers in two steps: parse accepts what fits int32_t, and parseClientPort
 * narrows that to 1..65535.
 */
#include "app/osc/OSCPortText.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace tarvik {

std::optional<int32_t> OSCPortText::parse(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol leaves errno alone on success, so a stale ERANGE would reject a good number.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || *end != '\0' || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> OSCPortText::parseClientPort(const std::string& text)
{
    std::optional<int32_t> port = parse(text);
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return port;
}

} // namespace tarvik
