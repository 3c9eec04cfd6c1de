#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

class DrivingDevice;

// The slave device of the device manager's list: the one duplex device that
// ReWire slave mode lists ("Nodlet ReWire", 0 inputs, 96 outputs).
//
// Threads: GUI thread.
struct SlaveDeviceRecord {
    DrivingDevice* dev = nullptr;  // the slave device module, not owned
    int32_t kind = 2;
    std::string displayName;
    int32_t ins = 0;
    int32_t outs = 0;
    bool available = false;
    bool valid = false;
    std::string uniqueName;

    bool inUse() const { return !available && valid; }
};

} // namespace tarvik
