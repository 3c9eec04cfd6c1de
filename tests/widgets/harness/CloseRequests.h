#pragma once

class wxWindow;

namespace tarvik::test {

// Asks the window to close as the window manager would (a delete event from
// outside the program), without waiting for it.
void askToClose(wxWindow* window);

} // namespace tarvik::test
