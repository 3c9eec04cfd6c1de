/*
 * Keeps the list of life listeners and runs the learn exchange between the polling side and the
 * event side. learning_ says whether records are accepted, and learnedId_ holds the recorded id,
 * with -1 for none. A successful poll or a cancel resets both, so each new exchange starts with a
 * poll that arms it.
 */
#include "model/midi/MIDIParamsSource.h"

#include "model/midi/MIDIParamsSourceLifeListener.h"

#include <algorithm>

namespace tarvik {

MIDIParamsSource::~MIDIParamsSource()
{
    // The loop walks the list itself, so a listener must not add or remove entries from within
    // sourceDestroyed.
    for (MIDIParamsSourceLifeListener* listener : lifeListeners_)
        listener->sourceDestroyed();
    lifeListeners_.clear();
}

void MIDIParamsSource::addLifeListener(MIDIParamsSourceLifeListener* listener)
{
    if (listener)
        lifeListeners_.push_back(listener);
}

void MIDIParamsSource::removeLifeListener(MIDIParamsSourceLifeListener* listener)
{
    auto it = std::find(lifeListeners_.begin(), lifeListeners_.end(), listener);
    if (listener && it != lifeListeners_.end())
        lifeListeners_.erase(it);
}

bool MIDIParamsSource::pollLearnedParameter(Parameter*& out)
{
    if (!learning_.load(std::memory_order_relaxed)) {
        // A record left by a message that raced the last poll is stale.
        learnedId_.store(-1, std::memory_order_relaxed);
        learning_.store(true, std::memory_order_relaxed);
        return false;
    }
    int32_t id = learnedId_.load(std::memory_order_relaxed);
    if (id == -1)
        return false;
    // An id without a parameter still ends the exchange: the answer is true and out is null.
    out = getParameter(id);
    learning_.store(false, std::memory_order_relaxed);
    learnedId_.store(-1, std::memory_order_relaxed);
    return true;
}

void MIDIParamsSource::cancelLearn()
{
    learning_.store(false, std::memory_order_relaxed);
    learnedId_.store(-1, std::memory_order_relaxed);
}

void MIDIParamsSource::recordLearnedParameter(int32_t id)
{
    if (learning_.load(std::memory_order_relaxed))
        learnedId_.store(id, std::memory_order_relaxed);
}

bool MIDIParamsSource::recordFirstLearnedParameter(int32_t id)
{
    if (!learning_.load(std::memory_order_relaxed))
        return false;
    int32_t none = -1;
    // The compare and the write are one atomic step: if 135 is already held, a call with 7 fails
    // and 135 stays.
    return learnedId_.compare_exchange_strong(none, id, std::memory_order_relaxed);
}

} // namespace tarvik
