#pragma once
#include "app/preferences/PrefServices.h"
#include "widgets/dialogs/ModalDialog.h"

#include <functional>
#include <vector>

class wxNotebook;
class wxPanel;

namespace tarvik {

class NodletInstance;
class Patchbay;
class PrefPane;

// The preferences dialog: a notebook of seven pages and the buttons
// "Cancel" (5101) and "Apply" (5100). Nothing is written until Apply, which
// applies every page in tab order and, when any page wrote something, logs
// "Preferences.apply change detected" and flushes the settings once. The
// dialog keeps nothing between openings: each one reads the stored values.
// GUI thread only.
class PrefDialog : public ModalDialog {
public:
    static constexpr int kNotebookId = 10000;

    PrefDialog(wxWindow* parent, const PrefServices& services);

    // The main window's preferences command: builds the dialog over the
    // open patch, runs it and destroys it.
    static void run(wxWindow* parent, NodletInstance* instance, Patchbay* canvas);

    void addPane(PrefPane* pane);
    const std::vector<PrefPane*>& panes() const { return panes_; }
    PrefPane* pane(const std::string& name) const;
    wxNotebook* notebook() const { return notebook_; }

    // Applies every page; true when any page wrote a setting.
    bool applyPanes();

    // Makes the settings persistent; tests count the calls.
    std::function<void()> flush;

private:
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    PrefServices services_;
    wxPanel* panel_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    std::vector<PrefPane*> panes_;
};

} // namespace tarvik
