// The module actions of the context menus, taken and not yet carried out.
#include "editor/canvas/Patchbay.h"

namespace tarvik {

// Every handler here has an empty body, so its command changes neither the scene nor the group. As
// none of them calls Skip on the event, wxWidgets regards a command that reaches one as handled
// and looks for no further handler.
void Patchbay::OnReplace(wxCommandEvent&) {}
void Patchbay::onReplaceWithPaste(wxCommandEvent&) {}
void Patchbay::onAlign(wxCommandEvent&) {}
void Patchbay::onGroupSelection(wxCommandEvent&) {}
void Patchbay::onSaveCurrentGroup(wxCommandEvent&) {}
void Patchbay::onSaveSelectedGroup(wxCommandEvent&) {}
void Patchbay::onGroupProperties(wxCommandEvent&) {}
void Patchbay::onCurrentGroupProperties(wxCommandEvent&) {}
void Patchbay::onSelectAll(wxCommandEvent&) {}
void Patchbay::onExpand(wxCommandEvent&) {}
void Patchbay::onParentGroup(wxCommandEvent&) {}
void Patchbay::onGroupParameters(wxCommandEvent&) {}
void Patchbay::onPolyphonicAdapter(wxCommandEvent&) {}
void Patchbay::onDSPAdapter(wxCommandEvent&) {}
void Patchbay::onColour(wxCommandEvent&) {}
void Patchbay::onLocate(wxCommandEvent&) {}

} // namespace tarvik
