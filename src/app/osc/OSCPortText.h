#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

// Reading the port fields of the OSC windows. Any thread (pure).
struct OSCPortText {
    // The text as a signed decimal integer the way strtol reads base 10:
    // leading white space and a sign accepted; nothing when no digit is
    // read, the value leaves the range of int32_t or anything follows the
    // number.
    static std::optional<int32_t> parse(const std::string& text);
    // A port a server can be sent to: parse, and 1..65535 (a stored server
    // list drops entries outside that range when it is read back).
    static std::optional<int32_t> parseClientPort(const std::string& text);
    // A port the receiver can bind: 0 (any free port) to 65535.
    static bool isServerPort(int32_t port) { return port >= 0 && port <= 65535; }
};

} // namespace tarvik
