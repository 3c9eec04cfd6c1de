/*
 * Hands out fixed slots through a stack of free indexes: give pushes what take popped, so the slot
 * released last is reused first.
 */
#include "modules/param/maps/NodePool.h"

namespace tarvik {

NodePool::NodePool(size_t slots)
    : slots_(slots), storage_(new Slot[slots]), free_(new size_t[slots]), freeCount_(slots)
{
    // With 3 slots the stack holds 2, 1, 0, and slot 0 leaves first.
    for (size_t i = 0; i < slots; ++i)
        free_[i] = slots - 1 - i;
}

void* NodePool::take()
{
    if (freeCount_ == 0)
        throw std::bad_alloc();
    ++used_;
    return storage_[free_[--freeCount_]].bytes;
}

void NodePool::give(void* slot)
{
    if (!slot)
        return;
    const size_t index = static_cast<size_t>(static_cast<Slot*>(slot) - storage_.get());
    free_[freeCount_++] = index;
    --used_;
}

} // namespace tarvik
