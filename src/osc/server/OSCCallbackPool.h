#pragma once
#include "osc/server/OSCMethod.h"

#include <array>
#include <cstddef>

namespace tarvik {

// One entry of a callback list built by OSCAddressSpace::dispatch.
struct OSCCallbackNode {
    OSCMethodCallback callback = nullptr;
    void* userData = nullptr;
    OSCCallbackNode* next = nullptr;
};

// The fixed pool of 100 callback nodes that dispatching takes its lists
// from, so that dispatching allocates nothing. Used by the receive thread
// alone (no lock).
class OSCCallbackPool {
public:
    static constexpr size_t kNodes = 100;

    OSCCallbackPool();
    OSCCallbackPool(const OSCCallbackPool&) = delete;
    OSCCallbackPool& operator=(const OSCCallbackPool&) = delete;

    // A free node, or null when all are in use.
    OSCCallbackNode* take();
    void give(OSCCallbackNode* node);
    // Gives back every node of a list.
    void giveList(OSCCallbackNode* list);
    size_t freeCount() const { return free_; }

private:
    std::array<OSCCallbackNode, kNodes> nodes_;
    OSCCallbackNode* freeList_ = nullptr;
    size_t free_ = 0;
};

} // namespace tarvik
