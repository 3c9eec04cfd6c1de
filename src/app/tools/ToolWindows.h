#pragma once

namespace tarvik {

// Registers the makers of the media pool, group manager and ReWire devices
// windows with the main window (by their menu ids). Called before the main
// window builds its tool windows.
void installToolWindows();

} // namespace tarvik
