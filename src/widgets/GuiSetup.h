#pragma once

namespace tarvik {

// What the GUI libraries need before the first window is made: the image
// readers of the toolkit and the display lookup of window placement
// (NodletGUI), the module windows with the generic panel as the core's
// window factories, the slave device's wait dialog, the guard on the
// decorations windows are placed by, scroll bars that stay
// on screen and the progress dialog of the core's long tasks. The
// application calls init once on the GUI thread
// after the toolkit has started (GUI test mains do the same).
class GuiSetup {
public:
    static void init();
    // Before the toolkit starts: GTK runs on its X11 back end (XWayland
    // under Wayland), where plug-in editors are embedded as X11 windows.
    static void chooseBackend();
};

} // namespace tarvik
