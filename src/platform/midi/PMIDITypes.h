#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

// An endpoint of the MIDI service: a source (MIDI comes out of it) or a
// destination (MIDI goes into it), of another program, of hardware, or one
// of our own virtual ports. 0 stands for none.
using PMIDIEndpoint = uint64_t;
// An input connection made by connectSource; 0 stands for none.
using PMIDIConnection = uint64_t;

// One run of bytes received together, stamped in host nanoseconds
// (PHostTimeNanos; 0: not stamped).
struct PMIDIPacket {
    uint64_t timeNs = 0;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
};

// Called on the back end's receive thread for every list of packets that
// reaches a connected source or one of our virtual destinations. Must not
// wait.
using PMIDIReadProc = void (*)(const PMIDIPacket* packets, size_t count, void* ref);

// What the service tells of an endpoint; texts are empty when unknown.
struct PMIDIEndpointProperties {
    std::string name;
    std::string manufacturer;
    std::string model;
    std::string displayName;
    bool hasUniqueId = false;
    int32_t uniqueId = 0;
};

// A change of the service's endpoints, delivered to the client's
// notification procedure.
struct PMIDINotification {
    enum Kind : int32_t { Added = 2, Removed = 3, Renamed = 4 };
    Kind kind = Added;
    PMIDIEndpoint endpoint = 0;
    bool isSource = false;  // else a destination
};

} // namespace tarvik
