#pragma once
#include "app/preferences/PrefPane.h"
#include "app/preferences/PrefServices.h"

namespace tarvik {

class CheckBoxPrefField;

// The "VST" page: how VST 2 plug-ins are sorted in the palette (applied at
// once: the VST entries are rebuilt) and whether hosted plug-in windows may
// be resized by hand. GUI thread only.
class VSTPane : public PrefPane {
public:
    VSTPane(wxWindow* notebook, const PrefServices& services);

    bool apply() override;

    CheckBoxPrefField* companyField = nullptr;
    CheckBoxPrefField* internalNamesField = nullptr;
    CheckBoxPrefField* resizeField = nullptr;

private:
    PrefServices services_;
};

// Writes "UI.hostedPluginWindowManualResize" from the field when it changed
// and sets the application's switch; true when it wrote. Shared by the
// plug-in pages, which each hold a copy of the setting.
bool applyManualResize(CheckBoxPrefField* field, const PrefServices& services);

} // namespace tarvik
