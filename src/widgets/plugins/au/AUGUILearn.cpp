// The unit window's MIDI learn and its list of sync sources.
#include "widgets/plugins/au/AUGUI.h"

#include "hosts/au/NodletAU.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/plugins/common/LearnSourceChooser.h"

#include <wx/intl.h>

namespace tarvik {

std::string AUGUI::sourceUid(SyncSource* source)
{
    return source ? source->getSourceUID() : std::string();
}

void AUGUI::fillSyncChoice()
{
    syncChoice_->Append(_("None"), static_cast<void*>(nullptr));
    int selected = 0;
    const std::string current = sourceUid(module_->getSyncSource());
    NodletContext* context = module_->getContext();
    SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr;
    if (manager) {
        std::vector<SyncSource*> sources;
        manager->getSources(sources);
        NodletGroup* group = module_->getParentGroup();
        for (SyncSource* source : sources) {
            const std::string uid = source->getSourceUID();
            if (dynamic_cast<NodletGroup*>(source)) {
                if (!group || group->getUID() != uid)
                    continue;
                syncChoice_->Append(_("Same as group"), source);
            } else {
                if (uid == module_->getUID())
                    continue;
                syncChoice_->Append(wxString::FromUTF8(source->getName()), source);
            }
            if (!current.empty() && uid == current)
                selected = static_cast<int>(syncChoice_->GetCount()) - 1;
        }
    }
    syncChoice_->SetSelection(selected);
    if (selected == 0 && !module_->hasFlags(Nodlet::FlagSyncable)) {
        syncChoice_->Hide();
        syncLabel_->Hide();
    }
    if (manager) {
        manager->addSyncSourceListener(this);
        NameChangeBroadcaster::instance()->addListener(this);
        listenersRegistered_ = true;
    }
}

void AUGUI::setLearnTargets(bool learning)
{
    if (!module_)
        return;
    module_->setLearnCallback(learning ? this : nullptr);
    if (genericView_)
        genericView_->setParameterUpdateCallback(learning ? this : nullptr);
}

void AUGUI::startLearning()
{
    int ccType = 0;
    MIDIParamsSource* source = chooseLearnSource(this, ccType);
    if (!source) {
        if (learnButton_->isToggled())
            learnButton_->toggle();
        return;
    }
    learnFrom(source, ccType);
}

void AUGUI::learnFrom(MIDIParamsSource* source, int ccType)
{
    learn_.begin(source, ccType);
    if (learnButton_->isToggled() != learn_.isLearning())
        learnButton_->toggle();
    setLearnTargets(learn_.isLearning());
}

void AUGUI::stopLearning()
{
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
    if (!source || !module_)
        return;
    const std::string uid = source->getSourceUID();
    if (dynamic_cast<NodletGroup*>(source)) {
        NodletGroup* group = module_->getParentGroup();
        if (group && group->getUID() == uid)
            syncChoice_->Append(_("Same as group"), source);
        return;
    }
    if (uid != module_->getUID())
        syncChoice_->Append(wxString::FromUTF8(source->getName()), source);
}

void AUGUI::sourceRemoved(SyncSource* source)
{
    if (!source || dynamic_cast<NodletGroup*>(source))
        return;
    const std::string uid = source->getSourceUID();
    for (unsigned i = 1; i < syncChoice_->GetCount(); ++i)
        if (sourceUid(static_cast<SyncSource*>(syncChoice_->GetClientData(i))) == uid) {
            syncChoice_->Delete(i);
            syncChoice_->SetSelection(0);
            return;
        }
}

void AUGUI::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    auto* source = dynamic_cast<SyncSource*>(object);
    if (!source || dynamic_cast<NodletGroup*>(source))
        return;
    const std::string uid = source->getSourceUID();
    for (unsigned i = 1; i < syncChoice_->GetCount(); ++i)
        if (sourceUid(static_cast<SyncSource*>(syncChoice_->GetClientData(i))) == uid) {
            syncChoice_->SetString(i, wxString::FromUTF8(newName));
            syncChoice_->SetClientData(i, source);
            return;
        }
}

} // namespace tarvik
