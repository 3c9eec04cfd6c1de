#pragma once
#include "editor/commands/adapters/EditPolyphonyCommand.h"
#include "widgets/dialogs/ModalDialog.h"

class CheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;

namespace tarvik {

class Nodlet;
class PButton;

// "Polyphonic Adapter": voices (1-128), note protection, stealing priority
// and retrigger (for one voice only) of a polyphonic adapter, or the
// defaults for a group about to become one. Ends with 5100 (OK, for a valid
// voice count), 5101 (Cancel) or 1000 ("UnPolyphonize", adapters only);
// the caller reads settings() afterwards.
//
// GUI thread only.
class PolyphonyConfigDialog : public ModalDialog {
public:
    // module: an adapter shows its settings, anything else the defaults.
    PolyphonyConfigDialog(wxWindow* parent, Nodlet* module);
    // The settings shown; adapter enables "UnPolyphonize".
    PolyphonyConfigDialog(wxWindow* parent, const EditPolyphonyCommand::Settings& current, bool adapter);

    EditPolyphonyCommand::Settings settings() const;
    // The defaults for a group: 12 voices, no protection, arbitrary
    // stealing, no retrigger.
    static EditPolyphonyCommand::Settings groupDefaults() { return {12, 0, 0, false}; }

    wxSpinCtrl* voicesCtrl = nullptr;
    wxChoice* protectionChoice = nullptr;
    wxChoice* stealingChoice = nullptr;
    ::CheckBox* retriggerBox = nullptr;
    PButton* unpolyphonizeButton = nullptr;

private:
    void build(const EditPolyphonyCommand::Settings& current, bool adapter);
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onUnpolyphonize(wxCommandEvent& event);
    void onVoices(wxSpinEvent& event);
};

} // namespace tarvik
