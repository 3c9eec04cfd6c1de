#pragma once
#include <array>
#include <cstdint>

namespace tarvik {

// One system exclusive message a module made for a MIDI device output:
// the message from byte 0 (F0 ... F7), its length in the last byte (0: an
// empty record, nothing to send).
struct SysExMessage {
    static constexpr uint8_t kMaxLength = 63;

    std::array<uint8_t, 64> bytes{};

    uint8_t length() const { return bytes[kMaxLength] <= kMaxLength ? bytes[kMaxLength] : 0; }
    const uint8_t* data() const { return bytes.data(); }
};

static_assert(sizeof(SysExMessage) == 64, "a SysEx record is 64 bytes");

} // namespace tarvik
