#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One MIDI port the driver offers, under its device id.
//
// Threads: written under the driver's registry lock ("MIDIReg").
struct MIDIPortInfo {
    std::string interfaceName;  // the service's name, or "virtual" for our own ports
    std::string name;           // the endpoint name, the virtual port name, or "Non working"
    int32_t isInput = 0;        // MIDI comes into the program from it
    int32_t isOutput = 0;       // the program sends to it
    int32_t id = 0;
    bool working = true;        // false where the service gave no endpoint
};

// One short message in an input ring, stamped with its arrival in host
// nanoseconds.
struct MIDIRingEntry {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t data3 = 0;
    uint64_t timeNs = 0;
};

} // namespace tarvik
