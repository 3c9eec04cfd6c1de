#pragma once
#include "model/context/GuiIdleListener.h"
#include "model/module/look/NodletRect.h"

#include <functional>
#include <set>
#include <string>

namespace tarvik {

class GUIContainer;
class Nodlet;
class Parameter;

// An opaque native window of the GUI library; the core only passes it on.
class WindowHandle;

// A window whose place, size and visibility a patch remembers (module and
// plug-in windows, the canvas, the main window). It keeps the remembered
// rectangle (-1, -1, 0, 0 until known) and the shown flag, and decides where
// a new window goes and whether a saved rectangle may be applied. The
// display system is reached through the locator the GUI library installs;
// without one every display query fails (headless builds and tests).
// GUI thread only.
class NodletGUI {
public:
    // True when a display contains the screen point.
    using DisplayLocator = std::function<bool(int x, int y)>;

    virtual ~NodletGUI() = default;

    // The window's current size and screen position.
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual int getX() = 0;
    virtual int getY() = 0;

    // Where a new window goes for a rectangle saved in a patch. The caller
    // clears useDefault; it is set (and the position is -1, -1) when the
    // window should place itself: nothing saved, (0, 0) saved, or neither the
    // top-left corner (y raised to at least 25) nor the top-right corner less
    // 20 points lies on a display.
    virtual void getPlacement(const NodletRect& saved, int& x, int& y, bool& useDefault);
    // The current geometry, read through the four getters and remembered.
    virtual const NodletRect& getGeometry();
    // Accepts and remembers the rectangle unless its top-left point lies on
    // no display, its top edge is above y 20, or both width and height are
    // 0 or less. Windows override it to move and size themselves after
    // accepting (through acceptsGeometry).
    virtual bool setGeometry(const NodletRect& rect);
    virtual bool isShown() const { return shown; }
    // Shows or hides the window and records the flag; the base does nothing.
    virtual void show(bool) {}

    // The refusal rule of setGeometry, without storing anything.
    static bool acceptsGeometry(const NodletRect& rect);
    static void setDisplayLocator(DisplayLocator locator);
    static bool hasDisplayLocator();
    static bool onDisplay(int x, int y);

protected:
    NodletRect remembered{-1.0f, -1.0f, 0.0f, 0.0f};
    bool shown = false;
};

// How a panel reports the parameter the user set from a control; the module
// window implements it while MIDI learn is armed. GUI thread.
class ParameterUpdateCallback {
public:
    virtual ~ParameterUpdateCallback() = default;
    virtual void parameterUpdated(Parameter* parameter) = 0;
};

// The panel a module window hosts (the generic parameter panel or a
// module's own), made by Nodlet::createGUI and owned by the window, which
// ticks it and hands it the module's changed parameters. GUI panels derive
// from the toolkit's panel and this (ContainedPanel in the GUI library gives
// the keyboard focus to a chosen control in setFocus). GUI thread only.
class ContainedGUI {
public:
    virtual ~ContainedGUI() = default;

    // The ids (>= 0, ascending, each once) of the module parameters changed
    // since the previous tick; called only when there are any.
    virtual void parametersChanged(const std::set<int>&) {}
    // Set by the window while MIDI learn is armed, null otherwise.
    virtual void setParameterUpdateCallback(ParameterUpdateCallback* callback)
    {
        parameterUpdateCallback = callback;
    }
    // A control wrote a new value into the parameter: a visible parameter
    // becomes the learn target while MIDI learn is armed; then the module,
    // the parameter's links and OSC are told at once. A null parameter
    // tells nobody.
    virtual void commitParameter(Nodlet* module, Parameter* parameter);
    virtual void nameChanged(const std::string&) {}
    // Every tick, with the milliseconds since the previous one.
    virtual void guiIdle(double) {}
    // A module command "UI_CONTAINED_<command>" without its prefix; false
    // when not understood.
    virtual bool handleCommand(const std::string&, const std::string&) { return false; }
    // A continuous control moved to position 0..1: sets the parameter to the
    // value there, shows "<name>: <value>" in the window's status line (when
    // a window is given) and commits the parameter.
    virtual void setParameterFromControl(Nodlet* module, Parameter* parameter, GUIContainer* window,
                                         double position);
    // Each time the window is shown.
    virtual void setFocus() {}

protected:
    ParameterUpdateCallback* parameterUpdateCallback = nullptr;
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
    // Field 0 of the window's status line.
    virtual void setStatusText(const std::string&) {}

    // Factories the GUI library registers; without them (headless builds and
    // tests) no window or panel is made.
    using WindowFactory = std::function<GUIContainer*(Nodlet*, const NodletRect&, WindowHandle*)>;
    using PanelFactory = std::function<ContainedGUI*(Nodlet*, WindowHandle*)>;
    static void setWindowFactory(WindowFactory factory);
    static void setGenericPanelFactory(PanelFactory factory);
    static bool hasWindowFactory();
    static bool hasGenericPanelFactory();
    // A panel of its own for every module of one type id (the mixer, the
    // envelope editor, ...); an empty factory removes it. Modules of other
    // types get the generic panel.
    static void setPanelFactory(const std::string& typeId, PanelFactory factory);
    static bool hasPanelFactory(const std::string& typeId);
    // The registered panel of the module's type, else the generic panel;
    // null without either factory.
    static ContainedGUI* createPanel(Nodlet* module, WindowHandle* parent);
    // A new module window at the rectangle, or null without a factory.
    static GUIContainer* create(Nodlet* module, const NodletRect& rect, WindowHandle* parent);
    // The generic parameter panel for the module, or null without a factory.
    static ContainedGUI* createGenericPanel(Nodlet* module, WindowHandle* parent);
};

} // namespace tarvik
