#pragma once
#include "widgets/plugins/vst2/VSTWindowFrame.h"

class wxKeyEvent;

namespace tarvik {

class PluginEditorPanel;

// The window of a VST 2.x plug-in with an editor of its own: the two rows
// (ids 10005 and 10006) above the editor panel (id 206, at (0, 50), lower
// when the rows' controls need more height), in which
// the plug-in opens its editor as an X11 child window. The client area fits
// the plug-in's view and follows its size requests (bounded by the module;
// EditorFrameLayout), the frame forwards
// the keys that reach it to the plug-in, and refreshes only the built-in
// parameters; the plug-in draws its own. MIDI learn also takes the
// parameter the user moves in the plug-in's editor. No status line.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VSTGui2 : public VSTWindowFrame, public VSTEditorWindow {
public:
    enum EditorId { PluginBarId = 10005, ModuleBarId = 10006, EditorPanelId = 206 };

    VSTGui2(NodletVST* module, wxWindow* parent, const VSTWindowFactories::EditorFrame& frame);
    ~VSTGui2() override;

    // Accepted as every window's; refused but with a size, the frame only
    // takes the size where it is.
    bool setGeometry(const NodletRect& rect) override;
    // Only built-in (negative) ids: the plug-in shows its own parameters.
    void parameterChanged(int id) override;
    void OnIdle(double elapsedMs) override;

    // VSTEditorWindow
    uintptr_t editorParent() override;
    void fitToView(int fallbackWidth, int fallbackHeight) override;
    void sizeToRequest(int width, int height) override;
    void place(const NodletRect& saved) override;
    void editorSize(int& width, int& height) override;

    PluginEditorPanel* getEditorPanel() const { return editorPanel_; }
    // A key event of the frame or the panel, as the plug-in gets it.
    void onKey(wxKeyEvent& event);

protected:
    void learnTargets(bool learning) override;
    // The rows refitted keep the editor below them and the frame around it.
    void refitRows() override;

private:
    // The panel to the view's size and the client area exactly around it
    // (EditorFrameLayout).
    void sizeView(int width, int height);

    PluginEditorPanel* editorPanel_ = nullptr;
};

} // namespace tarvik
