#pragma once

namespace tarvik {

// The toolkit keeps one record of a window manager's decorations for every
// window of a kind (title and border), updated from each window's reported
// frame extents, and places every such window by it. A window manager that
// lets go of a window it hid reports that window's extents as nothing, and
// a window moving just then is placed as if it had no frame: the main
// window's stored place (and a patch's) comes out off by its title bar.
// install keeps those reports of a window that has been on the screen and
// is no longer from the toolkit; every other report passes as it came.
// Installed once on the GUI thread; a second call does nothing.
void installFrameExtentsGuard();

} // namespace tarvik
