#pragma once
#include <cstdint>

namespace tarvik {

// One argument handed to writeOSCMessage. A string points to text that the
// caller keeps alive until the writer returns. A plain value; any thread.
struct OSCSendArgument {
    enum Kind : int32_t { Float = 0, String = 1, Int = 2, Int2 = 3 };

    int32_t kind = Float;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    const char* text = nullptr;

    static OSCSendArgument ofFloat(float v) { return {Float, v, 0, nullptr}; }
    static OSCSendArgument ofInt(int32_t v) { return {Int, 0.0f, v, nullptr}; }
    static OSCSendArgument ofString(const char* t) { return {String, 0.0f, 0, t}; }
};

} // namespace tarvik
