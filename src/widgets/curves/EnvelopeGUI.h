#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/curves/CurveViewFrame.h"

#include <wx/weakref.h>

class CheckBox;

namespace tarvik {

class Envelope;
class GUIContainer;

// The graphical envelopes' panel: "Edit Envelope" opens (and raises) the
// curve window, "Slide Mode" sets the store's slide flag, and a check box
// shows the variant's bool parameter. The curve window is built on the first
// click and kept until the panel goes; closing it only hides it.
// GUI thread only.
class EnvelopeGUI : public ContainedPanel {
public:
    EnvelopeGUI(Envelope& module, wxWindow* parent, GUIContainer* window = nullptr);
    ~EnvelopeGUI() override;

    void parametersChanged(const std::set<int>& ids) override;
    void nameChanged(const std::string& name) override;
    // Ticks the curve window and reloads it after a preset recall.
    void guiIdle(double elapsedMs) override;

    void openCurveWindow();
    CurveViewFrame* curveWindow() { return frame; }
    CheckBox* slideBox() { return slide; }
    CheckBox* parameterBox() { return shown; }
    int buttonId() const { return idBase + 1; }

private:
    void onCommand(wxCommandEvent& event);

    Envelope& module;
    GUIContainer* window;
    int idBase;
    int shownParameter;
    // Cleared by the toolkit should the frame go first (with its parent).
    wxWeakRef<CurveViewFrame> frame;
    CheckBox* slide = nullptr;
    CheckBox* shown = nullptr;
};

} // namespace tarvik
