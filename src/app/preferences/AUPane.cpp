/*
 * Builds two check box rows and, on apply, writes the changed ones and rebuilds the Audio Unit
 * factory if the sorting row was among them.
 */
#include "app/preferences/AUPane.h"

#include "app/preferences/PrefField.h"
#include "app/preferences/VSTPane.h"

#include <wx/intl.h>

namespace tarvik {

AUPane::AUPane(wxWindow* notebook, const PrefServices& services) : PrefPane(notebook, "AU"), services_(services)
{
    companyField = addCheckBox(_("AU by company names").utf8_string(), "AU.sortCompanyNames", 1,
                               "On: AUs are sorted by company name\n Off: AUs are only sorted by their name");
    resizeField = addCheckBox(_("Allow manual resize of hosted plug-ins windows").utf8_string(),
                              "UI.hostedPluginWindowManualResize", 0);
}

bool AUPane::apply()
{
    const bool sorting = companyField->hasChanged();
    bool changed = writeCheck(companyField, "AU.sortCompanyNames");
    // The call stands left of || so that it runs even when the sorting row has already changed.
    changed = applyManualResize(resizeField, services_) || changed;
    // Comes after the write, so a rebuild that reads the setting finds the new value.
    if (sorting && services_.rebuildFactory)
        services_.rebuildFactory(Factory::Role::AU);
    return changed;
}

} // namespace tarvik
