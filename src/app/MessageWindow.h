#pragma once
#include "app/UserMessages.h"

#include <functional>

class wxDialog;
class wxWindow;

namespace tarvik {

// Shows an alert as a modal dialog without parent: the title, the text, an
// information or critical icon, "OK" (and "Cancel"). Its record
// (nodlet::MessageDialog) presses "OK" once 5000 ms have passed (ticks of
// the alert's own clock) unless "Cancel" is there too; an alert shown before
// the GUI timer has its listener list waits for the user. True when it ended
// with OK. GUI thread.
bool showMessageWindow(const UserMessages::Alert& alert);
// Runs show from the event loop once the event being handled has returned:
// the program's deferrer of UserMessages, so that an alert kept by a GUI
// tick comes up outside it and the ticks go on under it. GUI thread.
void showFromEventLoop(std::function<void()> show);

// What a close request (the window manager's close button) for another
// top-level window does while an alert is up, where the toolkit would drop
// it; none set: dropped. GUI thread.
void onCloseRequestWhileAlertUp(std::function<void(wxWindow*)> handler);

// While one lives, a close request for a window other than a modal dialog
// goes to that handler as while an alert is up: for a modal dialog of the
// toolkit's own that comes in the alerts' place (the tip of the day after
// the start-up messages). GUI thread.
struct CloseRequestsWatched {
    CloseRequestsWatched();
    ~CloseRequestsWatched();
    CloseRequestsWatched(const CloseRequestsWatched&) = delete;
    CloseRequestsWatched& operator=(const CloseRequestsWatched&) = delete;
};

} // namespace tarvik

namespace tarvik {

// The modal dialog whose loop runs innermost (the last one shown), null
// when none runs. GUI thread.
wxDialog* innermostModalDialog();
// Ends the innermost modal dialog as if it was cancelled, and the toolkit's
// own message boxes; the ones below it wait until its loop has returned
// (called again then). GUI thread.
// Open menus (a popup menu's loop, a menu bar's menu) close as if dismissed.
void endModalDialogs();
// The menus open now close as if dismissed. GUI thread.
void closeOpenMenus();
// True when the GUI thread runs its main loop itself: no modal dialog, no
// nested loop, no yield. GUI thread.
bool atMainLoopLevel();
// Ends the modal dialogs as endModalDialogs does, and goes on ending them,
// the ones shown from now on included, every 20 ms from a main-loop timer
// of its own while still answers true and the GUI thread has not come back
// to its main loop. A dialog may run inside a GUI tick (the alert of a
// device's notice), which does not tick again until its loop returns, and
// other dialogs may come above it meanwhile: a close request ends them all
// at once. A later call replaces still; null stops it. GUI thread.
void endModalDialogsWhile(std::function<bool()> still);

} // namespace tarvik
