#pragma once

namespace tarvik {

// Makes the link window one of the main window's tool windows (command
// 1010): built hidden with the main window, placed where it was last time
// (settings "ParameterPoolGUI.*"). Call before the main window builds
// itself; GUI thread.
void installParameterWindows();

} // namespace tarvik
