#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class NodletAU;
class NodletGUI;
class WindowHandle;

// The unit's own window as its module sees it. The widgets layer makes it
// (the maker registered with NodletAU::setWindowMaker) with the unit's view
// or a generic one; the module keeps it until it closes, when its
// destructor reports NodletAU::windowClosed.
//
// Threads: GUI thread, except queueParameterChange (any thread).
class AUWindow {
public:
    virtual ~AUWindow() = default;
    // Shown (raised and focused) or hidden.
    virtual void show(bool shown) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The preset list changed: refill the menu from the index-ordered paths.
    virtual void presetsChanged(const std::map<int32_t, std::string>& menuPaths) = 0;
    // A parameter the window shows changed (a built-in one, or a unit
    // parameter its generic view shows); redrawn on its next tick, never
    // lost when the window is busy.
    virtual void queueParameterChange(int32_t id) = 0;
    // Unit parameters were set from outside the window (links, OSC,
    // presets): every value it shows is read again on its next tick.
    virtual void valuesChanged() {}
    // The module goes: the window closes without calling back.
    virtual void closeForModule() = 0;
    // The window whose geometry and visibility the patch saves (null when
    // it keeps none).
    virtual NodletGUI* savedWindow() { return nullptr; }
};

// Makes the window of a module under parent; null when it cannot be made.
using AUWindowMaker = AUWindow* (*)(NodletAU& module, WindowHandle* parent);

} // namespace tarvik
