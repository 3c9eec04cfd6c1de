#pragma once
#include "app/preferences/PrefPane.h"
#include "app/preferences/PrefServices.h"

namespace tarvik {

class CheckBoxPrefField;
class ChoicePrefField;

// The "ReWire" page: the mixer side and the device bundle's settings, read
// at the next start or the next time a ReWire mixer opens the device. As a
// ReWire slave the page only says so and writes nothing.
// GUI thread only.
class RewirePane : public PrefPane {
public:
    RewirePane(wxWindow* notebook, const PrefServices& services);

    bool apply() override;

    CheckBoxPrefField* mixerField = nullptr;
    CheckBoxPrefField* stereoField = nullptr;
    ChoicePrefField* midiPortsField = nullptr;
    ChoicePrefField* channelsField = nullptr;
    CheckBoxPrefField* adapterField = nullptr;

private:
    bool slaveMode_;
};

} // namespace tarvik
