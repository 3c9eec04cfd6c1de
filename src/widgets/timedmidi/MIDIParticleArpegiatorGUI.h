#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <map>
#include <set>
#include <utility>

namespace tarvik {

class MIDIParticleArpegiator;
class MIDIParticleArpegiatorGLCanvas;

// The particle arpeggiator's panel: left, a label and a control per
// parameter (sliders 0..255 for the numbers, check boxes for the switches),
// ids from the module window in parameter order; right, the particle view,
// which keeps its aspect ratio as the panel grows. Each window tick runs
// one simulation tick of the view. GUI thread only.
class MIDIParticleArpegiatorGUI : public ContainedPanel, public ControlListener {
public:
    MIDIParticleArpegiatorGUI(MIDIParticleArpegiator& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    Parameter* getControlParameter(int controlId) override;

    MIDIParticleArpegiatorGLCanvas* view() const { return view_; }
    // The control of a parameter, or null.
    wxWindow* controlOf(int parameterId) const;

private:
    void onControl(wxCommandEvent& event);

    MIDIParticleArpegiator& module_;
    GUIContainer* window_;
    MIDIParticleArpegiatorGLCanvas* view_ = nullptr;
    // control id -> (parameter id, GUI kind), and back.
    std::map<int, std::pair<int, int>> byControl_;
    std::map<int, std::pair<int, int>> byParameter_;
};

} // namespace tarvik
