#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;

namespace tarvik {

// Keeps the outer size a window was given when its window manager first
// tells the size of its decorations. The toolkit sizes a window before that
// with the decorations of the window last placed; when those differ (a
// question without a resize handle before a frame with one), it keeps the
// inner size instead, and the window comes up that much larger than asked,
// a patch saving it larger at every start. Only the first report after the
// window is watched counts, and nothing is changed for a window maximized
// or full screen then. GUI thread; before the window is shown, and again
// before it is shown after a hide, with the size it had (a call while a
// watch is pending does nothing). Without a size given, the size the window
// has when the report comes is kept. `then`, when given, runs after the size
// is put back (the decorations known, a least size can be measured).
void keepOuterSize(wxTopLevelWindow* frame, wxSize had = wxDefaultSize, std::function<void()> then = {});

} // namespace tarvik
