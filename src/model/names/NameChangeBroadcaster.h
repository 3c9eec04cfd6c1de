#pragma once
#include "util/Singleton.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvik {

class NamedObject;
class NameChangeListener;

// The process-wide list of rename listeners, in registration order (not owned;
// the same listener may stand in it more than once and is then told once per
// registration).
//
// GUI thread only, no lock. Listeners may add or remove listeners (themselves
// included) while a broadcast runs: a listener removed during a broadcast is
// not called afterwards, one added during a broadcast is first called by the
// next broadcast.
class NameChangeBroadcaster : public Singleton<NameChangeBroadcaster> {
public:
    ~NameChangeBroadcaster() override = default;

    // Appends the listener; null is ignored, duplicates are kept.
    void addListener(NameChangeListener* listener);
    // Erases the first registration of the listener, if any.
    void removeListener(NameChangeListener* listener);

    // Tells every listener, in registration order. Called by NamedObject::setName.
    void broadcast(NamedObject* object, const std::string& formerName, const std::string& newName);

    // Number of registrations (for tests and diagnostics).
    std::size_t listenerCount() const;

private:
    friend class Singleton<NameChangeBroadcaster>;
    NameChangeBroadcaster() = default;

    // Removed entries become null while a broadcast runs and are compacted
    // after the outermost broadcast ends, so indexes stay valid meanwhile.
    std::vector<NameChangeListener*> listeners_;
    int broadcastDepth_ = 0;
    bool hasHoles_ = false;
};

} // namespace tarvik
