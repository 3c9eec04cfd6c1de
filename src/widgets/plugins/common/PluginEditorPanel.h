#pragma once
#include <wx/panel.h>

namespace tarvik {

// The panel a plug-in's own editor lives in, for every plug-in format: a
// borderless panel with a native X11 window of its own, whose id the
// plug-in gets as the parent of its editor (effEditOpen, an attached view).
// The plug-in makes its editor as an X11 child window of the panel on its
// own connection; the panel measures that child and never paints over it.
// The toolkit must run on its X11 back end (GuiSetup::chooseBackend).
//
// GUI thread only.
class PluginEditorPanel : public wxPanel {
public:
    PluginEditorPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The panel's X11 window id (made native on the first call); 0 when the
    // toolkit runs on no X11 display.
    unsigned long nativeWindowId();
    // The size of the first child window a plug-in made in the panel; false
    // when there is none.
    bool viewSize(int& width, int& height);
    // How many child windows the panel holds now.
    int childWindowCount();
    // Puts the plug-in's first child window back at the panel's top left
    // (a view that resized itself may have moved).
    void moveViewToOrigin();

private:
    void* xDisplay();
    unsigned long xid_ = 0;
};

} // namespace tarvik
