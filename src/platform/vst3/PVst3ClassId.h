#pragma once
#include "platform/vst3/PVst3Base.h"

#include <string>

namespace tarvik::vst3 {

// The two texts of a class identifier: the registry form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (the module type id), and the 32
// hex digits of preset files; both give the 16 bytes in stored order,
// upper-case. Parsing accepts either case and refuses anything else.
//
// Threads: reentrant.
class PVst3ClassId {
public:
    static std::string registryString(const Uid& id);
    static bool parseRegistryString(const std::string& text, Uid& out);
    static std::string hexString(const Uid& id);
    static bool parseHexString(const std::string& text, Uid& out);
};

} // namespace tarvik::vst3
