/*
 * Keeps a fixed set of callback nodes on a free list, last returned first out; callback lists use
 * the same next link.
 */
#include "osc/server/OSCCallbackPool.h"

namespace tarvik {

OSCCallbackPool::OSCCallbackPool()
{
    for (OSCCallbackNode& node : nodes_)
        give(&node);
}

OSCCallbackNode* OSCCallbackPool::take()
{
    OSCCallbackNode* node = freeList_;
    if (!node)
        return nullptr;
    freeList_ = node->next;
    node->next = nullptr;
    --free_;
    return node;
}

void OSCCallbackPool::give(OSCCallbackNode* node)
{
    if (!node)
        return;
    node->callback = nullptr;
    node->userData = nullptr;
    node->next = freeList_;
    freeList_ = node;
    ++free_;
}

void OSCCallbackPool::giveList(OSCCallbackNode* list)
{
    while (list) {
        // Read before give, which overwrites next with the free list's link.
        OSCCallbackNode* next = list->next;
        give(list);
        list = next;
    }
}

} // namespace tarvik
