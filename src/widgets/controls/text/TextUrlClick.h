#pragma once

class wxTextUrlEvent;
class wxWindow;

namespace tarvik {

// A left-button press on an address that a text area with URL detection
// found: the address is cut from the area (the window with the event's id
// under owner) and handed to startBrowser, which opens only web and mail
// addresses, through the launcher and never a shell. Other mouse events
// are left alone. The event is passed on either way. GUI thread only.
void openClickedUrl(wxWindow* owner, wxTextUrlEvent& event);

} // namespace tarvik
