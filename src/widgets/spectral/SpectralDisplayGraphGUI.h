#pragma once
#include "widgets/ContainedPanel.h"

#include <set>
#include <vector>

class wxMenu;

namespace tarvik {

class DisplayGraphCanvas;
class PButton;
class PPullUpButton;
class SpectralGraphAnalyzer;

// The peak-hold analyzer's window panel: one curve per channel, redrawn
// from the module on every window tick past 75 ms (every second 1/15 s
// tick), after which the module's peaks restart, so each redraw shows the
// peaks of the last interval. "Chan %d colour" menus (White, Black, Grey,
// Red; ids 256 + 16 c + k) pick each channel's colour; a one-channel
// analyzer can be held with "Freeze", and its held spectrum dragged onto a
// graph or equalizer window. GUI thread only.
class SpectralDisplayGraphGUI : public ContainedPanel {
public:
    SpectralDisplayGraphGUI(SpectralGraphAnalyzer& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;

    DisplayGraphCanvas* canvas() const { return canvas_; }
    PButton* holdButton() const { return hold_; }
    const std::vector<PPullUpButton*>& colourButtons() const { return colourButtons_; }
    bool isHeld() const { return held_; }
    bool isTogglePending() const { return togglePending_; }
    int redraws() const { return redraws_; }
    void onColourChosen(wxCommandEvent& event);
    void onHold(wxCommandEvent& event);

private:
    void redraw();

    SpectralGraphAnalyzer& module_;
    DisplayGraphCanvas* canvas_ = nullptr;
    PButton* hold_ = nullptr;
    std::vector<PPullUpButton*> colourButtons_;
    int holdId_ = 0;
    double elapsed_ = 0.0;
    bool held_ = false;
    bool togglePending_ = false;
    int redraws_ = 0;
};

} // namespace tarvik
