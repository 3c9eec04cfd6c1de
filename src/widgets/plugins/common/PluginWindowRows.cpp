/*
 * Builds the two tool rows of a plug-in window and carries out their commands on one module.
 * buildRows has to run first: it stores the module, makes the controls and binds their commands,
 * and fillSyncChoice registers the window for sync source and name changes. Parameters the user
 * sets in the rows leave through commit, which offers them to the learn session before the module
 * is told; changes from elsewhere arrive through takeChanged and refreshBuiltIn. releaseModule
 * ends this by clearing rowsModule_, which the bound commands and the sync and name callbacks test
 * before acting.
 */
#include "widgets/plugins/common/PluginWindowRows.h"

#include "model/context/NodletContext.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/Nodlet.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/parameters/LockedParametersDialog.h"
#include "widgets/parameters/ParameterPropertiesDialog.h"
#include "widgets/plugins/common/LearnSourceChooser.h"
#include "widgets/windows/ChangedParameterIds.h"
#include "widgets/windows/ModuleWindowParts.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tarvik {

// The status goes through a lambda, so showLearnStatus is looked up at call time and reaches the
// format's override.
PluginWindowRows::PluginWindowRows()
    : learn_(this, [this](const std::string& text) { showLearnStatus(text); })
{
}

PluginWindowRows::~PluginWindowRows()
{
    // Does nothing when the format has already released the module, for instance while closing.
    releaseModule();
}

void PluginWindowRows::buildRows(Nodlet* module, const RowLook& look,
                                 const std::function<wxWindow*(PToolBar*)>& presetControl)
{
    // Set before the rows are built, because the mode choice and the sync list read the module
    // while they are filled.
    rowsModule_ = module;
    presetLearnable_ = look.presetLearnable;
    followedSourceShown_ = look.followedSourceShown;
    mainSizer_ = new wxFlexGridSizer(1, 0, 0);
    // The single column takes all spare width, so both rows can span the frame.
    mainSizer_->AddGrowableCol(0);
    buildPresetRow(look.presetRowId, presetControl);
    mainSizer_->Add(presetRow_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    buildModuleRow(look.moduleRowId, look.syncLabelId, look.syncWidth);
    mainSizer_->Add(moduleRow_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
}

void PluginWindowRows::buildPresetRow(int id, const std::function<wxWindow*(PToolBar*)>& presetControl)
{
    presetRow_ = new PToolBar(this, id, wxSize(20, 24));
    presetRow_->addControl(presetControl(presetRow_));
    presetRenameButton_ = addButton(presetRow_, PresetRenameId, _("Rename"), [this] { renamePreset(); });
    loadButton_ = addButton(presetRow_, LoadId, _("Load"), [this] { loadPreset(); });
    saveButton_ = addButton(presetRow_, SaveId, _("Save"), [this] { savePreset(); });
    addButton(presetRow_, ParamsId, _("Params"), [this] { showParameterProperties(); });
    addButton(presetRow_, LockId, _("Lock"), [this] { showLockedParameters(); });
    addButton(presetRow_, RandomId, _("Random"), [this] { setSwitch(Nodlet::ParamRandomize); });
    addButton(presetRow_, MutateId, _("Mutate"), [this] { setSwitch(Nodlet::ParamMutate); });
    presetRow_->fitToRow();
}

void PluginWindowRows::buildModuleRow(int id, int syncLabelId, int syncWidth)
{
    moduleRow_ = new PToolBar(this, id, wxSize(20, 24));
    addButton(moduleRow_, RenameId, _("Rename"), [this] { renameModule(); });
    learnButton_ = new PToggleButton(moduleRow_, LearnId, _("MIDI Learn"), _("Learning"));
    moduleRow_->addControl(learnButton_);
    bindRowId(wxEVT_MENU, LearnId, [this] { toggleLearning(); });
    wxSizer* row = moduleRow_->GetSizer();
    row->Add(2, 2);
    moduleRow_->addControl(new StaticText(moduleRow_, wxID_ANY, _("Mode")));
    modeChoice_ = new Choice(moduleRow_, ModeId);
    modeChoice_->listener = this;
    ModuleWindowParts::fillModeChoice(modeChoice_, rowsModule_->getParameter(Nodlet::ParamMode));
    moduleRow_->addControl(modeChoice_);
    bindRowId(wxEVT_CHOICE, ModeId, [this] { setModeFromChoice(); });
    row->Add(2, 2);
    syncLabel_ = new StaticText(moduleRow_, syncLabelId, _("Sync"));
    moduleRow_->addControl(syncLabel_);
    syncChoice_ = new Choice(moduleRow_, SyncId, wxSize(syncWidth, -1));
    moduleRow_->addControl(syncChoice_);
    // The lambda reads syncList_ when the command arrives, so binding it before the list is
    // assigned below is fine.
    bindRowId(wxEVT_CHOICE, SyncId, [this] { syncList_.followChosen(); });
    // Replaces the empty list made with the window; it needs the finished choice and has to be in
    // place before fillSyncChoice.
    syncList_ = SyncSourceList(syncChoice_, rowsModule_);
    fillSyncChoice();
    moduleRow_->fitToRow();
}

PButton* PluginWindowRows::addButton(PToolBar* row, int id, const wxString& label, std::function<void()> action)
{
    auto* button = new PButton(row, id, label);
    row->addControl(button);
    bindRowId(wxEVT_MENU, id, std::move(action));
    return button;
}

void PluginWindowRows::bindRowId(const wxEventTypeTag<wxCommandEvent>& type, int id, std::function<void()> action)
{
    // On the frame, where the toolkit's commands end up and tests send them.
    // A window that let its module go does nothing.
    Bind(
        type,
        [this, action = std::move(action)](wxCommandEvent&) {
            // Tested at each command rather than at binding: the bindings outlive releaseModule,
            // and the actions use rowsModule_ without a check of their own.
            if (rowsModule_)
                action();
        },
        id);
    rowIds_.insert(id);
}

void PluginWindowRows::fillSyncChoice()
{
    const int found = syncList_.fill();
    const bool syncable = rowsModule_->hasFlags(Nodlet::FlagSyncable);
    // A module that cannot be synced shows its source only if the look asks for it. With found = 3
    // and no syncable flag, followedSourceShown_ true selects entry 3 and keeps the choice
    // visible; false selects 0, and the choice is hidden below. A syncable module keeps the choice
    // even at 0.
    const int selected = syncable || followedSourceShown_ ? found : 0;
    syncChoice_->SetSelection(selected);
    if (selected == 0 && !syncable) {
        syncChoice_->Hide();
        syncLabel_->Hide();
    }
    NodletContext* context = rowsModule_->getContext();
    if (SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr) {
        manager->addSyncSourceListener(this);
        NameChangeBroadcaster::instance()->addListener(this);
        // Set only when both registrations were made, so removeListeners undoes exactly what
        // happened here. Without a context or manager the window listens to neither.
        listenersRegistered_ = true;
    }
}

void PluginWindowRows::refitRows()
{
    presetRow_->fitToRow();
    moduleRow_->fitToRow();
    Layout();
}

EditorFrameLayout::Layout PluginWindowRows::wrapRows(int viewWidth, int viewHeight)
{
    // Rows wider than the view break into lines above it.
    presetRow_->wrapTo(viewWidth);
    // Both rows are wrapped before the sizer is asked for its minimum height, so the height handed
    // to forView includes the extra lines.
    moduleRow_->wrapTo(viewWidth);
    return EditorFrameLayout::forView(viewWidth, viewHeight, mainSizer_->GetMinSize().y);
}

void PluginWindowRows::stretchRows(int clientWidth)
{
    // wxDefaultCoord leaves the row's height as it is; only the width follows the client area.
    presetRow_->SetSize(clientWidth, wxDefaultCoord);
    moduleRow_->SetSize(clientWidth, wxDefaultCoord);
    Layout();
}

std::set<int> PluginWindowRows::takeChanged(ChangedParameterIds& ids)
{
    std::set<int> builtIn;
    std::set<int> modules;
    // Without a module the ids are left untouched, and the caller gets an empty set.
    if (!rowsModule_ || ids.empty())
        return modules;
    ids.takeFor(rowsModule_, builtIn, modules);
    for (int id : builtIn)
        refreshBuiltIn(id);
    return modules;
}

// Brings one built-in control up to date with the module. It only changes what is shown and does
// not go through commit, so a change coming from the module is not sent back to it or taken as a
// learn target. Ids without a control in the rows are ignored.
void PluginWindowRows::refreshBuiltIn(int id)
{
    Parameter* p = rowsModule_ ? rowsModule_->getParameter(id) : nullptr;
    if (!p)
        return;
    int value = 0;
    p->getValue(value);
    if (id == Nodlet::ParamSyncSource) {
        // A choice hidden by fillSyncChoice appears once the parameter's state is on; nothing here
        // hides it again. The rows then need refitting, as they were laid out without it.
        if (p->getState() && !syncChoice_->IsShown()) {
            syncChoice_->Show();
            syncLabel_->Show();
            refitRows();
        }
        // The entry comes from the module's current source, not from the value read above.
        syncList_.selectCurrent();
    } else if (id == Nodlet::ParamMode) {
        ModuleWindowParts::selectEntry(modeChoice_, value);
    } else if (id == Nodlet::ParamPresetNumber) {
        presetNumberChanged(value);
    }
}

// Maps a control to the parameter it stands for. Only the mode choice and, when the look allows
// it, the preset control have one; other ids give null.
Parameter* PluginWindowRows::getControlParameter(int controlId)
{
    if (!rowsModule_)
        return nullptr;
    if (controlId == PresetControlId && presetLearnable_)
        return rowsModule_->getParameter(Nodlet::ParamPresetNumber);
    if (controlId == ModeId)
        return rowsModule_->getParameter(Nodlet::ParamMode);
    return nullptr;
}

void PluginWindowRows::commit(Parameter* parameter)
{
    if (!parameter || !rowsModule_)
        return;
    // The learn session sees the parameter first, and touch polls the source at once, so a link
    // can already exist when the update is fired. Null is accepted here, so callers may pass on a
    // failed lookup.
    if (learn_.isLearning())
        learn_.touch(parameter);
    rowsModule_->fireParameterUpdate(parameter, true);
}

bool PluginWindowRows::isRowId(int id) const
{
    return rowIds_.count(id) != 0;
}

void PluginWindowRows::showParameterProperties()
{
    ParameterPropertiesDialog dialog(this, rowsModule_);
    dialog.ShowModal();
}

void PluginWindowRows::showLockedParameters()
{
    LockedParametersDialog dialog(this, rowsModule_);
    dialog.ShowModal();
}

void PluginWindowRows::setSwitch(int parameterId)
{
    // The format's hook runs before the value changes, and also when the module lacks the
    // parameter.
    switchSet(parameterId);
    if (Parameter* p = rowsModule_->getParameter(parameterId)) {
        rowsModule_->setParameterBool(p, true);
        commit(p);
    }
}

void PluginWindowRows::renameModule()
{
    RenameDialog dialog(this, wxString::FromUTF8(rowsModule_->getName()));
    // Only a request is made; the window's own title is not changed here.
    if (dialog.ShowModal() == wxID_OK)
        rowsModule_->requestRename(dialog.value.utf8_string());
}

void PluginWindowRows::toggleLearning()
{
    if (learn_.isLearning())
        stopLearning();
    else
        startLearning();
}

void PluginWindowRows::setModeFromChoice()
{
    Parameter* mode = rowsModule_->getParameter(Nodlet::ParamMode);
    if (mode && modeChoice_->GetSelection() != wxNOT_FOUND) {
        // The entry's index is the mode value: choosing the third entry sets 2.
        mode->setValue(modeChoice_->GetSelection());
        commit(mode);
    }
}

void PluginWindowRows::startLearning()
{
    int ccType = 0;
    MIDIParamsSource* source = chooseLearnSource(this, ccType);
    if (!source) {
        // The click may already have switched the button on, so a cancelled choice has to put it
        // back.
        untoggleLearn();
        return;
    }
    learnFrom(source, ccType);
}

void PluginWindowRows::learnFrom(MIDIParamsSource* source, int ccType)
{
    learn_.begin(source, ccType);
    // Flipped only when it differs from the session, so this works both after a click, with the
    // button already on, and when called directly. A null source leaves the session off, and the
    // button and targets follow that.
    if (learnButton_->isToggled() != learn_.isLearning())
        learnButton_->toggle();
    learnTargets(learn_.isLearning());
}

void PluginWindowRows::stopLearning()
{
    // The format stops passing on moves before the session ends, so none arrives halfway through.
    learnTargets(false);
    learn_.end();
    untoggleLearn();
}

void PluginWindowRows::sourceDestroyed()
{
    if (!learn_.isLearning())
        return;
    learnTargets(false);
    // Not learn_.end(), which would call back into the source being destroyed.
    learn_.sourceDestroyed();
    untoggleLearn();
}

void PluginWindowRows::untoggleLearn()
{
    // toggle() flips the state, so the test makes repeated calls harmless.
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void PluginWindowRows::learnTouched(Parameter* parameter)
{
    if (learn_.isLearning())
        learn_.touch(parameter);
}

void PluginWindowRows::rememberClosedAt()
{
    if (rowsModule_)
        rowsModule_->setGUIGeometry(
            NodletRect{static_cast<float>(GetPosition().x), static_cast<float>(GetPosition().y), 0.0f, 0.0f});
}

void PluginWindowRows::bindMove()
{
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        if (rowsModule_)
            ModuleWindowParts::moved(rowsModule_, GetPosition());
        // Lets other handlers of the move event run as well.
        event.Skip();
    });
}

void PluginWindowRows::releaseModule()
{
    if (!rowsModule_)
        return;
    // The listeners go first, because removeListeners reaches the sync manager through
    // rowsModule_. The pointer is cleared last; from then on a second call returns at the top.
    removeListeners();
    learn_.end();
    rowsModule_ = nullptr;
}

void PluginWindowRows::removeListeners()
{
    if (!listenersRegistered_)
        return;
    listenersRegistered_ = false;
    // The context and manager are looked up again rather than kept, and either may be null by now;
    // the name listener is removed in any case.
    if (NodletContext* context = rowsModule_->getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSyncSourceListener(this);
    NameChangeBroadcaster::instance()->removeListener(this);
}

void PluginWindowRows::sourceAdded(SyncSource* source)
{
    if (rowsModule_)
        syncList_.added(source);
}

void PluginWindowRows::sourceRemoved(SyncSource* source)
{
    if (rowsModule_)
        syncList_.removed(source);
}

void PluginWindowRows::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    // Objects that are not sync sources become null in the cast, which renamed ignores.
    if (rowsModule_)
        syncList_.renamed(dynamic_cast<SyncSource*>(object), newName);
}

} // namespace tarvik
