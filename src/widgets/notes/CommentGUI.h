#pragma once
#include "widgets/ContainedPanel.h"

class TextBox;
class wxTextUrlEvent;

namespace tarvik {

class GUIContainer;
class NodletComment;

// The comment module's panel: the comment in a large text area that
// detects addresses. Every keystroke (Return as a line break) reaches the
// module at once; a comment changed elsewhere replaces the text and leaves
// the caret where it was. A click on an address opens web and mail
// addresses only. The area takes the keyboard focus when the window is
// shown. GUI thread only.
class CommentGUI : public ContainedPanel {
public:
    CommentGUI(NodletComment& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    TextBox* textArea() { return area; }

private:
    void onText(wxCommandEvent& event);
    void onTextUrl(wxTextUrlEvent& event);

    NodletComment& module;
    int areaId = 0;
    TextBox* area = nullptr;
};

} // namespace tarvik
