#pragma once
#include "hosts/common/PluginEditorGeometry.h"

namespace tarvik {

// Where a plug-in window puts its parts for an editor view: the view at the
// left edge below the tool rows, and the client area exactly around it, so
// no empty strip is left beside or below the editor, and a window manager's
// decorations are added outside it. A frame sized this way has the same
// size at every opening of the same view, so a saved window reopens as it
// was. Rows wider than the view break into lines first (PToolBar::wrapTo),
// which makes them taller and moves the view down.
// Pure functions; any thread.
class EditorFrameLayout {
public:
    struct Layout {
        int viewTop = 0;
        int clientWidth = 0;
        int clientHeight = 0;
    };

    static Layout forView(int viewWidth, int viewHeight, int rowsHeight)
    {
        Layout out;
        out.viewTop = PluginEditorGeometry::viewTopFor(rowsHeight);
        out.clientWidth = viewWidth > 0 ? viewWidth : 0;
        out.clientHeight = out.viewTop + (viewHeight > 0 ? viewHeight : 0);
        return out;
    }
};

} // namespace tarvik
