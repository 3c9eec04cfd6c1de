#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// Which form an OSC extractor or creator type builds: its number of values
// and whether it is the discrete form (64-bit build only).
struct OSCModuleShape {
    uint32_t size;
    int32_t discrete;
    constexpr bool operator==(const OSCModuleShape&) const = default;
};

// The type id of a shape: the one its class lists, or for a size no
// catalogue type has (a module built directly) the class's plain id with
// "_" and the size.
template <class Ids>
std::string oscShapeTypeId(const Ids& ids, OSCModuleShape shape, const char* plainId)
{
    for (const auto& id : ids)
        if (id.key == shape)
            return id.typeId;
    return std::string(plainId) + "_" + std::to_string(shape.size);
}

} // namespace tarvik
