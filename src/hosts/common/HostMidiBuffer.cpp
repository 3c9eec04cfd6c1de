/*
 * Guards a fixed-size event list with a lock that real-time callers only try, so they never wait.
 */
#include "hosts/common/HostMidiBuffer.h"

#include "model/events/EventOverflow.h"

namespace tarvik {

HostMidiBuffer::HostMidiBuffer(const char* lockName, size_t capacity) : lock_(lockName, false), capacity_(capacity)
{
    // push stops at this capacity, so push_back never has to reallocate.
    events_.reserve(capacity);
}

bool HostMidiBuffer::beginWrite(bool realTime)
{
    return realTime ? lock_.tryLock() : lock_.lock();
}

bool HostMidiBuffer::push(const MIDIEvent& event)
{
    if (events_.size() >= capacity_) {
        ++dropped_;
        return false;
    }
    events_.push_back(event);
    return true;
}

void HostMidiBuffer::endWrite()
{
    lock_.unlock();
}

bool HostMidiBuffer::beginRead()
{
    return lock_.tryLock();
}

bool HostMidiBuffer::deliver(std::vector<MIDIEvent>& out, const MIDIEvent& event)
{
    // The limit is the room the vector already has; one with nothing reserved takes no events.
    if (out.size() >= out.capacity()) {
        EventOverflow::count(1);
        return false;
    }
    out.push_back(event);
    return true;
}

void HostMidiBuffer::endRead()
{
    lock_.unlock();
}

} // namespace tarvik
