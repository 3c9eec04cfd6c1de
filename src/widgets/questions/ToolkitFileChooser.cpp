/*
 * Turns one request into one modal dialog and fills the caller's list with the chosen paths as
 * system bytes. Dismissing the dialog gives false and an empty list.
 */
#include "widgets/questions/ToolkitFileChooser.h"

#include "widgets/questions/ToolkitTexts.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace tarvik {

ToolkitFileChooser::ToolkitFileChooser(ParentWindow parent) : parent_(std::move(parent)) {}

bool ToolkitFileChooser::choose(const Request& request, std::vector<std::string>& paths)
{
    // Cleared before anything is shown, so a cancelled dialog cannot leave paths from an earlier
    // call in the caller's list.
    paths.clear();
    wxWindow* parent = parent_ ? parent_() : nullptr;
    const wxString title = toolkitText(request.title);
    if (request.kind == ChooseFolder) {
        wxDirDialog dialog(parent, title, wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize,
                           "wxDirCtrl");
        // The toolkit names its native dialogs itself.
        dialog.SetName("wxDirCtrl");
        if (dialog.ShowModal() != wxID_OK)
            return false;
        paths.push_back(systemPath(dialog.GetPath()));
        return true;
    }
    long style = wxFD_OPEN;
    if (request.kind == SaveFile)
        style = wxFD_SAVE;
    else if (request.kind == OpenFiles)
        style = wxFD_OPEN | wxFD_MULTIPLE;
    wxFileDialog dialog(parent, title, toolkitPath(request.initialFolder), wxEmptyString,
                        toolkitText(wildcard(request)), style, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetName("filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // With wxFD_MULTIPLE the toolkit wants the choice read through GetPaths, since GetPath stands
    // for a single file; the other two kinds take that branch.
    if (request.kind == OpenFiles) {
        wxArrayString chosen;
        dialog.GetPaths(chosen);
        for (const wxString& path : chosen)
            paths.push_back(systemPath(path));
    } else {
        paths.push_back(systemPath(dialog.GetPath()));
    }
    return !paths.empty();
}

} // namespace tarvik
