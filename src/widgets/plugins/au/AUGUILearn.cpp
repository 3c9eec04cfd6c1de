// The unit window's MIDI learn and its list of sync sources.
#include "widgets/plugins/au/AUGUI.h"

#include "hosts/au/NodletAU.h"
#include "model/context/NodletContext.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/sync/SyncSourceManager.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/plugins/common/LearnSourceChooser.h"

namespace tarvik {

// syncList_ works out which entry is selected while it fills. The control goes away only when
// entry 0 is selected and the module lacks FlagSyncable, so a module that already has another
// source selected still shows it.
void AUGUI::fillSyncChoice()
{
    const int selected = syncList_.fill();
    syncChoice_->SetSelection(selected);
    if (selected == 0 && !module_->hasFlags(Nodlet::FlagSyncable)) {
        syncChoice_->Hide();
        syncLabel_->Hide();
    }
    NodletContext* context = module_->getContext();
    if (SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr) {
        manager->addSyncSourceListener(this);
        NameChangeBroadcaster::instance()->addListener(this);
        // Set only after both registrations; it stays false when the module has no context or the
        // context has no manager.
        listenersRegistered_ = true;
    }
}

void AUGUI::setLearnTargets(bool learning)
{
    if (!module_)
        return;
    // Touches can come from the module or from the generic view, so both get the same callback and
    // both lose it together.
    module_->setLearnCallback(learning ? this : nullptr);
    if (genericView_)
        genericView_->setParameterUpdateCallback(learning ? this : nullptr);
}

void AUGUI::startLearning()
{
    int ccType = 0;
    MIDIParamsSource* source = chooseLearnSource(this, ccType);
    if (!source) {
        // toggle() flips whatever state the button has, so the state is tested first; a cancelled
        // choice leaves the button up.
        if (learnButton_->isToggled())
            learnButton_->toggle();
        return;
    }
    learnFrom(source, ccType);
}

void AUGUI::learnFrom(MIDIParamsSource* source, int ccType)
{
    learn_.begin(source, ccType);
    // learn_ decides whether learning really began, and the button and the callbacks follow its
    // answer, not the request.
    if (learnButton_->isToggled() != learn_.isLearning())
        learnButton_->toggle();
    setLearnTargets(learn_.isLearning());
}

void AUGUI::stopLearning()
{
    // The callbacks go first, so no touch arrives while learn_ ends.
    setLearnTargets(false);
    learn_.end();
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void AUGUI::showStatus(const std::string& text)
{
    // The window has no status line: the learn button tells what it learns.
    statusText_ = text;
    if (learnButton_)
        learnButton_->SetToolTip(wxString::FromUTF8(text));
}

void AUGUI::parameterUpdated(Parameter* parameter)
{
    if (learn_.isLearning())
        learn_.touch(parameter);
}

void AUGUI::sourceDestroyed()
{
    if (!learn_.isLearning())
        return;
    setLearnTargets(false);
    learn_.sourceDestroyed();
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void AUGUI::sourceAdded(SyncSource* source)
{
    if (module_)
        syncList_.added(source);
}

void AUGUI::sourceRemoved(SyncSource* source)
{
    if (module_)
        syncList_.removed(source);
}

void AUGUI::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    // The cast gives null for a named object that is no sync source, and renamed() receives that
    // null.
    if (module_)
        syncList_.renamed(dynamic_cast<SyncSource*>(object), newName);
}

} // namespace tarvik
