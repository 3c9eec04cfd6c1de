#pragma once
#include <cstdint>
#include <vector>

namespace tarvik {

class Nodlet;
class NodletGroup;

// What a group tells its listeners: a child was added (0) or removed (1),
// or the group's pins are about to change (2) or have changed (3).
struct NodletGroupEvent {
    enum Kind : int32_t { ChildAdded = 0, ChildRemoved = 1, PinsChanging = 2, PinsChanged = 3 };
    int32_t kind = ChildAdded;
    Nodlet* module = nullptr;  // the child, for kinds 0 and 1
    Nodlet* group = nullptr;
};

// Listener of a group's structure changes; called on the thread that changes
// the group (the GUI thread). A listener and the groups it listens to know
// each other: whichever goes first leaves the other's list, so neither ever
// calls or forgets through a pointer to something deleted.
class NodletGroupListener {
public:
    NodletGroupListener() = default;
    NodletGroupListener(const NodletGroupListener&) = delete;
    NodletGroupListener& operator=(const NodletGroupListener&) = delete;
    virtual ~NodletGroupListener();
    virtual void groupChanged(const NodletGroupEvent& event) = 0;

private:
    friend class NodletGroup;
    std::vector<NodletGroup*> listenedTo_;
};

} // namespace tarvik
