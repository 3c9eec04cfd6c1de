#pragma once
#include "document/media/MediaPoolUser.h"
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <set>
#include <string>

class Choice;

namespace tarvik {

class GraphCanvas;
class GraphDropTarget;
class PButton;
class SpectralCanvasModel;
class SpectralUsingGraph;

// What the three "All to min", "All to max" and "Inverse" buttons of the
// graph and equalizer windows do to every bin's parameter (announced); on a
// decibel scale "Inverse" mirrors x dB to -100 - x dB, on a linear one it
// mirrors the value within 0 .. getValueMaximum. canvas (or null) takes
// the new values at once.
enum class GraphToolAction { AllToMin, AllToMax, Inverse };
void applyGraphTool(SpectralUsingGraph& module, GraphToolAction action, bool decibel, SpectralCanvasModel* canvas);

// The window panel of a spectral graph source and of the bin delay: the
// curve on a GraphCanvas (pen, readout, spectrum drops), the three tool
// buttons on the module window's tool bar and, for a module with a "PVOC
// File" parameter (id 608192), the file choice and "Select file(s)"; the
// choice's parameter menu acts on that parameter.
// GUI thread only.
class SpectralGraphGUI : public ContainedPanel, public MediaPoolUser, public ControlListener {
public:
    static constexpr int kFileParameter = 608192;

    SpectralGraphGUI(SpectralUsingGraph& module, wxWindow* parent, GUIContainer* window = nullptr);
    ~SpectralGraphGUI() override;

    void parametersChanged(const std::set<int>& ids) override;
    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;
    // The "PVOC File" parameter for the file choice, null for any other id.
    Parameter* getControlParameter(int controlId) override;

    GraphCanvas* canvas() const { return canvas_; }
    GraphDropTarget* dropTarget() const { return dropTarget_; }
    Choice* fileChoice() const { return fileChoice_; }
    int toolId(GraphToolAction action) const { return firstId_ + static_cast<int>(action); }
    // As a click of a tool button with that id.
    void onToolButton(wxCommandEvent& event);

private:
    void onFileControl(wxCommandEvent& event);

    SpectralUsingGraph& module_;
    GUIContainer* container_;
    GraphCanvas* canvas_ = nullptr;
    GraphDropTarget* dropTarget_ = nullptr;
    Choice* fileChoice_ = nullptr;
    int firstId_ = 0;
    bool poolUser_ = false;
};

} // namespace tarvik
