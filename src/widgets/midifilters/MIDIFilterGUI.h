#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/midifilters/MIDITableEdits.h"

#include <string>
#include <vector>

class CheckBox;

namespace tarvik {

class PButton;
class GUIContainer;
class Nodlet;
class ScrollArea;

// The panel of modules whose parameters are a run of on/off switches, one
// per MIDI value (channel, note, controller, program ...): parameters
// 0 .. items-1 are the main items, items .. items+extras-1 further switches
// shown below them. One row per parameter: its name and a check box. The
// module window's tool bar gets "Select all", "Unselect all", "Inverse
// selection" and "Set Range" (SelectRangeDialog), which act on the main
// items only and set, show and announce only the switches that change.
//
// Control ids: the four buttons, then one per check box, taken from the
// module window (window null: from the panel's own counter); the check box
// of parameter p has id firstItemId() + p. Every edit goes straight into
// the module's parameters and is announced to the module, its links and
// OSC; changes made elsewhere come back through parametersChanged on the
// window's tick. GUI thread only.
class MIDIFilterGUI : public ContainedPanel, public ControlListener {
public:
    enum Button { SelectAll, UnselectAll, InverseSelection, SetRange, ButtonCount };

    MIDIFilterGUI(Nodlet& module, wxWindow* parent, GUIContainer* window, int items, int extras);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    int buttonId(Button button) const { return firstId_ + button; }
    int firstItemId() const { return firstId_ + ButtonCount; }
    // The check box of parameter p (0 .. items+extras-1), or null.
    CheckBox* checkBox(int p) const;
    PButton* button(Button which) const { return buttons_[which]; }
    ScrollArea* scrollArea() const { return scroll_; }
    const std::vector<std::string>& labels() const { return labels_; }

    // What "Set Range" does once the dialog gave its two picks (label
    // indexes, -1 for none): false when the picks are refused.
    bool applyRange(int from, int to);

private:
    void onButton(wxCommandEvent& event);
    void onCheckBox(wxCommandEvent& event);
    void runRangeDialog();
    std::vector<bool> mainSwitches() const;
    void flipAll(const std::vector<int>& rows);

    Nodlet& module_;
    GUIContainer* window_;
    int items_;
    int extras_;
    int firstId_;
    std::vector<std::string> labels_;
    std::vector<CheckBox*> boxes_;
    PButton* buttons_[ButtonCount] = {};
    ScrollArea* scroll_ = nullptr;
};

} // namespace tarvik
