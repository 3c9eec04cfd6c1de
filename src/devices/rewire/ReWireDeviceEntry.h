#pragma once
#include <string>

namespace tarvik {

class ReWireDevice;

// One device of the mixer's list; its position is the library's device
// index. GUI thread (the manager, the device factory and the modules).
struct ReWireDeviceEntry {
    std::string name;
    // No module uses the device.
    bool available = true;
    // Listed in the module palette (every device but the program's own).
    bool offered = true;
    ReWireDevice* module = nullptr;
    // The library's handle once a module opened the device; kept until
    // the mixer closes.
    void* handle = nullptr;
};

} // namespace tarvik
