#pragma once
#include <cstdint>

namespace tarvik {

struct PHIDElement;

// Follows the values of one HID device (PHIDDevice::addListener).
class PHIDElementUpdateListener {
public:
    virtual ~PHIDElementUpdateListener() = default;
    // An element reported a new value; flag is always 0. GUI thread.
    virtual void elementUpdated(const PHIDElement& element, int32_t flag, int64_t value) = 0;
};

} // namespace tarvik
