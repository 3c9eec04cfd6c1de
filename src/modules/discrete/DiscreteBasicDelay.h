#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef NODLET_DISCRETE

namespace tarvik {

// "Discrete Delay Basic": delays the events of input 0 by the number of
// samples last received on input 1 (none received: no delay). Pending
// events keep their due time counted from the current block's first sample,
// in due-time order (earlier-queued first among equals); each block ages
// them by the block size and sends those due inside it, with the due time
// as their offset.
//
// The queue holds kCapacity events; events beyond it are dropped and
// counted, and the count is logged from the non-GUI idle pass. A due time
// before the current block (a negative delay) is sent at offset 0 of the
// block it arrives in, a NaN delay counts as none, and due times are held
// within the unsigned 32-bit range.
//
// Threads: process and start on the processing thread, never at once;
// onNonGuiIdle on the GUI thread (reads the drop count, an atomic); the
// rest on the GUI thread.
class DiscreteBasicDelay : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.DiscreteBasicDelay";
    static constexpr size_t kCapacity = 4096;
    enum Pin { Events, DelayTime };

    DiscreteBasicDelay();
    ~DiscreteBasicDelay() override;

    void initialize() override;
    void start() override;
    void process() override;
    void onNonGuiIdle() override;

    size_t pendingCount() const { return pending_.size(); }

private:
    // Inserts after every pending event due at or before it.
    void enqueue(const DiscreteEvent& e, uint32_t due);

    std::vector<DiscreteEvent> pending_;  // ascending due time (the offset field)
    std::atomic<uint64_t> dropped_{0};
    bool listening_ = false;
};

} // namespace tarvik

#endif
