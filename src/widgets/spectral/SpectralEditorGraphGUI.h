#pragma once
#include "widgets/ContainedPanel.h"

#include <set>

namespace tarvik {

class EditorGraphCanvas;
class GraphDropTarget;
class SpectralGraphEditor;

// The magnitude equalizer's window panel: the gain curve drawn with the pen
// (or replaced by a dropped spectrum), the input peaks the module collected
// since the last redraw and their product, the output; "All to min", "All
// to max" and "Inverse" on the module window's tool bar. Redraws on every
// window tick past 75 ms while shown, then restarts the module's peaks.
// GUI thread only.
class SpectralEditorGraphGUI : public ContainedPanel {
public:
    SpectralEditorGraphGUI(SpectralGraphEditor& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;

    EditorGraphCanvas* canvas() const { return canvas_; }
    GraphDropTarget* dropTarget() const { return dropTarget_; }
    int firstToolId() const { return firstId_; }
    void onToolButton(wxCommandEvent& event);

private:
    SpectralGraphEditor& module_;
    EditorGraphCanvas* canvas_ = nullptr;
    GraphDropTarget* dropTarget_ = nullptr;
    int firstId_ = 0;
    double elapsed_ = 0.0;
};

} // namespace tarvik
