#pragma once
#include "osc/packet/OSCTimeTag.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct sockaddr_in;

namespace tarvik {

// The form of every OSC method callback: the address as received, the
// method's user datum, the message's argument part (type-tag string
// included), the time tag and the sender (null when unknown). Called on the
// receive thread while the server's lock "OSCO" is held.
using OSCMethodCallback = void (*)(const char* address, void* userData, size_t argumentLength,
                                   const uint8_t* arguments, OSCTimeTag timeTag, const sockaddr_in* sender);

// One method of the address space: its callbacks, each with a user datum.
// Owned by its container; changed under "OSCO".
struct OSCMethod {
    std::vector<OSCMethodCallback> callbacks;
    std::vector<void*> userData;
};

} // namespace tarvik
