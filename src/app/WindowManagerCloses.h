#pragma once

typedef struct _GdkWindow GdkWindow;

namespace tarvik {

// The window manager's close requests (its WM_DELETE_WINDOW message) as the
// X library reads them off the connection, before the toolkit sees them:
// while watched, each goes to take first, and one it takes is dropped there
// and never reaches the toolkit. Unlike the toolkit's event handler, which
// each of its own yields (a clipboard question, a progress dialog) sets
// back, nothing the toolkit does moves this. take runs on the GUI thread,
// inside the X library (it may not call it, nor the toolkit's drawing):
// it gets the toolkit window the request is for. GUI thread.
class WindowManagerCloses {
public:
    using Take = bool (*)(GdkWindow* window);
    // A second watch replaces the first one's take.
    static void watch(Take take);
    static void unwatch();
};

} // namespace tarvik
