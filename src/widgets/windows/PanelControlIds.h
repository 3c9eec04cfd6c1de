#pragma once

namespace tarvik {

class GUIContainer;

// Control ids for a module panel: `count` consecutive ids drawn one by one
// from the module window's nextControlId (so a window's first panel id is
// 221); a panel built without a module window (tests, previews) takes them
// from a counter of its own past the window ids. Returns the first id.
// GUI thread only.
int takeControlIds(GUIContainer* window, int count);

} // namespace tarvik
