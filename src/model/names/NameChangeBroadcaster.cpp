/*
 * Keeps the listener list and walks it by index, so that listeners may change it during a
 * broadcast: a removal then only blanks its entry, and the outermost broadcast compacts the list.
 */
#include "model/names/NameChangeBroadcaster.h"

#include "model/names/NameChangeListener.h"

#include <algorithm>

namespace tarvik {

void NameChangeBroadcaster::addListener(NameChangeListener* listener)
{
    if (listener)
        listeners_.push_back(listener);
}

void NameChangeBroadcaster::removeListener(NameChangeListener* listener)
{
    if (!listener)
        return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    if (broadcastDepth_ > 0) {
        *it = nullptr;
        hasHoles_ = true;
    } else {
        listeners_.erase(it);
    }
}

void NameChangeBroadcaster::broadcast(NamedObject* object, const std::string& formerName,
                                      const std::string& newName)
{
    // Copies: a listener may rename the object again while we iterate.
    const std::string former = formerName;
    const std::string current = newName;
    ++broadcastDepth_;
    // Taken once, so a listener added meanwhile waits: with three registered and one of them
    // adding a fourth, this loop still ends at index 2.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
        if (NameChangeListener* listener = listeners_[i])
            listener->nameChanged(object, former, current);
    }
    // A rename made by a listener nests here; the inner call must leave the holes, as the outer
    // loop still uses the indexes.
    if (--broadcastDepth_ == 0 && hasHoles_) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
        hasHoles_ = false;
    }
}

std::size_t NameChangeBroadcaster::listenerCount() const
{
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](auto* l) { return l != nullptr; }));
}

} // namespace tarvik
