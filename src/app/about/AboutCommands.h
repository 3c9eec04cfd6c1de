#pragma once

namespace tarvik {

class NodletMainWindow;

// Gives the main window its about box (the About items) and its version
// check (Help > Latest version check). Called before the window builds its
// menus, which enable the items that have a handler.
void installAboutCommands(NodletMainWindow& window);

} // namespace tarvik
