#pragma once

class wxWindow;

namespace tarvik::test {

// Asks the window to close as the window manager would (its delete message
// through the X server), without waiting for it.
void askToClose(wxWindow* window);

} // namespace tarvik::test
