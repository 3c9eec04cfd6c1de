#pragma once
#include <cstdint>

namespace tarvik {

class Nodlet;

// What a group tells its listeners: a child was added (0) or removed (1),
// or the group's pins are about to change (2) or have changed (3).
struct NodletGroupEvent {
    enum Kind : int32_t { ChildAdded = 0, ChildRemoved = 1, PinsChanging = 2, PinsChanged = 3 };
    int32_t kind = ChildAdded;
    Nodlet* module = nullptr;  // the child, for kinds 0 and 1
    Nodlet* group = nullptr;
};

// Listener of a group's structure changes; called on the thread that changes
// the group (the GUI thread).
class NodletGroupListener {
public:
    virtual ~NodletGroupListener() = default;
    virtual void groupChanged(const NodletGroupEvent& event) = 0;
};

} // namespace tarvik
