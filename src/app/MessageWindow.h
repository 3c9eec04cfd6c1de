#pragma once
#include "app/UserMessages.h"

namespace tarvik {

// Shows an alert as a modal dialog without parent: the title, the text, an
// information or critical icon, "OK" (and "Cancel"). The GUI timer presses
// "OK" once 5000 ms of its ticks have passed; an alert shown before the
// timer has its listener list waits for the user. True when it ended with
// OK. GUI thread.
bool showMessageWindow(const UserMessages::Alert& alert);

} // namespace tarvik
