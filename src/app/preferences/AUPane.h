#pragma once
#include "app/preferences/PrefPane.h"
#include "app/preferences/PrefServices.h"

namespace tarvik {

class CheckBoxPrefField;

// The "AU" page: how Audio Unit plug-ins are sorted and the manual resize
// of hosted plug-in windows. This system hosts no Audio Units: the sorting
// is stored (and a registered Audio Unit factory, if any, rebuilt).
// GUI thread only.
class AUPane : public PrefPane {
public:
    AUPane(wxWindow* notebook, const PrefServices& services);

    bool apply() override;

    CheckBoxPrefField* companyField = nullptr;
    CheckBoxPrefField* resizeField = nullptr;

private:
    PrefServices services_;
};

} // namespace tarvik
