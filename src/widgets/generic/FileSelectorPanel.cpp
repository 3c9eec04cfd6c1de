/*
 * Shows the file name held by a parameter and lets the user replace it through a file dialog.
 * chooseFile turns the parameter's properties into a title, style and filter and hands a confirmed
 * answer to accept, which stores the folder and path and announces the change. Both read the file
 * type from the parameter themselves, so accept also works without a dialog. The parameter is
 * borrowed: it must not be null and must outlive the panel.
 */
#include "widgets/generic/FileSelectorPanel.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "platform/preferences/Settings.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/FileSelectorRules.h"
#include "widgets/generic/MediaFileDialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <filesystem>

namespace tarvik {

namespace {

// The fallback covers a property that is absent or cannot be read; one that is present but empty
// comes back as empty text.
std::string propertyOr(const Parameter* parameter, const char* key, const char* fallback)
{
    std::string value;
    if (!parameter->hasProperty(key) || !parameter->getProperty(key, value))
        return fallback;
    return value;
}

} // namespace

FileSelectorPanel::FileSelectorPanel(wxWindow* parent, wxWindowID id, Parameter* parameter, bool applySkin)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
    , parameter_(parameter)
{
    if (applySkin)
        applySkinBackground(this);
    button_ = new PButton(this, kButtonId, "...");
    button_->Bind(wxEVT_MENU, &FileSelectorPanel::chooseFile, this, kButtonId);

    std::string value;
    parameter_->getValueText(value);
    const wxString text =
        value.empty() ? _("No Selection               ") : wxString::FromUTF8(FileSelectorRules::fileName(value));
    label_ = new StaticText(this, wxID_ANY, text);

    auto* sizer = new wxFlexGridSizer(1, 0, 0);
    sizer->SetFlexibleDirection(wxBOTH);
    sizer->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    sizer->AddGrowableRow(0);
    sizer->AddGrowableCol(0);
    sizer->Add(label_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(button_, 0, wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
}

bool FileSelectorPanel::Enable(bool enable)
{
    button_->Enable(enable);
    return wxPanel::Enable(enable);
}

// Changes the label only, not the parameter. An empty path blanks the label instead of bringing
// back the "No Selection" text.
void FileSelectorPanel::setPath(const std::string& path)
{
    label_->SetLabel(path.empty() ? wxString() : wxString::FromUTF8(FileSelectorRules::fileName(path)));
}

wxString FileSelectorPanel::labelText() const
{
    return label_->GetLabel();
}

void FileSelectorPanel::chooseFile(wxCommandEvent&)
{
    const std::string operation = propertyOr(parameter_, "fileOperation", "save");
    const FileSelectorRules::Type type = FileSelectorRules::typeOf(propertyOr(parameter_, "fileType", "audio"));
    // An operation or type outside the known words makes the button do nothing.
    if ((operation != "save" && operation != "load") || type == FileSelectorRules::UnknownType)
        return;
    std::string folder;
    readConfigStringValue(FileSelectorRules::folderSetting(type), folder);
    std::error_code error;
    // A remembered folder may have gone since; it is then dropped and the dialog picks its own
    // starting place. The error_code overload reports failure as false instead of throwing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        folder.clear();

    int32_t preferred = 0;
    readConfigIntValue("DiskIO.preferredFormat", preferred);
    wxString title = _("Select a file");
    std::string filter;
    // The save settings are the starting point; the load branch replaces the style, since an
    // overwrite prompt belongs to saving only.
    long style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    if (operation == "save") {
        filter = FileSelectorRules::saveFilter(type, preferred);
    } else {
        style = wxFD_OPEN;
        if (type == FileSelectorRules::PVOC) {
            title = _("Open a PVOC file");
            filter = FileSelectorRules::pvocLoadFilter();
        } else {
            title = type == FileSelectorRules::Audio ? _("Open an audio file") : _("Open a MIDI file");
            filter = MediaFileDialog::wildcard(type == FileSelectorRules::Audio ? MediaFileDialog::Audio
                                                                                : MediaFileDialog::MIDI);
        }
    }
    wxFileDialog dialog(this, title, wxString::FromUTF8(folder), wxString(), wxString::FromUTF8(filter), style,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    const int answer = dialog.ShowModal();
    // The module window stays in front of the main window.
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->Raise();
    if (answer != wxID_OK)
        return;
    // -1 tells accept that no extension rule applies, so a loaded path is stored exactly as
    // chosen.
    accept(dialog.GetPath().utf8_string(), dialog.GetDirectory().utf8_string(),
           operation == "save" ? dialog.GetFilterIndex() : -1);
}

void FileSelectorPanel::accept(const std::string& path, const std::string& folder, int filterIndex)
{
    const FileSelectorRules::Type type = FileSelectorRules::typeOf(propertyOr(parameter_, "fileType", "audio"));
    if (type == FileSelectorRules::UnknownType)
        return;
    writeConfigStringValue(FileSelectorRules::folderSetting(type), folder);
    std::string result = path;
    // With preferred format 1 and filter 0, "/a/take" becomes "/a/take.wav". The preferred format
    // matters here because it decides which audio format filters 0 and 1 stand for.
    if (filterIndex >= 0) {
        int32_t preferred = 0;
        readConfigIntValue("DiskIO.preferredFormat", preferred);
        result = FileSelectorRules::savedName(type, path, filterIndex, preferred);
    }
    label_->SetLabel(wxString::FromUTF8(FileSelectorRules::fileName(result)));
    // The value is set before the update is fired, so a listener that reads the parameter finds
    // the new path. Without an owner the path is stored and nobody is told.
    parameter_->setValue(result);
    if (ParameterSource* owner = parameter_->getOwner())
        owner->fireParameterUpdate(parameter_, true);
}

} // namespace tarvik
