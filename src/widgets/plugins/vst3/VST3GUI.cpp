/*
 * Runs the window around a VST 3 plug-in's editor view. The constructor builds the rows and the
 * view host and fits the frame to the view; on each GUI tick OnIdle takes the parameter ids that
 * parameterChanged marked. Presets are collected by addPreset and become a menu in
 * rebuildPresetMenu; choosing an item ends in choosePreset, which sets the module's preset
 * parameter. Closing and destruction both go through detachFromModule, which does its work once.
 */
#include "widgets/plugins/vst3/VST3GUI.h"

#include "hosts/common/PluginEditorGeometry.h"
#include "hosts/vst3/NodletVST3.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/dialogs/SelectedTextEntryDialog.h"
#include "widgets/plugins/common/EditorFrameStyle.h"
#include "widgets/plugins/common/PluginEditorPanel.h"
#include "widgets/plugins/common/X11EditorErrors.h"
#include "widgets/plugins/vst3/PresetMenuPlan.h"
#include "widgets/windows/FloatingFrames.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <vector>

namespace tarvik {

void VST3GUI::registerFactory()
{
    VST3EditorWindow::install([](NodletVST3* module, WindowHandle* parent, const Frame& frame) -> VST3EditorWindow* {
        return new VST3GUI(module, reinterpret_cast<wxWindow*>(parent), frame);
    });
}

VST3GUI::VST3GUI(NodletVST3* module, wxWindow* parent, const Frame& frame)
    : module_(module)
    , parent_(parent)
{
    // A width or height of zero or less means that no size is known, and 500 is used instead.
    const int width = frame.width > 0 ? frame.width : 500;
    const int height = frame.height > 0 ? frame.height : 500;
    Create(parent, wxID_ANY, wxString::FromUTF8(frame.title), wxPoint(frame.x, frame.y), wxSize(width, height),
           EditorFrameStyle::of(frame, parent), wxEmptyString);
    // The callback has to run inside buildRows: presetButton_ is used without a check further down
    // in the constructor.
    buildRows(module, RowLook{}, [this](PToolBar* row) {
        presetButton_ = new PPullUpButton(row, PresetButtonId, wxSize(150, 22), wxEmptyString);
        return presetButton_;
    });
    SetSizer(mainSizer_);
    mainSizer_->Layout();
    // The rows only; the view host lies outside the sizer, below them.
    viewHost_ = new PluginEditorPanel(this, wxID_ANY, wxPoint(0, PluginEditorGeometry::kViewTop), wxSize(width, height));
    presetButton_->Enable(false);
    getPresetRenameButton()->Enable(false);
    resizeToView(width, height);

    Bind(wxEVT_CLOSE_WINDOW, &VST3GUI::onClose, this);
    // The toolkit calls the handler bound last first: bound after the rows'
    // commands, this one sees every menu command before them.
    Bind(wxEVT_MENU, &VST3GUI::onPresetItem, this);
    FloatingFrames::add(this);
}

VST3GUI::~VST3GUI()
{
    // Set before anything is torn down, so that parameterChanged stops marking ids from other
    // threads. When the frame was closed by the user, onClose has already detached it and the call
    // below returns at once without touching module_.
    closing_ = true;
    FloatingFrames::remove(this);
    detachFromModule();
    Unbind(wxEVT_CLOSE_WINDOW, &VST3GUI::onClose, this);
    Unbind(wxEVT_MENU, &VST3GUI::onPresetItem, this);
}

void VST3GUI::detachFromModule()
{
    // Both onClose and the destructor come here, and the module must be told only once.
    if (detached_)
        return;
    detached_ = true;
    closing_ = true;
    rememberClosedAt();
    // The view is removed while the view host still exists.
    X11EditorErrors::reassert();
    module_->windowClosed();
    releaseModule();
    if (NodletContext* context = module_->getContext())
        context->removeGuiIdleListener(this);
    // Only this window's own registration is taken back; a callback that belongs to someone else
    // stays.
    if (module_->parameterUpdateCallback() == this)
        module_->setParameterUpdateCallback(nullptr);
}

void VST3GUI::onClose(wxCloseEvent&)
{
    // The module forgets the window at once; the toolkit deletes it later.
    detachFromModule();
    Destroy();
}

void VST3GUI::resizeToView(int width, int height)
{
    // Setting the sizes below can lead back into this method; the nested call is dropped, so the
    // outer one finishes with its own numbers.
    if (resizing_)
        return;
    resizing_ = true;
    // The view host keeps exactly the size asked for. The layout decides how far down it starts
    // and how large the client area must be to hold the rows and the view.
    const EditorFrameLayout::Layout layout = wrapRows(width, height);
    viewHost_->SetSize(0, layout.viewTop, width, height);
    SetClientSize(layout.clientWidth, layout.clientHeight);
    stretchRows(layout.clientWidth);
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
    if (!closing_)
        takeChanged(changedIds_);
    pollLearn();
    X11EditorErrors::reassert();
}

void VST3GUI::refitRows()
{
    // The view keeps its present size; only its position and the frame around it follow the new
    // height of the rows.
    const wxSize view = viewHost_->GetSize();
    resizeToView(view.x, view.y);
}

void VST3GUI::presetNumberChanged(int value)
{
    // Preset 5 is shown by looking up item 1005. Only the button's text changes: neither the
    // parameter nor currentPreset_ is written, so the notification does not cause another change.
    showMenuItemLabel(value + PresetMenuPlan::kFirstItemId);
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
    // FindItem searches the submenus too. GetItemLabelText takes out the mnemonic marks, so an
    // item shown from "&&Bass" puts "&Bass" on the button. An id without an item leaves the text
    // as it was.
    if (wxMenuItem* item = menu->FindItem(id))
        presetButton_->setLabel(item->GetItemLabelText());
}

void VST3GUI::enablePresets()
{
    presetButton_->Enable(true);
}

void VST3GUI::setCurrentPreset(int index)
{
    // Stored only: the button's text follows in the next rebuildPresetMenu, so the index has to be
    // set before that call.
    currentPreset_ = index;
}

void VST3GUI::addPreset(const std::string& menuName, int index)
{
    // A name that is already present keeps its first index, because emplace does not overwrite.
    presetIndices_.emplace(menuName, index);
}

void VST3GUI::rebuildPresetMenu()
{
    // Deleting the menu deletes its submenus with it. The pointer is cleared so that the button
    // holds no dangling menu while the new one is built.
    delete presetButton_->menu;
    presetButton_->menu = nullptr;
    auto* menu = new wxMenu;
    // Submenus by path, with "" as the menu itself. The plan lists a folder before its contents,
    // so each parent is found here; a path not in the map would yield null and fall back to the
    // menu.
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
        // The initial currentPreset_ of -1 matches no preset numbered from 0, and the button then
        // keeps its text.
        if (entry.index == currentPreset_)
            presetButton_->setLabel(wxString::FromUTF8(entry.label));
    }
    presetButton_->menu = menu;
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
    // Saving also works while the preset button is still disabled; its label is then no preset
    // name, and a fixed one is proposed.
    const wxString proposed = presetButton_->IsEnabled() ? presetButton_->GetLabel() : wxString("New Preset");
    SelectedTextEntryDialog dialog(this, _("Preset Name"), _("Save VST3 Preset"), proposed);
    if (dialog.ShowModal() == wxID_OK)
        module_->savePresetFile(dialog.value.utf8_string());
}

void VST3GUI::onPresetItem(wxCommandEvent& event)
{
    // A preset item's id (index + 1000) may equal a button's: what comes
    // from the preset menu is always a preset.
    if (!dynamic_cast<wxMenu*>(event.GetEventObject()) && isRowId(event.GetId()))
        event.Skip();
    else
        choosePreset(event.GetId());
}

void VST3GUI::choosePreset(int id)
{
    // Folder items open submenus and carry no preset.
    if (id < PresetMenuPlan::kFirstItemId || id == PresetMenuPlan::kFolderId || id == PresetMenuPlan::kSubFolderId)
        return;
    // Commands that the rows did not bind end up here as well, so an id counts as a preset only if
    // the menu has an item for it. Item 1007 sets the parameter to 7, which commit then passes on.
    Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber);
    if (!preset || !presetButton_->menu || !presetButton_->menu->FindItem(id))
        return;
    showMenuItemLabel(id);
    preset->setValue(id - PresetMenuPlan::kFirstItemId);
    commit(preset);
}

void VST3GUI::learnTargets(bool learning)
{
    // While learning is on, the module reports moved parameters to this window's parameterUpdated;
    // turning it off clears the callback.
    module_->setParameterUpdateCallback(learning ? this : nullptr);
}

} // namespace tarvik
