#pragma once
#include <string>

namespace tarvik {

// What the OSC monitor needs of an "OSC Monitor" window: three text boxes
// that it empties and appends to. The window implements it and registers
// with OSCMonitor::addView. GUI thread only.
class OSCMonitorView {
public:
    enum Group : int { NonProcessed = 0, Incoming = 1, Outgoing = 2 };

    virtual ~OSCMonitorView() = default;
    virtual void clearGroup(int group) = 0;
    // Appends text (whole lines, each ending in "\n") at the end of the box.
    virtual void appendToGroup(int group, const std::string& text) = 0;
};

} // namespace tarvik
