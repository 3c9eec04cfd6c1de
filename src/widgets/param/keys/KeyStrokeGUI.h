#pragma once
#include "widgets/ContainedPanel.h"

namespace tarvik {

class KeyStroke;

// The key stroke module's panel: a note that the window must have the
// keyboard focus. Key presses and releases that reach the panel or its
// window go to the module (KeyStroke::onKey). GUI thread only.
class KeyStrokeGUI : public ContainedPanel {
public:
    KeyStrokeGUI(KeyStroke& module, wxWindow* parent, GUIContainer* window = nullptr);

private:
    void onKeyEvent(wxKeyEvent& event);

    KeyStroke& module_;
};

} // namespace tarvik
