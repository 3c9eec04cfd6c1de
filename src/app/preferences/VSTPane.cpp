/*
 * Builds the VST rows and stores their changes. The two sorting rows share one follow-up, a
 * rebuild of the VST factory's entries, while the resize row goes through applyManualResize, a
 * free function that other plug-in pages can call with their own field.
 */
#include "app/preferences/VSTPane.h"

#include "app/preferences/PrefField.h"
#include "platform/preferences/Settings.h"

#include <wx/intl.h>

namespace tarvik {

VSTPane::VSTPane(wxWindow* notebook, const PrefServices& services)
    : PrefPane(notebook, _("VST").utf8_string()), services_(services)
{
    companyField = addCheckBox(_("VST by company names").utf8_string(), "VST.sortCompanyNames", 1,
                               "On: VSTs are sorted by company name\n Off: VSTs are sorted by their folder on disk");
    internalNamesField = addCheckBox(_("VST by internal names").utf8_string(), "VST.sortInternalNames", 1,
                                     "On: VSTs are sorted by their internal name\n Off: VSTs are sorted by their "
                                     "filename");
    resizeField = addCheckBox(_("Allow manual resize of hosted plug-ins windows").utf8_string(),
                              "UI.hostedPluginWindowManualResize", 0);
}

bool VSTPane::apply()
{
    // Taken before the writes, so the answer does not depend on what writeCheck does to a field's
    // changed state.
    const bool sorting = companyField->hasChanged() || internalNamesField->hasChanged();
    bool changed = writeCheck(companyField, "VST.sortCompanyNames");
    changed = writeCheck(internalNamesField, "VST.sortInternalNames") || changed;
    changed = applyManualResize(resizeField, services_) || changed;
    // The rebuild follows both writes so that it can use the new sorting, and it runs once even if
    // both rows changed.
    if (sorting && services_.rebuildFactory)
        services_.rebuildFactory(Factory::Role::VST);
    return changed;
}

bool applyManualResize(CheckBoxPrefField* field, const PrefServices& services)
{
    if (!field->hasChanged())
        return false;
    // Stores 1 or 0 first; the running program's switch is then set only if that service is
    // present.
    writeConfigIntValue("UI.hostedPluginWindowManualResize", field->isChecked() ? 1 : 0);
    if (services.setManualPluginResize)
        services.setManualPluginResize(field->isChecked());
    return true;
}

} // namespace tarvik
