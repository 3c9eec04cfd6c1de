/*
 * Allocates, clears and routes the input and output lanes of one signal type, as event lists,
 * sample blocks or spectral frames. Lanes of the last two are cut from one allocation per
 * direction. An input lane in in_ is just a pointer that can be aimed at shared silence or at
 * another block, while own_ keeps the set's own input memory and out_ its outputs. build
 * overwrites the block pointers without releasing them, so free must come before a second build,
 * and later calls need the shape used to build.
 */
#include "model/module/PortSet.h"

#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tarvik {

namespace {

// Floats or samples in one lane of a block or frame layout.
template <PortLayout layout>
size_t laneLength(const PortShape& shape)
{
    if constexpr (layout == PortLayout::Block)
        return shape.blockSize;
    else
        return static_cast<size_t>(shape.frames) * shape.bins;
}

template <PortLayout layout>
using ElementOf = std::conditional_t<layout == PortLayout::Block, Sample, float>;

// A zeroed block in the module heap beside the module, or null. A build
// with a sanitizer keeps it at its exact size on the general heap, for the
// sanitizer's bounds.
void* zeroedLaneBlock(size_t bytes)
{
#ifdef NODLET_SANITIZED
    return std::calloc(bytes, 1);
#else
    // Turns the heap's exception into null, so that both variants report failure the same way.
    try {
        void* p = moduleheap::allocate(bytes, 64);
        std::memset(p, 0, bytes);
        return p;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
#endif
}

// Must stay paired with zeroedLaneBlock: each build variant releases to the heap it allocated
// from.
void releaseLaneBlock(void* block) noexcept
{
#ifdef NODLET_SANITIZED
    std::free(block);
#else
    moduleheap::release(block);
#endif
}

// One zeroed allocation for `count` lanes; null (with a log line) on failure.
template <PortLayout layout>
void* allocateLanes(uint32_t count, const PortShape& shape, const char* name, const char* direction)
{
    const size_t n = static_cast<size_t>(count) * laneLength<layout>(shape);
    // No connectors or an empty shape is no failure, so nothing is logged.
    if (n == 0)
        return nullptr;
    // The division keeps the byte count from wrapping round to a small allocation that the lanes
    // would overrun.
    void* p = n <= SIZE_MAX / sizeof(ElementOf<layout>) ? zeroedLaneBlock(n * sizeof(ElementOf<layout>)) : nullptr;
    if (!p)
        Log::error("BAD _%s%s ALLOC!", name, direction);
    return p;
}

// Cuts a block into `count` lanes (null lanes when the block is missing).
template <PortLayout layout, typename Lane>
void cutLanes(void* block, uint32_t count, const PortShape& shape, LaneArray<Lane>& lanes)
{
    using Element = ElementOf<layout>;
    auto* base = static_cast<Element*>(block);
    if constexpr (layout == PortLayout::Block) {
        lanes.assign(count, nullptr);
        if (base)
            for (uint32_t i = 0; i < count; ++i)
                lanes[i] = base + static_cast<size_t>(i) * shape.blockSize;
    } else {
        lanes.assign(count, Lane(shape.frames, nullptr));
        // Frames of a lane lie one after another: with 4 frames of 513 bins, lane 1 frame 2 starts
        // at (1 * 4 + 2) * 513 = 3078.
        if (base)
            for (uint32_t i = 0; i < count; ++i)
                for (uint32_t f = 0; f < shape.frames; ++f)
                    lanes[i][f] = base + (static_cast<size_t>(i) * shape.frames + f) * shape.bins;
    }
}

} // namespace

template <typename Ports>
void PortSet<Ports>::build(const PortShape& shape)
{
    static_assert(offsetof(PortSet, in_) == 0 && offsetof(PortSet, out_) == sizeof(Lanes),
                  "the lanes open the set (Nodlet keeps the sample lanes on its hot line)");
    // With 2 inputs and 4 outputs, copyThrough passes the first two and leaves the others silent.
    through_ = std::min(inputs_, outputs_);
    if constexpr (kLayout == PortLayout::Events) {
        in_.assign(inputs_, {});
        // Reserved lane by lane after the assign, because copying an empty list does not carry its
        // capacity over.
        for (Lane& events : in_)
            events.reserve(kEventListCapacity);
        out_.assign(outputs_, {});
        for (Lane& events : out_)
            events.reserve(kEventListCapacity);
    } else {
        inBlock_ = allocateLanes<kLayout>(inputs_, shape, name_, "In");
        cutLanes<kLayout>(inBlock_, inputs_, shape, own_);
        outBlock_ = allocateLanes<kLayout>(outputs_, shape, name_, "Out");
        cutLanes<kLayout>(outBlock_, outputs_, shape, out_);
        // Inputs start on the shared silence, not on their own memory, so an unconnected one can
        // be read at once.
        if constexpr (kLayout == PortLayout::Block)
            in_.assign(inputs_, shape.silentBlock);
        else
            in_.assign(inputs_, Lane(shape.frames, shape.silentFrame));
    }
    Ports::build(extra_, inputs_, outputs_, shape);
}

// Lanes in in_ may point at memory of others; those pointers are just dropped, and only the two
// blocks are released.
template <typename Ports>
void PortSet<Ports>::free()
{
    releaseLaneBlock(inBlock_);
    inBlock_ = nullptr;
    releaseLaneBlock(outBlock_);
    outBlock_ = nullptr;
    in_.clear();
    out_.clear();
    own_.clear();
    Ports::drop(extra_);
}

// For inputs this zeroes the set's own memory, not what in_ points at. A block that failed to
// allocate is skipped.
template <typename Ports>
void PortSet<Ports>::clear(bool inputs, const PortShape& shape)
{
    if constexpr (kLayout == PortLayout::Events) {
        for (Lane& events : inputs ? in_ : out_)
            events.clear();
    } else {
        // The lanes built, not the counts: a count changed since the last
        // build must not reach past the block.
        const size_t lanes = inputs ? own_.size() : out_.size();
        // One memset covers all lanes because they are contiguous in the block.
        if (void* block = inputs ? inBlock_ : outBlock_)
            std::memset(block, 0, sizeof(ElementOf<kLayout>) * lanes * laneLength<kLayout>(shape));
    }
}

template <typename Ports>
void PortSet<Ports>::copyThrough(const PortShape& shape)
{
    // Needed first: event lists are appended to below, and outputs past through_ get nothing
    // copied.
    clear(false, shape);
    for (size_t i = 0; i < through_ && i < out_.size() && i < in_.size(); ++i) {
        if constexpr (kLayout == PortLayout::Events) {
            out_[i].insert(out_[i].end(), in_[i].begin(), in_[i].end());
        } else if constexpr (kLayout == PortLayout::Block) {
            if (out_[i] && in_[i])
                std::memcpy(out_[i], in_[i], sizeof(Sample) * shape.blockSize);
        } else {
            for (size_t f = 0; f < out_[i].size() && f < in_[i].size(); ++f)
                if (out_[i][f] && in_[i][f])
                    std::memcpy(out_[i][f], in_[i][f], sizeof(float) * shape.bins);
        }
    }
}

template <typename Ports>
void PortSet<Ports>::zeroOwn(size_t i, const PortShape& shape)
{
    if constexpr (kLayout == PortLayout::Block) {
        if (i < own_.size() && own_[i])
            std::memset(own_[i], 0, sizeof(Sample) * shape.blockSize);
    } else if constexpr (kLayout == PortLayout::Frames) {
        if (i < own_.size())
            for (float* frame : own_[i])
                if (frame)
                    std::memset(frame, 0, sizeof(float) * shape.bins);
    }
}

// Zeroes the own memory as well as turning the lane to silence, so no old signal is left there for
// a later use. Event lists are left as they are.
template <typename Ports>
void PortSet<Ports>::silenceInput(size_t i, const PortShape& shape)
{
    if constexpr (kLayout == PortLayout::Block) {
        if (i < in_.size())
            in_[i] = shape.silentBlock;
    } else if constexpr (kLayout == PortLayout::Frames) {
        if (i < in_.size())
            std::fill(in_[i].begin(), in_[i].end(), shape.silentFrame);
    }
    zeroOwn(i, shape);
}

// The block is borrowed: it must stay valid while the lane points at it, and free does not release
// it. Other layouts ignore the call.
template <typename Ports>
void PortSet<Ports>::pointInput(size_t i, Sample* block, const PortShape& shape)
{
    if constexpr (kLayout == PortLayout::Block) {
        if (i < in_.size())
            in_[i] = block ? block : shape.silentBlock;
    }
}

// The member templates are defined in this source file, so each Ports type needs its instantiation
// here to link.
template class PortSet<SamplePorts>;
template class PortSet<MIDIPorts>;
template class PortSet<SpectralPorts>;
#ifdef NODLET_DISCRETE
template class PortSet<DiscretePorts>;
#endif

} // namespace tarvik
