#pragma once
#include <cstdint>

namespace tarvik {

// An OSC time tag: seconds and fraction, compared seconds first. {0, 1}
// means "immediately". A plain value; any thread.
struct OSCTimeTag {
    uint32_t seconds = 0;
    uint32_t fraction = 0;

    static constexpr OSCTimeTag immediately() { return {0, 1}; }

    friend bool operator==(const OSCTimeTag& a, const OSCTimeTag& b) = default;
    friend bool operator<(const OSCTimeTag& a, const OSCTimeTag& b)
    {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.fraction < b.fraction;
    }
};

} // namespace tarvik
