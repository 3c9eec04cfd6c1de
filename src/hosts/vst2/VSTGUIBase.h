#pragma once
#include "model/context/GUIContainer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

class NodletVST;

// The plug-in window of a NodletVST module as the module sees it: the
// generic window of sliders or the window around the plug-in's own editor,
// both made by the GUI library through the factories below. Besides the
// module window's interface (geometry, title, changed ids, the idle tick) the
// module drives the window's program list, and a window learning MIDI takes
// the parameter the plug-in's editor moved (ParameterUpdateCallback).
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VSTGUIBase : public GUIContainer, public ParameterUpdateCallback {
public:
    // The program choice and its "Rename" button together.
    virtual void enablePrograms(bool enable) = 0;
    // Appends a name; the first call in the window's life selects the first
    // entry of that text (case-insensitive).
    virtual void addProgramName(const std::string& name) = 0;
    virtual void clearPrograms() = 0;
    // Selects the entry when 0 <= index < count; otherwise nothing.
    virtual void setCurrentProgram(int index) = 0;
    // The selected entry's text; nothing without a selection.
    virtual void setProgramName(const std::string& name) = 0;
    // The selected entry's text ("" without one).
    virtual std::string currentProgramName() const = 0;

    void updatePresetControls() override {}
    bool executeCommand(const std::string&, void*) override { return false; }
};

// What the window around a plug-in's own editor adds to VSTGUIBase (the
// same object implements both): the plug-in opens its view in the window's
// editor panel, as a native child window of the panel.
class VSTEditorWindow {
public:
    virtual ~VSTEditorWindow() = default;
    // The native window the plug-in's editor is opened in (its X11 id).
    virtual uintptr_t editorParent() = 0;
    // After the editor opened: the window takes the size of the plug-in's
    // view (the fallback size when the plug-in made none the window can
    // see): frame (w, h + 70), editor panel (w, h).
    virtual void fitToView(int fallbackWidth, int fallbackHeight) = 0;
    // The plug-in asked for a view size (bounded by the caller): client area
    // w x (h + 57), editor panel w x h.
    virtual void sizeToRequest(int width, int height) = 0;
    // Placement from the module's remembered rectangle: where it is usable,
    // else centred over the parent and not above y 50.
    virtual void place(const NodletRect& saved) = 0;
    // The editor panel's client size (for tests and the module's checks).
    virtual void editorSize(int& width, int& height) = 0;
};

// How the GUI library makes the windows; without factories (headless builds
// and tests) no window is made and the module shows nothing.
struct VSTWindowFactories {
    struct EditorFrame {
        std::string title;
        int x = -1;
        int y = -1;
        int width = 0;
        int height = 0;
        bool floatOnParent = false;
        bool resizable = false;
    };
    using Generic = std::function<VSTGUIBase*(NodletVST*, const NodletRect&, WindowHandle*)>;
    // The editor window's object is a VSTGUIBase and a VSTEditorWindow.
    using Editor = std::function<VSTGUIBase*(NodletVST*, WindowHandle*, const EditorFrame&)>;

    static void install(Generic generic, Editor editor);
    static Generic& generic();
    static Editor& editor();
};

} // namespace tarvik
