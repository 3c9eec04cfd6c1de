#include "widgets/plugins/vst3/VST3GUI.h"

#include "hosts/common/PluginEditorGeometry.h"
#include "hosts/vst3/NodletVST3.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/dialogs/SelectedTextEntryDialog.h"
#include "widgets/parameters/LockedParametersDialog.h"
#include "widgets/parameters/ParameterPropertiesDialog.h"
#include "widgets/plugins/common/EditorFrameLayout.h"
#include "widgets/plugins/common/LearnSourceChooser.h"
#include "widgets/plugins/common/PluginEditorPanel.h"
#include "widgets/plugins/common/X11EditorErrors.h"
#include "widgets/plugins/vst3/PresetMenuPlan.h"
#include "widgets/windows/FloatingFrames.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

namespace tarvik {

void VST3GUI::registerFactory()
{
    VST3EditorWindow::install([](NodletVST3* module, WindowHandle* parent, const Frame& frame) -> VST3EditorWindow* {
        return new VST3GUI(module, reinterpret_cast<wxWindow*>(parent), frame);
    });
}

long VST3GUI::frameStyle(const Frame& frame, wxWindow* parent)
{
    long style = wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR;
    if (frame.floatOnParent && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    if (!frame.resizable)
        style &= ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    return style;
}

VST3GUI::VST3GUI(NodletVST3* module, wxWindow* parent, const Frame& frame)
    : module_(module)
    , parent_(parent)
    , learn_(this, [](const std::string&) {})
{
    const int width = frame.width > 0 ? frame.width : 500;
    const int height = frame.height > 0 ? frame.height : 500;
    Create(parent, wxID_ANY, wxString::FromUTF8(frame.title), wxPoint(frame.x, frame.y), wxSize(width, height),
           frameStyle(frame, parent), wxEmptyString);
    mainSizer_ = new wxFlexGridSizer(1, 0, 0);
    mainSizer_->AddGrowableCol(0);
    buildPresetBar();
    mainSizer_->Add(presetBar_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    buildModuleBar();
    mainSizer_->Add(moduleBar_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    SetSizer(mainSizer_);
    mainSizer_->Layout();
    // The rows only; the view host lies outside the sizer, below them.
    viewHost_ = new PluginEditorPanel(this, wxID_ANY, wxPoint(0, PluginEditorGeometry::kViewTop), wxSize(width, height));
    presetButton_->Enable(false);
    presetRenameButton_->Enable(false);
    resizeToView(width, height);

    Bind(wxEVT_CLOSE_WINDOW, &VST3GUI::onClose, this);
    Bind(wxEVT_MENU, &VST3GUI::onCommand, this);
    for (int id : {ModeId, SyncId})
        Bind(wxEVT_CHOICE, &VST3GUI::onCommand, this, id);
    FloatingFrames::add(this);
}

VST3GUI::~VST3GUI()
{
    closing_ = true;
    FloatingFrames::remove(this);
    detachFromModule();
    Unbind(wxEVT_CLOSE_WINDOW, &VST3GUI::onClose, this);
    Unbind(wxEVT_MENU, &VST3GUI::onCommand, this);
}

void VST3GUI::detachFromModule()
{
    if (detached_)
        return;
    detached_ = true;
    closing_ = true;
    module_->setGUIGeometry(NodletRect{static_cast<float>(GetPosition().x), static_cast<float>(GetPosition().y),
                                       0.0f, 0.0f});
    // The view is removed while the view host still exists.
    X11EditorErrors::reassert();
    module_->windowClosed();
    if (listenersRegistered_) {
        if (NodletContext* context = module_->getContext())
            if (SyncSourceManager* manager = context->getSyncSourceManager())
                manager->removeSyncSourceListener(this);
        NameChangeBroadcaster::instance()->removeListener(this);
        listenersRegistered_ = false;
    }
    if (NodletContext* context = module_->getContext())
        context->removeGuiIdleListener(this);
    learn_.end();
    if (module_->parameterUpdateCallback() == this)
        module_->setParameterUpdateCallback(nullptr);
}

void VST3GUI::onClose(wxCloseEvent&)
{
    // The module forgets the window at once; the toolkit deletes it later.
    detachFromModule();
    Destroy();
}

void VST3GUI::buildPresetBar()
{
    presetBar_ = new PToolBar(this, wxID_ANY, wxSize(20, 24));
    presetButton_ = new PPullUpButton(presetBar_, PresetButtonId, wxSize(150, 22), wxEmptyString);
    presetBar_->addControl(presetButton_);
    presetRenameButton_ = new PButton(presetBar_, PresetRenameId, _("Rename"));
    presetBar_->addControl(presetRenameButton_);
    presetBar_->addControl(new PButton(presetBar_, LoadId, _("Load")));
    presetBar_->addControl(new PButton(presetBar_, SaveId, _("Save")));
    presetBar_->addControl(new PButton(presetBar_, ParamsId, _("Params")));
    presetBar_->addControl(new PButton(presetBar_, LockId, _("Lock")));
    presetBar_->addControl(new PButton(presetBar_, RandomId, _("Random")));
    presetBar_->addControl(new PButton(presetBar_, MutateId, _("Mutate")));
    presetBar_->fitToRow();
}

void VST3GUI::buildModuleBar()
{
    moduleBar_ = new PToolBar(this, wxID_ANY, wxSize(20, 24));
    moduleBar_->addControl(new PButton(moduleBar_, RenameId, _("Rename")));
    learnButton_ = new PToggleButton(moduleBar_, LearnId, _("MIDI Learn"), _("Learning"));
    moduleBar_->addControl(learnButton_);
    wxSizer* row = moduleBar_->GetSizer();
    row->Add(2, 2);
    moduleBar_->addControl(new StaticText(moduleBar_, wxID_ANY, _("Mode")));
    modeChoice_ = new Choice(moduleBar_, ModeId);
    modeChoice_->listener = this;
    if (Parameter* mode = module_->getParameter(Nodlet::ParamMode)) {
        for (const std::string& text : mode->getChoices())
            modeChoice_->Append(wxString::FromUTF8(text));
        int value = 0;
        mode->getValue(value);
        if (value >= 0 && value < static_cast<int>(modeChoice_->GetCount()))
            modeChoice_->SetSelection(value);
    }
    moduleBar_->addControl(modeChoice_);
    row->Add(2, 2);
    syncLabel_ = new StaticText(moduleBar_, wxID_ANY, _("Sync"));
    moduleBar_->addControl(syncLabel_);
    syncChoice_ = new Choice(moduleBar_, SyncId, wxSize(150, -1));
    moduleBar_->addControl(syncChoice_);
    syncList_ = SyncSourceList(syncChoice_, module_);
    fillSyncChoice();
    moduleBar_->fitToRow();
}

void VST3GUI::fillSyncChoice()
{
    const int selected = syncList_.fill();
    NodletContext* context = module_->getContext();
    SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr;
    if (selected != 0 || module_->hasFlags(Nodlet::FlagSyncable)) {
        syncChoice_->SetSelection(selected);
    } else {
        syncChoice_->SetSelection(0);
        syncChoice_->Hide();
        syncLabel_->Hide();
    }
    if (manager) {
        manager->addSyncSourceListener(this);
        NameChangeBroadcaster::instance()->addListener(this);
        listenersRegistered_ = true;
    }
}

void VST3GUI::resizeToView(int width, int height)
{
    if (resizing_)
        return;
    resizing_ = true;
    // Rows wider than the view break into lines above it.
    presetBar_->wrapTo(width);
    moduleBar_->wrapTo(width);
    const EditorFrameLayout::Layout layout =
        EditorFrameLayout::forView(width, height, mainSizer_->GetMinSize().y);
    viewHost_->SetSize(0, layout.viewTop, width, height);
    SetClientSize(layout.clientWidth, layout.clientHeight);
    presetBar_->SetSize(layout.clientWidth, wxDefaultCoord);
    moduleBar_->SetSize(layout.clientWidth, wxDefaultCoord);
    Layout();
    resizing_ = false;
}

uintptr_t VST3GUI::viewParent()
{
    return viewHost_->nativeWindowId();
}

void VST3GUI::place(const NodletRect& saved)
{
    placeFrame(saved);
}

void VST3GUI::parameterChanged(int id)
{
    if (id < 0 && !closing_)
        changedIds_.mark(id);
}

WindowHandle* VST3GUI::getParentWindow() const
{
    return reinterpret_cast<WindowHandle*>(parent_);
}

void VST3GUI::OnIdle(double)
{
    if (!closing_ && !changedIds_.empty()) {
        std::set<int> builtIn;
        std::set<int> modules;
        bool beyond = false;
        bool all = false;
        changedIds_.take(builtIn, modules, beyond, all);
        for (int id : builtIn)
            if (module_->getParameter(id))
                refreshBuiltIn(id);
    }
    learn_.poll();
    X11EditorErrors::reassert();
}

void VST3GUI::refreshBuiltIn(int id)
{
    Parameter* p = module_->getParameter(id);
    int value = 0;
    p->getValue(value);
    if (id == Nodlet::ParamSyncSource) {
        if (p->getState() && !syncChoice_->IsShown()) {
            syncChoice_->Show();
            syncLabel_->Show();
            const wxSize view = viewHost_->GetSize();
            resizeToView(view.x, view.y);
        }
        syncList_.selectCurrent();
    } else if (id == Nodlet::ParamMode) {
        if (value >= 0 && value < static_cast<int>(modeChoice_->GetCount()))
            modeChoice_->SetSelection(value);
    } else if (id == Nodlet::ParamPresetNumber) {
        showMenuItemLabel(value + PresetMenuPlan::kFirstItemId);
    }
}

wxMenu* VST3GUI::getPresetMenu() const
{
    return presetButton_->menu;
}

std::string VST3GUI::presetLabel() const
{
    return presetButton_->GetLabel().utf8_string();
}

void VST3GUI::showMenuItemLabel(int id)
{
    wxMenu* menu = presetButton_->menu;
    if (!menu)
        return;
    if (wxMenuItem* item = menu->FindItem(id))
        presetButton_->setLabel(item->GetItemLabelText());
}

void VST3GUI::enablePresets()
{
    presetButton_->Enable(true);
}

void VST3GUI::setCurrentPreset(int index)
{
    currentPreset_ = index;
}

void VST3GUI::addPreset(const std::string& menuName, int index)
{
    presetIndices_.emplace(menuName, index);
}

void VST3GUI::rebuildPresetMenu()
{
    delete presetButton_->menu;
    presetButton_->menu = nullptr;
    auto* menu = new wxMenu;
    std::map<std::string, wxMenu*> folders{{"", menu}};
    for (const PresetMenuPlan::Entry& entry : PresetMenuPlan::plan(presetIndices_)) {
        wxMenu* parent = folders[entry.parent];
        if (!parent)
            parent = menu;
        if (entry.folder) {
            auto* sub = new wxMenu;
            folders[entry.path] = sub;
            parent->Append(entry.id, wxString::FromUTF8(entry.text), sub);
            continue;
        }
        parent->Append(entry.id, wxString::FromUTF8(entry.text));
        if (entry.index == currentPreset_)
            presetButton_->setLabel(wxString::FromUTF8(entry.label));
    }
    presetButton_->menu = menu;
}

void VST3GUI::parameterUpdated(Parameter* parameter)
{
    learn_.touch(parameter);
}

Parameter* VST3GUI::getControlParameter(int controlId)
{
    if (controlId == PresetButtonId)
        return module_->getParameter(Nodlet::ParamPresetNumber);
    if (controlId == ModeId)
        return module_->getParameter(Nodlet::ParamMode);
    return nullptr;
}

void VST3GUI::commit(Parameter* parameter)
{
    if (!parameter)
        return;
    if (learn_.isLearning())
        learn_.touch(parameter);
    module_->fireParameterUpdate(parameter, true);
}

void VST3GUI::loadPreset()
{
    const std::string folder = module_->presetFolder(0);
    wxFileDialog dialog(this, _("Select a file"), wxString::FromUTF8(folder), wxEmptyString,
                        "VST3 Preset files (*.vstpreset)|*.vstpreset", wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        module_->loadPresetFile(dialog.GetPath().utf8_string());
}

void VST3GUI::savePreset()
{
    const wxString proposed = presetButton_->IsEnabled() ? presetButton_->GetLabel() : wxString("New Preset");
    SelectedTextEntryDialog dialog(this, _("Preset Name"), _("Save VST3 Preset"), proposed);
    if (dialog.ShowModal() == wxID_OK)
        module_->savePresetFile(dialog.value.utf8_string());
}

void VST3GUI::onCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (event.GetEventType() == wxEVT_CHOICE) {
        if (id == ModeId) {
            Parameter* mode = module_->getParameter(Nodlet::ParamMode);
            if (!mode || modeChoice_->GetSelection() == wxNOT_FOUND)
                return;
            mode->setValue(modeChoice_->GetSelection());
            commit(mode);
        } else if (id == SyncId) {
            syncList_.followChosen();
        }
        return;
    }
    // A preset item's id (index + 1000) may equal a button's: what comes
    // from the preset menu is always a preset.
    if (dynamic_cast<wxMenu*>(event.GetEventObject())) {
        choosePreset(id);
        return;
    }
    switch (id) {
    case LoadId:
        loadPreset();
        return;
    case SaveId:
        savePreset();
        return;
    case RandomId:
    case MutateId: {
        Parameter* p = module_->getParameter(id == RandomId ? Nodlet::ParamRandomize : Nodlet::ParamMutate);
        if (!p)
            return;
        module_->setParameterBool(p, true);
        commit(p);
        return;
    }
    case LockId: {
        LockedParametersDialog dialog(this, module_);
        dialog.ShowModal();
        return;
    }
    case ParamsId: {
        ParameterPropertiesDialog dialog(this, module_);
        dialog.ShowModal();
        return;
    }
    case RenameId: {
        RenameDialog dialog(this, wxString::FromUTF8(module_->getName()));
        if (dialog.ShowModal() == wxID_OK)
            module_->requestRename(dialog.value.utf8_string());
        return;
    }
    case LearnId:
        if (learn_.isLearning())
            stopLearning();
        else
            startLearning();
        return;
    default:
        break;
    }
    choosePreset(id);
}

void VST3GUI::choosePreset(int id)
{
    // Folder items open submenus and carry no preset.
    if (id < PresetMenuPlan::kFirstItemId || id == PresetMenuPlan::kFolderId || id == PresetMenuPlan::kSubFolderId)
        return;
    Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber);
    if (!preset || !presetButton_->menu || !presetButton_->menu->FindItem(id))
        return;
    showMenuItemLabel(id);
    preset->setValue(id - PresetMenuPlan::kFirstItemId);
    commit(preset);
}

void VST3GUI::startLearning()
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

void VST3GUI::learnFrom(MIDIParamsSource* source, int ccType)
{
    learn_.begin(source, ccType);
    if (learnButton_->isToggled() != learn_.isLearning())
        learnButton_->toggle();
    module_->setParameterUpdateCallback(learn_.isLearning() ? this : nullptr);
}

void VST3GUI::stopLearning()
{
    module_->setParameterUpdateCallback(nullptr);
    learn_.end();
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void VST3GUI::sourceDestroyed()
{
    if (!learn_.isLearning())
        return;
    module_->setParameterUpdateCallback(nullptr);
    learn_.sourceDestroyed();
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void VST3GUI::sourceAdded(SyncSource* source)
{
    syncList_.added(source);
}

void VST3GUI::sourceRemoved(SyncSource* source)
{
    syncList_.removed(source);
}

void VST3GUI::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    syncList_.renamed(dynamic_cast<SyncSource*>(object), newName);
}

} // namespace tarvik
