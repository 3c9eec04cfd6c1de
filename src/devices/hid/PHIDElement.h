#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One usable element of a HID device: an axis or a button, numbered among
// the device's axes or among its buttons from 0 in the order the device
// lists them. Made when the device is listed and constant afterwards.
//
// Threads: read on the GUI thread; the HID-to-MIDI queue carries pointers
// to elements to the processing thread, which reads the constant fields.
struct PHIDElement {
    enum Kind : int32_t { Axis = 0, Button = 2 };

    int32_t kind = Axis;
    int64_t index = 0;
    uint32_t cookie = 0;
    std::string name;
    bool absolute = true;
    int64_t minimum = 0;
    int64_t maximum = 0;
};

} // namespace tarvik
