/*
 * Lets the user pick the MIDI source that a learn session listens to, and with the advanced
 * setting also a controller type. It gathers the usable sources, picks a dialog by their number
 * and that setting, and returns the chosen source, or null when there is none or the user cancels
 * a choice between several.
 */
#include "widgets/plugins/common/LearnSourceChooser.h"

#include "model/context/UserMessenger.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/Nodlet.h"
#include "platform/preferences/Settings.h"
#include "widgets/windows/CCTypeChoiceDialog.h"
#include "widgets/windows/SingleCCChoiceDialog.h"
#include "widgets/windows/SingleCCSourceChoiceDialog.h"

#include <wx/intl.h>

#include <string>
#include <vector>

namespace tarvik {

MIDIParamsSource* chooseLearnSource(wxWindow* parent, int& ccType)
{
    ccType = 0;
    std::vector<std::string> uids;
    std::vector<wxString> names;
    std::vector<std::string> all;
    getAllNodletUIDs(all);
    for (const std::string& uid : all) {
        auto* source = dynamic_cast<MIDIParamsSource*>(findNodletByUID(uid));
        // uids and names grow together, so a dialog's selection indexes both.
        if (source && source->offersParameters() && source->getParentGroup()) {
            uids.push_back(uid);
            names.push_back(wxString::FromUTF8(source->getName()));
        }
    }
    if (uids.empty()) {
        const std::string text = _("You need at least a MIDI input in the patchbay").utf8_string() + "\n " +
                                 _("to control a parameter from a MIDI controller").utf8_string();
        UserMessenger::message(text, UserMessenger::Error);
        return nullptr;
    }
    int32_t advanced = 0;
    readConfigIntValue("MIDICCSources.advancedCCTypes", advanced);
    int selection = 0;
    if (uids.size() == 1) {
        if (advanced == 1) {
            CCTypeChoiceDialog dialog(parent, names[0].utf8_string());
            // Cancelling here only leaves ccType at 0; the single source is still returned, unlike
            // in the dialogs below.
            if (dialog.ShowModal() == wxID_OK)
                ccType = dialog.ccType;
        }
    } else if (advanced == 1) {
        SingleCCSourceChoiceDialog dialog(parent, names);
        if (dialog.ShowModal() != wxID_OK)
            return nullptr;
        selection = dialog.selection;
        ccType = dialog.ccType;
    } else {
        SingleCCChoiceDialog dialog(parent, names);
        if (dialog.ShowModal() != wxID_OK)
            return nullptr;
        selection = dialog.selection;
    }
    if (selection < 0 || selection >= static_cast<int>(uids.size()))
        return nullptr;
    // Looked up again by id, so no module pointer is held while a modal dialog runs its event
    // loop.
    return dynamic_cast<MIDIParamsSource*>(findNodletByUID(uids[static_cast<size_t>(selection)]));
}

} // namespace tarvik
