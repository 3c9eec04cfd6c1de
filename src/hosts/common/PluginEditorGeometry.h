#pragma once

namespace tarvik {

// The size rules of a window that hosts a plug-in's own editor, the same for
// every plug-in format: the editor's view sits below the window's two tool
// rows, and a side a plug-in asks for is used only within sane bounds.
// Pure functions; any thread.
class PluginEditorGeometry {
public:
    // Height of the two tool rows: the view's top edge in the client area.
    static constexpr int kViewTop = 50;
    // The frame's outer height for a view: the view's height plus this.
    static constexpr int kFrameExtraHeight = 70;
    // The client height for a plug-in's own size request: its height plus this.
    static constexpr int kRequestExtraHeight = 57;
    // The largest side taken from a plug-in, and what stands in for one
    // outside 1 .. kMaxSide (nothing, garbage, or negative).
    static constexpr int kMaxSide = 5280;
    static constexpr int kFallbackSide = 400;

    static int boundSide(int side) { return side <= 0 || side > kMaxSide ? kFallbackSide : side; }
    // viewTop: where the view starts when the window's rows need more
    // than kViewTop (larger controls); the view moves down by the difference.
    static int viewTopFor(int rowsHeight) { return rowsHeight > kViewTop ? rowsHeight : kViewTop; }
    static int frameHeightForView(int viewHeight, int viewTop = kViewTop)
    {
        return viewHeight + kFrameExtraHeight + viewTop - kViewTop;
    }
    static int clientHeightForRequest(int requestHeight, int viewTop = kViewTop)
    {
        return requestHeight + kRequestExtraHeight + viewTop - kViewTop;
    }
};

} // namespace tarvik
