#pragma once
#include "model/parameters/ParameterLink.h"
#include "widgets/dialogs/ModalDialog.h"

#include <string>
#include <vector>

class wxListCtrl;
class wxListEvent;

namespace tarvik {

// "Parameter links": the links one parameter takes part in, one row each
// ("Osc 1.Frequency->LFO 2.Rate"); "Remove" unlinks the selected row's pair
// in the pool at once (OK and Cancel only close). Rows keep the index of
// their pair, so removing rows never shifts which pair a row means.
// GUI thread only.
class ParameterLinksManagementDialog : public ModalDialog {
public:
    static constexpr int kListId = 6666;
    static constexpr int kRemoveId = 6667;

    ParameterLinksManagementDialog(wxWindow* parent, const std::vector<ParameterLink>& links);

    static std::string rowText(const ParameterLink& link);

    void onItemSelected(wxListEvent& event);
    void onItemDeselected(wxListEvent& event);
    void onRemove(wxCommandEvent& event);

    std::vector<ParameterLink> links;
    wxListCtrl* linksList = nullptr;
};

} // namespace tarvik
