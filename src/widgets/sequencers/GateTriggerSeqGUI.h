#pragma once
#include "widgets/ContainedPanel.h"

#include <wx/panel.h>

class Choice;

namespace tarvik {

class GateTriggerSequencer;
class GateTriggerSeqGUI;

// One 19 x 19 cell per step, from x = 5 in steps of 19: a cross on the
// steps that are on, the playing step outlined in green. A left click
// toggles the step under the pointer (the height is not looked at).
// GUI thread only.
class GateTriggerSeqCanvas : public wxPanel {
public:
    static constexpr int kCell = 19;
    static constexpr int kLeft = 5;

    GateTriggerSeqCanvas(GateTriggerSequencer& module, GateTriggerSeqGUI& panel);
    ~GateTriggerSeqCanvas() override;

    void setCurrentStep(int step) { currentStep_ = step; }
    int currentStep() const { return currentStep_; }
    // The step under x, or -1 past the last one.
    int stepAt(int x) const;
    // Paint events handled so far.
    int paints() const { return paints_; }

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);

    GateTriggerSequencer& module_;
    GateTriggerSeqGUI& panel_;
    int steps_;
    int currentStep_ = 0;
    int paints_ = 0;
};

// The sequencer's panel: the step canvas above two choices for "Start
// Point" and "End Point" (independent: a start after the end is allowed).
// On each window tick it reads the module's current step and repaints the
// canvas only when the step has moved. window (the module window, or null)
// gives the control ids. GUI thread only.
class GateTriggerSeqGUI : public ContainedPanel {
public:
    GateTriggerSeqGUI(GateTriggerSequencer& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;

    GateTriggerSeqCanvas* canvas() const { return canvas_; }
    Choice* startChoice() const { return start_; }
    Choice* endChoice() const { return end_; }

private:
    void onChoice(wxCommandEvent& event);
    Choice* makeChoice(int id, int parameter);

    GateTriggerSequencer& module_;
    GateTriggerSeqCanvas* canvas_ = nullptr;
    int startId_ = 0;
    int endId_ = 0;
    int steps_;
    int lastShownStep_ = 0;
    Choice* start_ = nullptr;
    Choice* end_ = nullptr;
};

} // namespace tarvik
