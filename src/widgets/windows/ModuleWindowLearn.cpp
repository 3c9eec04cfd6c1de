/*
 * Links a module parameter to a MIDI controller in two steps. A learn first needs a source, picked
 * by startLearning or handed straight to learnFrom, and then a target, which arrives through
 * setLearnTarget when a parameter changes. pollLearnSource joins the two once the source reports a
 * parameter of its own. learning_, learnSource_ and learnTarget_ carry the state between these
 * calls, and stopLearning or sourceDestroyed ends it.
 */
#include "widgets/windows/ModuleWindow.h"

#include "model/context/UserMessenger.h"
#include "model/midi/MIDICCSource.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/preferences/Settings.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/windows/CCTypeChoiceDialog.h"
#include "widgets/windows/SingleCCChoiceDialog.h"
#include "widgets/windows/SingleCCSourceChoiceDialog.h"

#include <wx/intl.h>

#include <string>
#include <vector>

namespace tarvik {

namespace {

// Holds names rather than a source pointer, because a dialog may stay open between listing the
// sources and using one.
struct Candidate {
    std::string uid;
    std::string name;
};

// Every MIDI source of a patch that offers its parameters, in UID order.
std::vector<Candidate> learnCandidates()
{
    std::vector<std::string> uids;
    getAllNodletUIDs(uids);
    std::vector<Candidate> out;
    for (const std::string& uid : uids) {
        // The cast gives null both for a UID that finds nothing and for a module that is no MIDI
        // source, so one test drops both.
        auto* source = dynamic_cast<MIDIParamsSource*>(findNodletByUID(uid));
        if (source && source->offersParameters() && source->getParentGroup())
            out.push_back({uid, source->getName()});
    }
    return out;
}

} // namespace

void ModuleWindow::startLearning()
{
    learning_ = true;
    const std::vector<Candidate> candidates = learnCandidates();
    // Undoes the start on each early exit: the button is released only if it is down, since
    // toggling a released one would press it.
    auto refuse = [this] {
        if (learnButton_ && learnButton_->isToggled())
            learnButton_->toggle();
        learning_ = false;
    };
    if (candidates.empty()) {
        const std::string text = _("You need at least a MIDI input in the patchbay").utf8_string() + "\n" +
                                 _(" to control a parameter from a MIDI controller").utf8_string();
        UserMessenger::message(text, UserMessenger::Error);
        refuse();
        return;
    }
    int32_t advanced = 0;
    readConfigIntValue("MIDICCSources.advancedCCTypes", advanced);
    size_t chosen = 0;
    int ccType = 0;
    if (candidates.size() == 1) {
        if (advanced == 1) {
            CCTypeChoiceDialog dialog(this, candidates[0].name);
            if (dialog.ShowModal() == wxID_OK)
                ccType = dialog.ccType;
        }
    } else {
        std::vector<wxString> names;
        for (const Candidate& c : candidates)
            names.push_back(wxString::FromUTF8(c.name));
        int selection = -1;
        if (advanced == 1) {
            SingleCCSourceChoiceDialog dialog(this, names);
            if (dialog.ShowModal() == wxID_OK) {
                selection = dialog.selection;
                ccType = dialog.ccType;
            }
        } else {
            SingleCCChoiceDialog dialog(this, names);
            if (dialog.ShowModal() == wxID_OK)
                selection = dialog.selection;
        }
        // A cancelled dialog leaves selection at -1, which ends the learn here; with two
        // candidates only 0 and 1 pass.
        if (selection < 0 || selection >= static_cast<int>(candidates.size())) {
            refuse();
            return;
        }
        chosen = static_cast<size_t>(selection);
    }
    // Looked up again by UID, since the source may have gone while a modal dialog was running its
    // event loop.
    auto* source = dynamic_cast<MIDIParamsSource*>(findNodletByUID(candidates[chosen].uid));
    if (!source) {
        refuse();
        return;
    }
    learnFrom(source, ccType);
}

void ModuleWindow::learnFrom(MIDIParamsSource* source, int ccType)
{
    learning_ = true;
    if (learnButton_ && !learnButton_->isToggled())
        learnButton_->toggle();
    learnCCType_ = ccType;
    learnSource_ = source;
    // Registering here is what brings sourceDestroyed, which clears learnSource_ before the
    // pointer goes stale.
    learnSource_->addLifeListener(this);
    if (panel_)
        panel_->setParameterUpdateCallback(this);
}

void ModuleWindow::stopLearning()
{
    if (panel_)
        panel_->setParameterUpdateCallback(nullptr);
    if (learnSource_)
        learnSource_->removeLifeListener(this);
    // Must run while learnSource_ is still set, because clearing the target is what cancels a
    // pending learn on the source.
    setLearnTarget(nullptr);
    learning_ = false;
    learnSource_ = nullptr;
    setStatusText(std::string());
}

void ModuleWindow::sourceDestroyed()
{
    if (!learning_)
        return;
    if (panel_)
        panel_->setParameterUpdateCallback(nullptr);
    // The source is going: it is neither asked to cancel nor to drop the
    // listener, and the target must not outlive the learn it belonged to.
    learnSource_ = nullptr;
    learnTarget_ = nullptr;
    if (learnButton_ && learnButton_->isToggled())
        learnButton_->toggle();
    learning_ = false;
    setStatusText(std::string());
}

void ModuleWindow::setLearnTarget(Parameter* parameter)
{
    // Repeated changes of one parameter, such as a dragged knob, stop here and do not restart the
    // learn.
    if (parameter == learnTarget_)
        return;
    learnTarget_ = parameter;
    if (!parameter) {
        if (learnSource_)
            learnSource_->cancelLearn();
        return;
    }
    setStatusText(parameter->getName());
    // Only a MIDICCSource takes a controller type; for another source, or none, the cast is null
    // and the type is ignored.
    if (auto* cc = dynamic_cast<MIDICCSource*>(learnSource_))
        cc->setLearnCCType(learnCCType_);
    pollLearnSource();
}

void ModuleWindow::pollLearnSource()
{
    if (!learning_ || !learnTarget_ || !learnSource_)
        return;
    Parameter* learned = nullptr;
    if (!learnSource_->pollLearnedParameter(learned) || !learned)
        return;
    // When the link is refused the target stays, so a later poll can try again.
    if (!ParameterPool::instance()->link(learned, learnTarget_, nullptr, false))
        return;
    learnSource_->cancelLearn();
    // The text is built first because setLearnTarget(nullptr) clears learnTarget_. learning_ stays
    // true, so the next parameter touched becomes a new target.
    const std::string text = learnTarget_->getName() + ": " + learned->getName();
    setLearnTarget(nullptr);
    setStatusText(text);
}

} // namespace tarvik
