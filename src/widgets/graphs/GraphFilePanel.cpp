/*
 * Keeps an audio-file choice in step with a module parameter and with the media pool. A derived
 * panel makes the controls, sets its sizer and then joins the pool. From there entries change by
 * two paths: syncAudioFileChoice compares the whole list with the parameter's choices, while
 * fileAdded and fileRemoved handle single names from the pool. A user's selection goes back to the
 * parameter through chooseAudioFile.
 */
#include "widgets/graphs/GraphFilePanel.h"

#include "document/media/MediaPool.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/generic/MediaFileDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace tarvik {

GraphFilePanel::GraphFilePanel(wxWindow* parent, Nodlet& module, int fileParameterId)
    : ContainedPanel(parent), fileModule_(module), fileParameterId_(fileParameterId)
{
}

GraphFilePanel::~GraphFilePanel()
{
    // The pool holds a pointer to this panel, so the panel must leave before it is gone. With no
    // pool there is nothing to leave.
    if (MediaPool* pool = MediaPool::existing())
        pool->removeUser(MediaPool::Audio, this);
}

Choice* GraphFilePanel::makeAudioFileChoice(int id)
{
    audioFile_ = new Choice(this, id);
    syncAudioFileChoice();
    return audioFile_;
}

PButton* GraphFilePanel::makeSelectFilesButton(int id)
{
    selectFiles_ = new PButton(this, id, _("Select file(s)"));
    // PButtons send their clicks as menu commands.
    selectFiles_->Bind(wxEVT_MENU, [this](wxCommandEvent&) { openMediaFileDialog(this, MediaFileDialog::Audio); });
    return selectFiles_;
}

void GraphFilePanel::joinMediaPool()
{
    if (MediaPool* pool = MediaPool::existing()) {
        // Removing first keeps a repeated call from entering the panel twice.
        pool->removeUser(MediaPool::Audio, this);
        pool->addUser(MediaPool::Audio, this);
    }
}

void GraphFilePanel::syncAudioFileChoice()
{
    Parameter* file = fileModule_.getParameter(fileParameterId_);
    if (!file || !audioFile_)
        return;
    const std::vector<std::string> choices = file->getChoices();
    // Runs from the end, since a deletion shifts the entries behind it. With entries a, b, d and
    // choices a, c, it drops d, then b, and the next loop appends c.
    for (unsigned i = audioFile_->GetCount(); i-- > 0;)
        if (std::find(choices.begin(), choices.end(), audioFile_->GetString(i).utf8_string()) == choices.end())
            audioFile_->Delete(i);
    for (const std::string& choice : choices)
        if (audioFile_->FindString(wxString::FromUTF8(choice), true) == wxNOT_FOUND)
            audioFile_->Append(wxString::FromUTF8(choice));
    // A text that is not in the list gives wxNOT_FOUND, which leaves nothing selected.
    audioFile_->SetSelection(audioFile_->FindString(wxString::FromUTF8(file->getStringValue()), true));
    fitAudioFileChoice();
}

// A longer name widens the choice, the panel and, when needed, the window
// (which only grows). Nothing while the panel is being built.
void GraphFilePanel::fitAudioFileChoice()
{
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    // The cached best size must go first, or the sizer would measure the choice without its new
    // entries.
    audioFile_->InvalidateBestSize();
    const wxSize needed = ClientToWindowSize(sizer->GetMinSize());
    const wxSize had = GetMinSize();
    // Each dimension grows on its own: a need of 300 x 400 against a minimum of 320 x 380 gives
    // 320 x 400.
    if (needed.x > had.x || needed.y > had.y) {
        SetMinSize(wxSize(std::max(needed.x, had.x), std::max(needed.y, had.y)));
        wxWindow* top = wxGetTopLevelParent(this);
        if (top && top != this && top->GetSizer()) {
            const wxSize fitting = top->GetSizer()->ComputeFittingWindowSize(top);
            top->SetMinSize(fitting);
            const wxSize size = top->GetSize();
            top->SetSize(wxSize(std::max(size.x, fitting.x), std::max(size.y, fitting.y)));
            top->Layout();
        }
    }
    Layout();
}

void GraphFilePanel::chooseAudioFile()
{
    Parameter* file = fileModule_.getParameter(fileParameterId_);
    if (!file || !audioFile_)
        return;
    file->setValue(audioFile_->GetStringSelection().utf8_string());
    commitParameter(&fileModule_, file);
}

void GraphFilePanel::fileAdded(const std::string&, const std::string& name, int32_t)
{
    // The name may already be there from an earlier sync, and a second entry would be a duplicate.
    // The comparison is case-sensitive.
    if (audioFile_ && audioFile_->FindString(wxString::FromUTF8(name), true) == wxNOT_FOUND) {
        audioFile_->Append(wxString::FromUTF8(name));
        fitAudioFileChoice();
    }
}

void GraphFilePanel::fileRemoved(const std::string&, const std::string& name, int32_t)
{
    if (!audioFile_)
        return;
    const int at = audioFile_->FindString(wxString::FromUTF8(name), true);
    if (at != wxNOT_FOUND)
        audioFile_->Delete(static_cast<unsigned>(at));
}

} // namespace tarvik
