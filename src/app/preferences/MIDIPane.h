#pragma once
#include "app/preferences/PrefPane.h"
#include "app/preferences/PrefServices.h"

namespace tarvik {

class CheckBoxPrefField;
class ChoicePrefField;

// The "MIDI" page: virtual ports (next start), jitter reduction (told to the
// open patch's modules at once through instance event 16), display names,
// device substitution and the rounding of imported MIDI files.
// GUI thread only.
class MIDIPane : public PrefPane {
public:
    MIDIPane(wxWindow* notebook, const PrefServices& services);

    bool apply() override;

    ChoicePrefField* virtualPortsField = nullptr;
    CheckBoxPrefField* jitterField = nullptr;
    CheckBoxPrefField* displayNameField = nullptr;
    CheckBoxPrefField* neverSubstituteField = nullptr;
    CheckBoxPrefField* roundFilesField = nullptr;

private:
    PrefServices services_;
};

} // namespace tarvik
