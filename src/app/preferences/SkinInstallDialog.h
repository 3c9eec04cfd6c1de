#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <string>
#include <vector>

class wxRadioBox;

namespace tarvik {

// "Skins Install": lists the skins about to be installed and asks where,
// offering only the domains whose folder is known ("Current user", "All
// users", "Network"). After OK, selectedDomain is the chosen domain's index
// in the application folders (0 user, 1 local, 2 network).
// GUI thread only.
class SkinInstallDialog : public ModalDialog {
public:
    // domains: the domain index of each choice (SkinArchive::domainChoices).
    SkinInstallDialog(wxWindow* parent, const std::vector<std::string>& names, const std::vector<int>& domains);

    int selectedDomain() const { return selected_; }
    wxRadioBox* radioBox() const { return radio_; }

private:
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxRadioBox* radio_ = nullptr;
    std::vector<int> domains_;
    int selected_ = 0;
};

} // namespace tarvik
