/*
 * Gives the plug-in windows their common frame: the button rows with the program choice, preset
 * renaming, bank and program files, and the route by which parameter changes reach the screen.
 * parameterChanged only marks an id; OnIdle collects the marked ids and hands them to
 * refreshModuleParameters. Choosing a program sets and commits the preset parameter, while the
 * methods that fill or relabel the program list touch only the choice. Closing hides the frame,
 * and the destructor detaches it from the module and its context.
 */
#include "widgets/plugins/vst2/VSTWindowFrame.h"

#include "hosts/vst2/NodletVST.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "platform/preferences/Settings.h"
#include "platform/vst2/PVst2Effect.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/windows/FloatingFrames.h"
#include "widgets/windows/ModuleWindowParts.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <vector>

namespace tarvik {

VSTWindowFrame::VSTWindowFrame(NodletVST* module, wxWindow* parent, const wxPoint& position, const wxSize& size,
                               long style, int pluginBarId, int moduleBarId)
    : module_(module)
    , changedIds_(ChangedParameterIds::capacityFor(module))
    , parent_(parent)
{
    // Comes before buildRows, whose controls need an existing window to live in.
    Create(parent, wxID_ANY, wxString::FromUTF8(module->getName()), position, size, style, "frame");
    FloatingFrames::add(this);
    // The close event carries the frame's id and onClose is bound for FrameId, so the id has to be
    // set for the handler to be found.
    SetId(FrameId);
    RowLook look;
    look.presetRowId = pluginBarId;
    look.moduleRowId = moduleBarId;
    look.syncLabelId = SyncLabelId;
    look.syncWidth = 120;
    look.followedSourceShown = false;
    // The choice needs its row as parent, so it is made in this callback, when the row exists.
    buildRows(module, look, [this](PToolBar* row) {
        programChoice_ = new Choice(row, ProgramChoiceId, wxSize(140, -1));
        programChoice_->listener = this;
        Bind(wxEVT_CHOICE, &VSTWindowFrame::onProgramChosen, this, ProgramChoiceId);
        return programChoice_;
    });

    Bind(wxEVT_CLOSE_WINDOW, &VSTWindowFrame::onClose, this, FrameId);
    bindMove();
}

VSTWindowFrame::~VSTWindowFrame()
{
    // From here on parameterChanged marks nothing and OnIdle refreshes nothing, whatever still
    // arrives during the teardown.
    closing_ = true;
    if (NodletContext* context = module_->getContext())
        context->removeGuiIdleListener(this);
    releaseModule();
    if (module_->getLearnListener() == this)
        module_->setLearnListener(nullptr);
    Unbind(wxEVT_CLOSE_WINDOW, &VSTWindowFrame::onClose, this, FrameId);
}

long VSTWindowFrame::frameStyle(wxWindow* parent)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                 wxFRAME_NO_TASKBAR;
    // Floating needs a window to float on, so the setting counts only with a parent.
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

void VSTWindowFrame::centreByDefault()
{
    CentreOnParent(wxBOTH);
}

void VSTWindowFrame::parameterChanged(int id)
{
    // May run on any thread, so no control is touched here; the id waits for the next OnIdle.
    if (!closing_)
        changedIds_.mark(id);
}

WindowHandle* VSTWindowFrame::getParentWindow() const
{
    return reinterpret_cast<WindowHandle*>(parent_);
}

void VSTWindowFrame::OnIdle(double)
{
    if (!closing_) {
        // The result is a set, so a parameter that changed many times between two ticks is redrawn
        // once, with its latest value.
        const std::set<int> modules = takeChanged(changedIds_);
        if (!modules.empty())
            refreshModuleParameters(modules);
    }
    pollLearn();
}

void VSTWindowFrame::enablePrograms(bool enable)
{
    programChoice_->Enable(enable);
    getPresetRenameButton()->Enable(enable);
}

void VSTWindowFrame::addProgramName(const std::string& name)
{
    const wxString text = wxString::FromUTF8(name);
    programChoice_->Append(text);
    // Only the first name is selected on arrival, so the choice does not start blank; later names
    // leave the selection alone.
    if (firstProgramPending_) {
        const int found = programChoice_->FindString(text, false);
        if (found != wxNOT_FOUND)
            programChoice_->SetSelection(found);
        firstProgramPending_ = false;
    }
}

void VSTWindowFrame::clearPrograms()
{
    // firstProgramPending_ is not set again, so after a refill the selection has to come from
    // setCurrentProgram.
    programChoice_->Clear();
}

void VSTWindowFrame::setCurrentProgram(int index)
{
    // An index outside the list keeps the selection: with 8 programs, -1 and 8 do nothing.
    if (index >= 0 && index < static_cast<int>(programChoice_->GetCount()))
        programChoice_->SetSelection(index);
}

void VSTWindowFrame::setProgramName(const std::string& name)
{
    const int selected = programChoice_->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    programChoice_->SetString(static_cast<unsigned>(selected), wxString::FromUTF8(name));
    // Selected again so that the renamed item stays the current one whatever replacing its text
    // does to the selection.
    programChoice_->SetSelection(selected);
}

std::string VSTWindowFrame::currentProgramName() const
{
    const int selected = programChoice_->GetSelection();
    return selected == wxNOT_FOUND ? std::string() : programChoice_->GetString(selected).utf8_string();
}

std::string VSTWindowFrame::fxSavePath(const std::string& path, int filterIndex)
{
    wxFileName name(wxString::FromUTF8(path));
    // The index follows the order of the filters in loadOrSave, banks first. An extension already
    // there is replaced: "lead.txt" with filter 1 becomes "lead.fxp".
    name.SetExt(filterIndex == 0 ? "fxb" : "fxp");
    return name.GetFullPath().utf8_string();
}

void VSTWindowFrame::loadOrSave(bool save)
{
    std::string folder;
    readConfigStringValue("Application.vstBanksDir", folder);
    // A remembered folder that no longer exists is dropped, and the dialog gets no starting
    // folder.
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

void VSTWindowFrame::onProgramChosen(wxCommandEvent&)
{
    Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber);
    const int selected = programChoice_->GetSelection();
    if (!preset || selected == wxNOT_FOUND)
        return;
    // The position in the list is used as the preset number, so the names have to be added in
    // program order, from 0.
    preset->setValue(selected);
    commit(preset);
}

void VSTWindowFrame::renamePreset()
{
    const int selected = programChoice_->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    RenameDialog dialog(this, programChoice_->GetString(selected));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string name = dialog.value.utf8_string();
    setProgramName(name);
    // The plug-in takes a writable, zero-terminated text, hence the copy: "Lead" goes over as five
    // bytes.
    std::vector<char> text(name.begin(), name.end());
    text.push_back(0);
    module_->dispatch(vst2::effSetProgramName, 0, 0, text.data());
    if (Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber)) {
        int index = 0;
        preset->getValue(index);
        // This index comes from the preset parameter, not from the choice, so it is checked
        // against the parameter's own list of names before use.
        if (index >= 0 && index < static_cast<int>(preset->getChoices().size()))
            preset->setChoiceAt(name, static_cast<unsigned>(index));
    }
}

void VSTWindowFrame::onClose(wxCloseEvent& event)
{
    ModuleWindowParts::closedByUser(module_);
    show(false);
    // The frame is only hidden, not destroyed, and can be shown again; the veto tells the caller
    // of Close that it stays.
    if (event.CanVeto())
        event.Veto();
}

} // namespace tarvik
