#pragma once
#include "model/context/GUIContainer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

class NodletVST3;

// The window of a NodletVST3 module as the module sees it: a frame with the
// module's two tool rows above the view host, the panel the plug-in's own
// editor view is attached to (as an X11 child window). Besides the module
// window's interface the module drives the window's preset menu and its
// size, and a window learning MIDI takes the parameter the plug-in's editor
// moved (ParameterUpdateCallback). The window's destructor tells the module
// (NodletVST3::windowClosed) while the view host still exists.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VST3EditorWindow : public GUIContainer, public ParameterUpdateCallback {
public:
    // What the module asks for: title, position (-1 when none), view size,
    // frame style switches.
    struct Frame {
        std::string title;
        int x = -1;
        int y = -1;
        int width = 0;
        int height = 0;
        bool floatOnParent = false;
        bool resizable = false;
    };
    using Factory = std::function<VST3EditorWindow*(NodletVST3*, WindowHandle*, const Frame&)>;

    // Installed by the GUI library at start-up; without a factory (headless
    // builds) the module makes no window.
    static void install(Factory factory);
    static Factory& factory();

    // The native window the view is attached to (its X11 id), 0 without one.
    virtual uintptr_t viewParent() = 0;
    // View host width x height, frame 70 points taller. A call made while it
    // runs returns at once.
    virtual void resizeToView(int width, int height) = 0;
    // Placement from the module's remembered rectangle: where usable, else
    // centred on its display and not above y 50.
    virtual void place(const NodletRect& saved) = 0;

    // The preset menu: the module lists (menu name, index) pairs, the
    // current index and then rebuilds. A name listed twice keeps the lower
    // index.
    virtual void enablePresets() = 0;
    virtual void setCurrentPreset(int index) = 0;
    virtual void addPreset(const std::string& menuName, int index) = 0;
    virtual void rebuildPresetMenu() = 0;

    void updatePresetControls() override {}
    bool executeCommand(const std::string&, void*) override { return false; }
};

} // namespace tarvik
