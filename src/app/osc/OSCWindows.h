#pragma once

namespace tarvik {

// Registers the makers of the "OSC Server", "OSC Client Config" and "OSC
// Monitor" windows with the main window under their menu commands, so the
// main window builds them (hidden) with its other tool windows. GUI thread,
// before the main window builds its windows.
void installOSCWindows();

} // namespace tarvik
