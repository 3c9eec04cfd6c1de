#pragma once
#include <atomic>
#include <cstdint>

namespace tarvik {

// One loaded block of a streamed file: channels arrays of margin + blockFrames
// samples (16-bit integers or 32-bit floats), channelStride bytes apart. In
// each array position margin is file frame startFrame; the margin in front
// holds the frames before it (for block 0 the end of the file), so a player
// reads back up to margin frames without another block. Own frames past
// validFrames are zero.
//
// Written by the disk thread (or a synchronous reader) before it is
// published in its slot; read-only afterwards until it is freed.
struct StreamBlock {
    uint64_t startFrame = 0;
    uint64_t allocatedBytes = 0;
    uint8_t* samples = nullptr;
    uint32_t blockFrames = 0;
    uint32_t blockIndex = 0;
    uint32_t bytesPerSample = 0;
    uint32_t channels = 0;
    uint32_t margin = 0;
    int32_t validFrames = 0;

    // Channel c's array: the margin, then the block's own frames.
    template <typename T>
    const T* channel(uint32_t c, uint64_t channelStrideBytes) const
    {
        return reinterpret_cast<const T*>(samples + c * channelStrideBytes);
    }
};

// The slot of one block of a streamed file. The processing thread takes and
// gives back blocks without a lock: users counts the holders, and the disk
// thread frees a block only by turning a users count of 0 into kDying, so a
// block that is handed out is never freed under its holder.
struct BlockSlot {
    enum State : int32_t { NotLoaded = 0, Requested = 1, Loaded = 2 };
    static constexpr int32_t kDying = 0x40000000;

    uint32_t blockIndex = 0;
    std::atomic<int32_t> users{0};
    std::atomic<bool> sticky{false};
    std::atomic<StreamBlock*> block{nullptr};
    std::atomic<int32_t> state{NotLoaded};
};

} // namespace tarvik
