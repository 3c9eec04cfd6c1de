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

} // namespace tarvik
