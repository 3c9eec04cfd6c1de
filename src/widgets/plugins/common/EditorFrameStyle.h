#pragma once

class wxWindow;

namespace tarvik {

// The style of the frame around a plug-in's own editor: the toolkit's
// default with no task-bar entry, floating on the parent when asked (and
// there is one), and without a resize border and maximise box unless the
// editor may be resized. Frame is the format's request (floatOnParent,
// resizable). Pure functions; any thread.
class EditorFrameStyle {
public:
    static long of(bool floatOnParent, bool resizable, const wxWindow* parent);

    template <class Frame>
    static long of(const Frame& frame, const wxWindow* parent)
    {
        return of(frame.floatOnParent, frame.resizable, parent);
    }
};

} // namespace tarvik
