#pragma once

class wxWindow;

namespace tarvik::test {

// Whether the top-level window of upper is stacked above that of lower on
// the display, as the X server orders the root window's children (bottom
// first); with a window manager each frame counts by the child of the root
// that holds it. False when either window has no X window yet.
bool stackedAbove(wxWindow* upper, wxWindow* lower);

} // namespace tarvik::test
