#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One argument of a received OSC message.
struct OSCArgument {
    enum Type : int32_t { Int = 0, Float = 1, String = 2 };
    int32_t type = Int;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// The method of an OSC address: its last "/"-separated part ("/Patch/Osc/
// freq_set" -> "freq_set"), the whole text when it has no "/".
inline std::string oscMethodOf(const std::string& address)
{
    const size_t slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

} // namespace tarvik
