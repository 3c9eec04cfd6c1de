#pragma once
#include "app/preferences/PrefPane.h"
#include "app/preferences/PrefServices.h"

namespace tarvik {

class CheckBoxPrefField;
class ChoicePrefField;

// The "DSP" page: sample rate, block size, FFT size and overlap, FFT
// precision, faster DSP changes and following the device's rate. Apply
// stores what changed and resets the open patch's DSP once when a setting
// of the running patch changed. As a ReWire slave the host dictates rate
// and block size: those rows and the device-rate row are absent.
// GUI thread only.
class DSPPane : public PrefPane {
public:
    DSPPane(wxWindow* notebook, const PrefServices& services);

    bool apply() override;

    ChoicePrefField* sampleRateField = nullptr;
    ChoicePrefField* blockSizeField = nullptr;
    ChoicePrefField* fftSizeField = nullptr;
    ChoicePrefField* fftOverlapField = nullptr;
    CheckBoxPrefField* precisionField = nullptr;
    CheckBoxPrefField* fasterChangesField = nullptr;
    CheckBoxPrefField* deviceRateField = nullptr;

private:
    PrefServices services_;
    bool storedRateListed_ = false;
};

} // namespace tarvik
