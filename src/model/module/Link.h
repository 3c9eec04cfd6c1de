#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One cable inside a group, a value record. At either end the group's own
// UID stands for its pin module on that side.
struct Link {
    std::string producerUID;
    int32_t producerOutput = 0;  // index among all the producer's outputs
    std::string listenerUID;
    int32_t listenerInput = 0;   // index among all the listener's inputs

    bool operator==(const Link& other) const = default;
};

} // namespace tarvik
