#pragma once
#include <wx/panel.h>

#include <string>

class StaticText;

namespace tarvik {

class Parameter;
class PButton;

// The control of a "File Selector" row: the file name a string parameter
// holds and a "..." button (id 10000) that opens a save or load dialog for
// audio, MIDI or phase-vocoder files, as the parameter's "fileOperation" and
// "fileType" properties say (FileSelectorRules). A confirmed dialog writes
// the path into the parameter, tells the module and remembers the folder
// per media kind; the panel never touches the file. GUI thread only.
class FileSelectorPanel : public wxPanel {
public:
    static constexpr int kButtonId = 10000;

    FileSelectorPanel(wxWindow* parent, wxWindowID id, Parameter* parameter, bool applySkin);

    // Enables or disables the button too, so the whole row follows.
    bool Enable(bool enable = true) override;
    // Shows the file-name part of the path (empty for an empty path).
    void setPath(const std::string& path);
    // The handler of the "..." button.
    void chooseFile(wxCommandEvent& event);

    wxString labelText() const;
    PButton* button() const { return button_; }

    // Where a confirmed dialog's answer goes, also for tests (no dialog):
    // stores the path (with the save extension rule), the folder setting,
    // and tells the module.
    void accept(const std::string& path, const std::string& folder, int filterIndex);

private:
    Parameter* parameter_;
    PButton* button_ = nullptr;
    StaticText* label_ = nullptr;
};

} // namespace tarvik
