#pragma once
#include "app/tools/ToolFrame.h"

namespace tarvik {

// What the three OSC tool windows add to the tool frame: their frame style
// (resizable or not) and a size that follows their controls, which some
// measure larger once on screen than before. GUI thread only.
class OSCToolFrame : public ToolFrame {
protected:
    OSCToolFrame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size, bool resizable,
                 const char* frameName);

    // Fits the frame to its sizer, makes that its minimum size and restores
    // the saved geometry. Call once the controls are built.
    void finishLayout();

private:
    void onShowFrame(wxShowEvent& event);
    // Grows the frame to what its controls need once they are on screen,
    // and makes that its minimum.
    void fitToShownContent();

    bool fittedOnScreen_ = false;
};

} // namespace tarvik
