#pragma once
#include "model/module/PinInfo.h"

#include <cstdint>

namespace tarvik {

class Nodlet;

// The listener's record of one incoming cable. The pin pointers point into
// the modules' pin vectors, which a connector rebuild refills in place.
struct InputConnection {
    Nodlet* producer = nullptr;        // not owned
    PinInfo* listenerInput = nullptr;  // the listener's input pin
    PinInfo* producerOutput = nullptr; // the producer's output pin
    uint64_t flag = 0;                 // reserved for the engine
};

} // namespace tarvik
