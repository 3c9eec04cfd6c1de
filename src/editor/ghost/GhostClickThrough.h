#pragma once
#include <wx/gdicmn.h>

#include <vector>

class wxMouseEvent;
class wxTopLevelWindow;
class wxWindow;

namespace tarvik {

// Ghost mode's click-through: with the main window drawn translucent, a
// Shift-press on the canvas over one of our other visible top-level windows
// brings that window to the front instead of acting on the canvas; with Ctrl
// held too, every such window comes to the front. GUI thread only.
class GhostClickThrough {
public:
    struct Candidate {
        wxRect screenRect;
        bool shown = false;
        bool isMain = false;
    };

    // The candidates to raise for a press at screenPoint (bounds included),
    // in the order given; all of them or only the first.
    static std::vector<size_t> pick(const std::vector<Candidate>& windows, const wxPoint& screenPoint, bool all);

    // Applies the rule to a left press on canvas: false when ghost mode is
    // off ("MainWindow.ghostMode"), Shift is not held or no window was
    // raised, and the press goes on as usual.
    static bool handlePress(wxWindow* canvas, const wxMouseEvent& event);
};

} // namespace tarvik
