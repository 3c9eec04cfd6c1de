#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

class Nodlet;

// One MIDI port known to the device manager, keyed by the MIDI driver's
// device id.
//
// Threads: GUI thread.
struct MIDIDeviceInfo {
    Nodlet* module = nullptr;      // the MIDI device module bound to the port, not owned
    int32_t kind = 0;              // 0 input, 1 output
    std::string name;              // equal to uniqueName
    std::string displayName;       // name + the direction's suffix
    std::string uniqueName;
    int32_t isInput = 0;
    int32_t isOutput = 0;
    int32_t id = 0;
    bool available = false;
    bool working = false;
    std::string interfaceName;     // "virtual" for the program's own ports
};

} // namespace tarvik
