#include "widgets/questions/ToolkitQuestions.h"

#include "widgets/questions/ToolkitTexts.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

namespace tarvik {

ToolkitQuestions::ToolkitQuestions(ParentWindow parent) : parent_(std::move(parent)) {}

wxWindow* ToolkitQuestions::parent() const
{
    return parent_ ? parent_() : nullptr;
}

bool ToolkitQuestions::askYesNo(const std::string& message, const std::string& caption)
{
    // The toolkit's own message dialog shows no icon under GTK 3; this one
    // draws the question mark itself.
    wxGenericMessageDialog dialog(parent(), wxGetTranslation(toolkitText(message)),
                                  wxGetTranslation(toolkitText(caption)), wxYES_NO | wxICON_QUESTION);
    // Without a Cancel button the toolkit takes a close or Escape for the
    // affirmative button: only Yes says yes.
    dialog.SetEscapeId(wxID_NO);
    return dialog.ShowModal() == wxID_YES;
}

bool ToolkitQuestions::chooseFile(const std::string& message, const std::string& folder, const std::string& name,
                                  std::string& chosen)
{
    wxFileDialog dialog(parent(), toolkitText(message), toolkitPath(folder), toolkitPath(name), wxEmptyString,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    // The toolkit names its native dialogs itself.
    dialog.SetName("filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = systemPath(dialog.GetPath());
    return !chosen.empty();
}

} // namespace tarvik
