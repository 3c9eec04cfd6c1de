#pragma once
#include "widgets/controls/text/StaticText.h"

class ChangeableStaticTextListener;

// A label the user renames by double-clicking it: the rename dialog opens
// with its text; OK sets the label to the text as entered (empty or
// unchanged included) and tells the listener. GUI thread only.
class ChangeableStaticText : public StaticText {
public:
    ChangeableStaticText();
    ChangeableStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size,
                         ChangeableStaticTextListener* listener);

    // Runs the rename dialog as a double click does; true when it ended with OK.
    bool rename();

private:
    void onDoubleClick(wxMouseEvent& event);

    ChangeableStaticTextListener* listener = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ChangeableStaticText);
};
