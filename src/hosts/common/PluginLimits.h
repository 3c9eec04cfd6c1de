#pragma once
#include <cstdint>

namespace tarvik {

// The most audio channels a plug-in of any format may have a side (inputs,
// outputs). Every plug-in Debian ships stays well below it (the widest has
// 98 outputs); a count beyond it is a broken plug-in, refused with its counts.
inline constexpr int32_t kMaxPluginChannels = 1024;

} // namespace tarvik
