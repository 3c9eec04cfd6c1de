#pragma once
#include "app/preferences/PrefPane.h"
#include "app/preferences/PrefServices.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvik {

class CheckBoxPrefField;
class ChoicePrefField;
class PButton;

// The "User Interface" page: start-up and window behaviour, the skin, the
// cable style, the wheel and sleep options, and the "Install skins" button.
// Skin, cable style, wheel zoom and prevent-sleep take effect on the canvas
// and the program at once when applied. GUI thread only.
class UIPane : public PrefPane {
public:
    static constexpr int kInstallSkinsId = 20000;

    UIPane(wxWindow* notebook, const PrefServices& services);

    bool apply() override;

    // The "Install skins" button: picks zip files and installs their skins.
    void onInstallSkins(wxCommandEvent& event);
    // The installation after the file dialog: checks each archive, asks
    // where to install, installs and offers the new skins in the skin row.
    void installSkins(const std::vector<std::string>& archives);

    // The file dialog of onInstallSkins (paths; empty: cancelled). Tests
    // replace it.
    std::function<std::vector<std::string>(wxWindow* parent)> chooseArchives;

    CheckBoxPrefField* showTipsField = nullptr;
    CheckBoxPrefField* autoProcessField = nullptr;
    CheckBoxPrefField* keepAutosaveField = nullptr;
    CheckBoxPrefField* floatingField = nullptr;
    CheckBoxPrefField* localeField = nullptr;
    CheckBoxPrefField* ccTypesField = nullptr;
    CheckBoxPrefField* wheelZoomField = nullptr;
    CheckBoxPrefField* preventSleepField = nullptr;
    CheckBoxPrefField* clearMediapoolField = nullptr;
    ChoicePrefField* skinField = nullptr;
    ChoicePrefField* cableField = nullptr;
    PButton* installButton = nullptr;

private:
    PrefServices services_;
};

} // namespace tarvik
