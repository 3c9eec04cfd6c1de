#pragma once
// The discrete signal type exists in the 64-bit-sample build only.
#ifdef NODLET_DISCRETE

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tarvik {

// One time-stamped value on a discrete connector. A plain value record,
// always copied whole (payload included), never by reference.
struct DiscreteEvent {
    // Kind 999 marks a record that holds no event (timeline runs, the
    // per-input "last event" slots before anything arrived).
    static constexpr int32_t kNoEvent = 999;

    int32_t kind = 0;       // 0 value event; other values carried unchanged
    uint32_t offset = 0;    // sample position in the block; compared unsigned
    uint8_t payload[128] = {};  // opaque, copied unchanged
    double value = 0.0;
    int32_t inputIndex = 0;    // set only in the merged list of all inputs
    int32_t indexInInput = 0;  // set only in the merged list of all inputs
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;

    static DiscreteEvent none()
    {
        DiscreteEvent e;
        e.kind = kNoEvent;
        return e;
    }
};

static_assert(sizeof(DiscreteEvent) == 160, "DiscreteEvent layout is fixed");
static_assert(offsetof(DiscreteEvent, offset) == 4);
static_assert(offsetof(DiscreteEvent, payload) == 8);
static_assert(offsetof(DiscreteEvent, value) == 136);
static_assert(offsetof(DiscreteEvent, inputIndex) == 144);
static_assert(offsetof(DiscreteEvent, reserved2) == 156);
static_assert(std::is_trivially_copyable_v<DiscreteEvent>);

} // namespace tarvik

#endif
