#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <vector>

class CachedChoice;
class CheckBox;

namespace tarvik {

class PButton;
class GUIContainer;
class Nodlet;
class ScrollArea;

// The panel of modules whose parameters 0 .. items-1 are a remap table:
// choices of one shared list (entry k of row p: p maps onto k). One row
// per entry: its name and a choice, sized once per list key (the
// parameter's "cachedChoiceName"); the switches items .. items+extras-1
// follow as check boxes. The module window's tool bar gets "Reset all",
// which maps every row onto itself and announces only the rows that moved.
//
// Control ids: "Reset all", then one per row, taken from the module window
// (window null: from the panel's own counter); the control of parameter p
// has id firstItemId() + p. Edits go straight into the module's parameters
// and are announced; rows changed elsewhere (presets, links, OSC, a linked
// octave) follow on the window's tick, and so do the switches.
// GUI thread only.
class MIDIRemapperGUI : public ContainedPanel, public ControlListener {
public:
    MIDIRemapperGUI(Nodlet& module, wxWindow* parent, GUIContainer* window, int items, int extras);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    int resetId() const { return firstId_; }
    int firstItemId() const { return firstId_ + 1; }
    // The choice of row p (0 .. items-1), or null.
    CachedChoice* choice(int p) const;
    // The check box of switch p (items .. items+extras-1), or null.
    CheckBox* checkBox(int p) const;
    PButton* resetButton() const { return reset_; }
    ScrollArea* scrollArea() const { return scroll_; }

    // What "Reset all" does.
    void resetAll();

private:
    void onChoice(wxCommandEvent& event);
    void onCheckBox(wxCommandEvent& event);

    Nodlet& module_;
    int items_;
    int extras_;
    int firstId_;
    std::vector<CachedChoice*> choices_;
    std::vector<CheckBox*> extraBoxes_;
    PButton* reset_ = nullptr;
    ScrollArea* scroll_ = nullptr;
};

} // namespace tarvik
