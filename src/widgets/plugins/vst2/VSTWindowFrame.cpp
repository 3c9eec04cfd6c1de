#include "widgets/plugins/vst2/VSTWindowFrame.h"

#include "hosts/vst2/NodletVST.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/preferences/Settings.h"
#include "platform/vst2/PVst2Effect.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/parameters/LockedParametersDialog.h"
#include "widgets/parameters/ParameterPropertiesDialog.h"
#include "widgets/plugins/common/LearnSourceChooser.h"
#include "widgets/windows/FloatingFrames.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <vector>

namespace tarvik {

namespace {

// Room for a bit per module parameter id (ids past it are reported as a
// group, see ChangedParameterIds).
int idCapacity(Nodlet* module)
{
    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    int highest = 0;
    for (Parameter* p : parameters)
        highest = std::max(highest, p->getId());
    return highest + 1;
}

} // namespace

VSTWindowFrame::VSTWindowFrame(NodletVST* module, wxWindow* parent, const wxPoint& position, const wxSize& size,
                               long style, int pluginBarId, int moduleBarId)
    : module_(module)
    , changedIds_(idCapacity(module))
    , learn_(this, [this](const std::string& text) { setStatusText(text); })
    , parent_(parent)
{
    Create(parent, wxID_ANY, wxString::FromUTF8(module->getName()), position, size, style, "frame");
    FloatingFrames::add(this);
    SetId(FrameId);
    mainSizer_ = new wxFlexGridSizer(1, 0, 0);
    mainSizer_->AddGrowableCol(0);
    buildPluginBar(pluginBarId);
    mainSizer_->Add(pluginBar_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    buildModuleBar(moduleBarId);
    mainSizer_->Add(moduleBar_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);

    Bind(wxEVT_CLOSE_WINDOW, &VSTWindowFrame::onClose, this, FrameId);
    Bind(wxEVT_MOVE, &VSTWindowFrame::onMove, this, FrameId);
    for (int id : {ProgramRenameId, LoadId, SaveId, ParamsId, LockId, RandomId, MutateId, RenameId, LearnId})
        Bind(wxEVT_MENU, &VSTWindowFrame::onCommand, this, id);
    for (int id : {ProgramChoiceId, ModeId, SyncId})
        Bind(wxEVT_CHOICE, &VSTWindowFrame::onCommand, this, id);
}

VSTWindowFrame::~VSTWindowFrame()
{
    closing_ = true;
    if (NodletContext* context = module_->getContext()) {
        context->removeGuiIdleListener(this);
        if (listenersRegistered_)
            if (SyncSourceManager* manager = context->getSyncSourceManager())
                manager->removeSyncSourceListener(this);
    }
    if (listenersRegistered_)
        NameChangeBroadcaster::instance()->removeListener(this);
    if (module_->getLearnListener() == this)
        module_->setLearnListener(nullptr);
    learn_.end();
    Unbind(wxEVT_CLOSE_WINDOW, &VSTWindowFrame::onClose, this, FrameId);
    Unbind(wxEVT_MOVE, &VSTWindowFrame::onMove, this, FrameId);
}

long VSTWindowFrame::frameStyle(wxWindow* parent)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                 wxFRAME_NO_TASKBAR;
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

void VSTWindowFrame::buildPluginBar(int id)
{
    pluginBar_ = new PToolBar(this, id, wxSize(20, 24));
    programChoice_ = new Choice(pluginBar_, ProgramChoiceId, wxSize(140, -1));
    programChoice_->listener = this;
    pluginBar_->addControl(programChoice_);
    programRenameButton_ = new PButton(pluginBar_, ProgramRenameId, _("Rename"));
    pluginBar_->addControl(programRenameButton_);
    pluginBar_->addControl(new PButton(pluginBar_, LoadId, _("Load")));
    pluginBar_->addControl(new PButton(pluginBar_, SaveId, _("Save")));
    pluginBar_->addControl(new PButton(pluginBar_, ParamsId, _("Params")));
    pluginBar_->addControl(new PButton(pluginBar_, LockId, _("Lock")));
    pluginBar_->addControl(new PButton(pluginBar_, RandomId, _("Random")));
    pluginBar_->addControl(new PButton(pluginBar_, MutateId, _("Mutate")));
    pluginBar_->fitToRow();
}

void VSTWindowFrame::buildModuleBar(int id)
{
    moduleBar_ = new PToolBar(this, id, wxSize(20, 24));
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
    syncLabel_ = new StaticText(moduleBar_, SyncLabelId, _("Sync"));
    moduleBar_->addControl(syncLabel_);
    syncChoice_ = new Choice(moduleBar_, SyncId, wxSize(120, -1));
    moduleBar_->addControl(syncChoice_);
    syncList_ = SyncSourceList(syncChoice_, module_);
    fillSyncChoice();
    moduleBar_->fitToRow();
}

void VSTWindowFrame::fillSyncChoice()
{
    const int selected = syncList_.fill();
    if (module_->hasFlags(Nodlet::FlagSyncable)) {
        syncChoice_->SetSelection(selected);
    } else {
        syncChoice_->SetSelection(0);
        syncChoice_->Hide();
        syncLabel_->Hide();
    }
    NodletContext* context = module_->getContext();
    if (SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr) {
        manager->addSyncSourceListener(this);
        NameChangeBroadcaster::instance()->addListener(this);
        listenersRegistered_ = true;
    }
}

void VSTWindowFrame::refitBars()
{
    pluginBar_->fitToRow();
    moduleBar_->fitToRow();
    Layout();
}

void VSTWindowFrame::centreByDefault()
{
    CentreOnParent(wxBOTH);
}

void VSTWindowFrame::parameterChanged(int id)
{
    if (!closing_)
        changedIds_.mark(id);
}

WindowHandle* VSTWindowFrame::getParentWindow() const
{
    return reinterpret_cast<WindowHandle*>(parent_);
}

void VSTWindowFrame::OnIdle(double)
{
    if (!closing_ && !changedIds_.empty()) {
        std::set<int> builtIn;
        std::set<int> modules;
        bool beyond = false;
        bool all = false;
        changedIds_.take(builtIn, modules, beyond, all);
        if (beyond || all) {
            std::vector<Parameter*> parameters;
            module_->getParameters(parameters);
            for (Parameter* p : parameters)
                if (p->getId() >= 0 && (all || p->getId() >= changedIds_.capacity()))
                    modules.insert(p->getId());
        }
        for (int id : builtIn)
            if (module_->getParameter(id))
                refreshBuiltIn(id);
        if (!modules.empty())
            refreshModuleParameters(modules);
    }
    learn_.poll();
}

void VSTWindowFrame::refreshBuiltIn(int id)
{
    Parameter* p = module_->getParameter(id);
    int value = 0;
    p->getValue(value);
    if (id == Nodlet::ParamSyncSource) {
        if (p->getState() && !syncChoice_->IsShown()) {
            syncChoice_->Show();
            syncLabel_->Show();
            refitBars();
        }
        syncList_.selectCurrent();
    } else if (id == Nodlet::ParamMode) {
        if (value >= 0 && value < static_cast<int>(modeChoice_->GetCount()))
            modeChoice_->SetSelection(value);
    } else if (id == Nodlet::ParamPresetNumber) {
        setCurrentProgram(value);
    }
}

void VSTWindowFrame::enablePrograms(bool enable)
{
    programChoice_->Enable(enable);
    programRenameButton_->Enable(enable);
}

void VSTWindowFrame::addProgramName(const std::string& name)
{
    const wxString text = wxString::FromUTF8(name);
    programChoice_->Append(text);
    if (firstProgramPending_) {
        const int found = programChoice_->FindString(text, false);
        if (found != wxNOT_FOUND)
            programChoice_->SetSelection(found);
        firstProgramPending_ = false;
    }
}

void VSTWindowFrame::clearPrograms()
{
    programChoice_->Clear();
}

void VSTWindowFrame::setCurrentProgram(int index)
{
    if (index >= 0 && index < static_cast<int>(programChoice_->GetCount()))
        programChoice_->SetSelection(index);
}

void VSTWindowFrame::setProgramName(const std::string& name)
{
    const int selected = programChoice_->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    programChoice_->SetString(static_cast<unsigned>(selected), wxString::FromUTF8(name));
    programChoice_->SetSelection(selected);
}

std::string VSTWindowFrame::currentProgramName() const
{
    const int selected = programChoice_->GetSelection();
    return selected == wxNOT_FOUND ? std::string() : programChoice_->GetString(selected).utf8_string();
}

void VSTWindowFrame::parameterUpdated(Parameter* parameter)
{
    learn_.touch(parameter);
}

Parameter* VSTWindowFrame::getControlParameter(int controlId)
{
    if (controlId == ProgramChoiceId)
        return module_->getParameter(Nodlet::ParamPresetNumber);
    if (controlId == ModeId)
        return module_->getParameter(Nodlet::ParamMode);
    return nullptr;
}

void VSTWindowFrame::commit(Parameter* parameter)
{
    if (!parameter)
        return;
    if (learn_.isLearning())
        learn_.touch(parameter);
    module_->fireParameterUpdate(parameter, true);
}

std::string VSTWindowFrame::fxSavePath(const std::string& path, int filterIndex)
{
    wxFileName name(wxString::FromUTF8(path));
    name.SetExt(filterIndex == 0 ? "fxb" : "fxp");
    return name.GetFullPath().utf8_string();
}

void VSTWindowFrame::loadOrSave(bool save)
{
    std::string folder;
    readConfigStringValue("Application.vstBanksDir", folder);
    if (!wxFileName::DirExists(wxString::FromUTF8(folder)))
        folder.clear();
    wxFileDialog dialog(this, _("Select a file"), wxString::FromUTF8(folder), wxEmptyString,
                        "Bank files (*.fxb)|*.fxb|Program files (*.fxp)|*.fxp",
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    writeConfigStringValue("Application.vstBanksDir", dialog.GetDirectory().utf8_string());
    const std::string path = dialog.GetPath().utf8_string();
    if (save)
        module_->saveFx(fxSavePath(path, dialog.GetFilterIndex()));
    else
        module_->loadFx(path);
}

void VSTWindowFrame::onCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ProgramChoiceId: {
        Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber);
        const int selected = programChoice_->GetSelection();
        if (!preset || selected == wxNOT_FOUND)
            break;
        preset->setValue(selected);
        commit(preset);
        break;
    }
    case ProgramRenameId: {
        const int selected = programChoice_->GetSelection();
        if (selected == wxNOT_FOUND)
            break;
        RenameDialog dialog(this, programChoice_->GetString(selected));
        if (dialog.ShowModal() != wxID_OK)
            break;
        const std::string name = dialog.value.utf8_string();
        setProgramName(name);
        std::vector<char> text(name.begin(), name.end());
        text.push_back(0);
        module_->dispatch(vst2::effSetProgramName, 0, 0, text.data());
        if (Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber)) {
            int index = 0;
            preset->getValue(index);
            if (index >= 0 && index < static_cast<int>(preset->getChoices().size()))
                preset->setChoiceAt(name, static_cast<unsigned>(index));
        }
        break;
    }
    case LoadId:
        loadOrSave(false);
        break;
    case SaveId:
        loadOrSave(true);
        break;
    case ParamsId: {
        ParameterPropertiesDialog dialog(this, module_);
        dialog.ShowModal();
        break;
    }
    case LockId: {
        LockedParametersDialog dialog(this, module_);
        dialog.ShowModal();
        break;
    }
    case RandomId:
    case MutateId: {
        Parameter* p =
            module_->getParameter(event.GetId() == RandomId ? Nodlet::ParamRandomize : Nodlet::ParamMutate);
        if (!p)
            break;
        module_->setParameterBool(p, true);
        commit(p);
        break;
    }
    case RenameId: {
        RenameDialog dialog(this, wxString::FromUTF8(module_->getName()));
        if (dialog.ShowModal() == wxID_OK)
            module_->requestRename(dialog.value.utf8_string());
        break;
    }
    case LearnId:
        if (learn_.isLearning())
            stopLearning();
        else
            startLearning();
        break;
    case ModeId: {
        Parameter* mode = module_->getParameter(Nodlet::ParamMode);
        if (!mode || modeChoice_->GetSelection() == wxNOT_FOUND)
            break;
        mode->setValue(modeChoice_->GetSelection());
        commit(mode);
        break;
    }
    case SyncId: {
        syncList_.followChosen();
        break;
    }
    default:
        break;
    }
}

void VSTWindowFrame::startLearning()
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

void VSTWindowFrame::learnFrom(MIDIParamsSource* source, int ccType)
{
    learn_.begin(source, ccType);
    if (learnButton_->isToggled() != learn_.isLearning())
        learnButton_->toggle();
    learningChanged(learn_.isLearning());
}

void VSTWindowFrame::stopLearning()
{
    learningChanged(false);
    learn_.end();
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void VSTWindowFrame::sourceDestroyed()
{
    if (!learn_.isLearning())
        return;
    learningChanged(false);
    learn_.sourceDestroyed();
    if (learnButton_->isToggled())
        learnButton_->toggle();
}

void VSTWindowFrame::onClose(wxCloseEvent& event)
{
    if (Parameter* openUI = module_->getParameter(Nodlet::ParamOpenUI)) {
        module_->setParameterBool(openUI, false);
        module_->fireParameterUpdate(openUI, true);
    }
    show(false);
    if (event.CanVeto())
        event.Veto();
}

void VSTWindowFrame::onMove(wxMoveEvent& event)
{
    NodletRect rect = module_->getGUIGeometry();
    const wxPoint at = GetPosition();
    rect.x = static_cast<float>(at.x);
    rect.y = static_cast<float>(at.y);
    module_->setGUIGeometry(rect);
    event.Skip();
}

void VSTWindowFrame::sourceAdded(SyncSource* source)
{
    syncList_.added(source);
}

void VSTWindowFrame::sourceRemoved(SyncSource* source)
{
    syncList_.removed(source);
}

void VSTWindowFrame::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    syncList_.renamed(dynamic_cast<SyncSource*>(object), newName);
}

} // namespace tarvik
