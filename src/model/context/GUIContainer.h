#pragma once
#include "model/context/GuiIdleListener.h"
#include "model/module/NodletRect.h"

#include <functional>
#include <string>

namespace tarvik {

class Nodlet;

// An opaque native window of the GUI library; the core only passes it on.
class WindowHandle;

// A window whose visibility and geometry a patch saves.
class NodletGUI {
public:
    virtual ~NodletGUI() = default;
    // Shows (true) or hides the window and remembers the state for saving.
    virtual void setShown(bool shown) = 0;
    virtual bool isShown() const = 0;
    virtual NodletRect getRect() const = 0;
};

// The panel a module window hosts (the generic parameter panel or a
// module's own). Made by Nodlet::createGUI, owned by the window.
class ContainedGUI {
public:
    virtual ~ContainedGUI() = default;
    // A "CONTAINED_" command without its prefix; false when not handled.
    virtual bool executeCommand(const std::string& command, void* argument) = 0;
};

// The window every module's panel lives in. The core only knows this
// interface; the GUI library implements it and registers the factories at
// start-up. Window operations run on the GUI thread unless noted.
class GUIContainer : public NodletGUI, public GuiIdleListener {
public:
    virtual void setTitle(const std::string& name) = 0;
    // Any thread: queues the parameter id for refresh on the next idle tick
    // (dropped when the window's lock is busy).
    virtual void parameterChanged(int id) = 0;
    virtual void updatePresetControls() = 0;
    virtual bool executeCommand(const std::string& command, void* argument) = 0;
    virtual WindowHandle* getParentWindow() const = 0;

    // Factories the GUI library registers; without them (headless builds and
    // tests) no window or panel is made.
    using WindowFactory = std::function<GUIContainer*(Nodlet*, const NodletRect&, WindowHandle*)>;
    using PanelFactory = std::function<ContainedGUI*(Nodlet*, WindowHandle*)>;
    static void setWindowFactory(WindowFactory factory);
    static void setGenericPanelFactory(PanelFactory factory);
    // A new module window at the rectangle, or null without a factory.
    static GUIContainer* create(Nodlet* module, const NodletRect& rect, WindowHandle* parent);
    // The generic parameter panel for the module, or null without a factory.
    static ContainedGUI* createGenericPanel(Nodlet* module, WindowHandle* parent);
};

} // namespace tarvik
