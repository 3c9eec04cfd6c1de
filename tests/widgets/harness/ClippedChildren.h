#pragma once
#include <string>
#include <vector>

class wxWindow;

namespace tarvik::test {

// The shown windows inside `top` whose content does not fit where it is
// shown, one line each ("<path>: <what>"):
// - a child whose rectangle leaves its parent's client area, unless the
//   parent scrolls that way (then the rectangle must lie in its virtual
//   area);
// - a label, choice or check box smaller than the size its text needs, or a
//   text field lower than a line of its text: the toolkit cuts them off.
// The frame's own status bar and tool bar sit outside its client area by
// design and are checked only inside.
std::vector<std::string> clippedChildren(wxWindow* top);

} // namespace tarvik::test
