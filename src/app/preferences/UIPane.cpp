/*
 * Builds the user interface rows, stores the changed ones and applies several of them at once, and
 * installs skins from zip archives. apply writes a setting first and then tells the part of the
 * program that uses it, through the canvas or a function in services_, either of which may be
 * missing. Installing is separate from apply: the button leads through chooseArchives to
 * installSkins, which checks all archives, asks once for the destination and then copies. A newly
 * installed skin is added to the skin row but becomes active only when the user selects it and
 * applies the page.
 */
#include "app/preferences/UIPane.h"

#include "app/preferences/PrefField.h"
#include "app/preferences/SkinArchive.h"
#include "app/preferences/SkinInstallDialog.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/skin/Skin.h"
#include "widgets/windows/FloatingFrames.h"
#include "widgets/Translate.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include <map>

namespace tarvik {

namespace {

std::vector<std::string> pickArchives(wxWindow* parent)
{
    wxFileDialog dialog(parent, _("Select a file"), wxEmptyString, wxEmptyString, _("Zip files (*.zip)|*.zip"),
                        wxFD_OPEN | wxFD_MULTIPLE);
    std::vector<std::string> paths;
    if (dialog.ShowModal() != wxID_OK)
        return paths;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const wxString& path : chosen)
        paths.push_back(path.utf8_string());
    return paths;
}

} // namespace

UIPane::UIPane(wxWindow* notebook, const PrefServices& services)
    : PrefPane(notebook, tr("User Interface")), chooseArchives(&pickArchives), services_(services)
{
    showTipsField = addCheckBox(tr("Show tips"), "Application.showTips", 1);
    autoProcessField = addCheckBox(tr("Process at startup"), "Application.autoProcess", 1);
    keepAutosaveField = addCheckBox(tr("Keep Auto-save setting on restart"), "Application.keepAutosaveSetting", 0);
    floatingField = addCheckBox(tr("Floating frames"), "Application.floatOnparent", 0);
    localeField = addCheckBox(tr("Use regional options"), "Application.userLocale", 0);
    ccTypesField = addCheckBox(tr("Show CC types dialog on learn"), "MIDICCSources.advancedCCTypes", 0);
    wheelZoomField = addCheckBox(tr("Use Mouse wheel as patchbay zoom"), "UI.mouseWheelAsZoom", 1);
    preventSleepField = addCheckBox(tr("Prevent Idle/Sleep when audio is active"), "UI.preventIdleSleep", 0);
    clearMediapoolField =
        addCheckBox(tr("Clear Mediapool when loading file"), "Application.clearMediapoolOnFileLoading", 0);

    std::vector<std::string> skins;
    Skin::instance()->getSkinNames(skins);
    std::string skinName = "default";
    readConfigStringValue("Application.skinName", skinName);
    // The skin names serve as both values and labels here, unlike the cable row below, whose
    // values are step counts.
    skinField = new ChoicePrefField(this, tr("Skin: "), skins, skins, skinName);
    addField(skinField);

    // A stored step count other than 1 is shown as curves: 12 selects "30", and the stored 12
    // stays until the user changes this row.
    cableField = new ChoicePrefField(this, tr("Cable styles: "), {"1", "30"}, {tr("Lines"), tr("Curves")},
                                     readInt("GL.cableSteps", 30) == 1 ? "1" : "30");
    addField(cableField);

    installButton = new PButton(this, kInstallSkinsId, _("Install skins"));
    grid_->AddSpacer(0);
    grid_->Add(installButton, 0, wxALIGN_CENTER_VERTICAL);
    Bind(wxEVT_MENU, &UIPane::onInstallSkins, this, kInstallSkinsId);
}

bool UIPane::apply()
{
    bool changed = false;
    // These rows share one path; the ones that need the canvas or another service are handled
    // separately below.
    for (auto [field, key] : {std::pair{showTipsField, "Application.showTips"},
                              std::pair{autoProcessField, "Application.autoProcess"},
                              std::pair{floatingField, "Application.floatOnparent"},
                              std::pair{localeField, "Application.userLocale"},
                              std::pair{ccTypesField, "MIDICCSources.advancedCCTypes"},
                              std::pair{keepAutosaveField, "Application.keepAutosaveSetting"}}) {
        if (!writeCheck(field, key))
            continue;
        changed = true;
        // Runs after writeCheck, so the new value is already stored when the frames are told to
        // follow it.
        if (field == floatingField)
            FloatingFrames::followSetting();
        if (field == localeField && services_.showMessage)
            services_.showMessage(tr("The new regional settings will be activated the next time you run Nodlet"),
                                  UserMessenger::Information);
    }
    if (skinField->hasChanged()) {
        // Reads the label, which also fits skins added by installSkins, since those are appended
        // to the control as labels only.
        const std::string name = skinField->selectedLabel();
        writeConfigStringValue("Application.skinName", name);
        // The skin is loaded before the canvas applies it; the other order would leave the canvas
        // with the previous one.
        Skin::instance()->load(name);
        if (services_.canvas)
            services_.canvas->applySkin();
        changed = true;
    }
    if (cableField->hasChanged()) {
        // Compares with the same translated text the constructor used as the label, so the two
        // must stay in step: "Lines" stores 1, and the other label stores 30.
        const int steps = cableField->selectedLabel() == tr("Lines") ? 1 : 30;
        writeConfigIntValue("GL.cableSteps", steps);
        // The step count is set for cables in general, not for one canvas, so it is updated even
        // when no canvas is open.
        Cable::setSteps(steps);
        if (services_.canvas)
            services_.canvas->requestRedraw();
        changed = true;
    }
    if (writeCheck(wheelZoomField, "UI.mouseWheelAsZoom")) {
        if (services_.canvas)
            services_.canvas->setWheelAsZoom(wheelZoomField->isChecked());
        changed = true;
    }
    if (writeCheck(preventSleepField, "UI.preventIdleSleep")) {
        if (services_.setPreventIdleSleep)
            services_.setPreventIdleSleep(preventSleepField->isChecked());
        changed = true;
    }
    // The write comes before || so that it happens even when changed is already true.
    return writeCheck(clearMediapoolField, "Application.clearMediapoolOnFileLoading") || changed;
}

void UIPane::onInstallSkins(wxCommandEvent&)
{
    if (!chooseArchives)
        return;
    const std::vector<std::string> archives = chooseArchives(this);
    if (!archives.empty())
        installSkins(archives);
}

void UIPane::installSkins(const std::vector<std::string>& archives)
{
    // Keyed by skin name: if two archives both hold a skin "Dark", the later path replaces the
    // earlier one and the skin is listed and installed once. The map also sorts the names shown in
    // the dialog.
    std::map<std::string, std::string> candidates;
    for (const std::string& path : archives) {
        std::string name;
        if (SkinArchive::check(path, name) != SkinArchive::Status::Ok) {
            if (services_.showMessage)
                services_.showMessage(path + tr(" is not a proper skin file"), UserMessenger::Error);
            // A bad archive is reported and skipped, and the rest of the selection goes on.
            continue;
        }
        candidates[name] = path;
    }
    if (candidates.empty())
        return;

    std::vector<std::string> names;
    for (const auto& [name, path] : candidates)
        names.push_back(name);
    SkinInstallDialog confirm(this, names, SkinArchive::domainChoices(services_.appFolders));
    if (confirm.ShowModal() != wxID_OK)
        return;
    const int domain = confirm.selectedDomain();
    // The dialog returns a domain index, not a row number, so it can index appFolders directly.
    const std::string base = services_.appFolders[domain];

    int installed = 0;
    for (const auto& [name, path] : candidates) {
        const std::string target = base + "/Skins/" + name;
        // Domain 0 is offered even when its folder is unknown, so base may be empty; testing it
        // first keeps install from being called with a path that starts at "/Skins/". A failure
        // affects this skin alone.
        if (base.empty() || SkinArchive::install(path, target) < 0) {
            Log::error("could not make the skin folder %s", target.c_str());
            if (services_.showMessage)
                services_.showMessage(name + tr(" could not be installed"), UserMessenger::Error);
            continue;
        }
        Log::info("installed new skin: %s", name.c_str());
        ++installed;
        // The search is case-sensitive, so "dark" and "Dark" are separate rows, while installing
        // the same name again adds no second one.
        if (skinField->choice()->FindString(wxString::FromUTF8(name), true) == wxNOT_FOUND)
            skinField->choice()->Append(wxString::FromUTF8(name));
    }
    if (installed == 0)
        return;
    // Done once after all copies, so the skin list takes in the new folders together; if nothing
    // was installed, it is skipped.
    Skin::instance()->rescan();
    if (services_.showMessage)
        services_.showMessage(tr("Skin files have been installed."), UserMessenger::Information);
}

} // namespace tarvik
