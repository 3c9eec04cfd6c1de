#pragma once

namespace tarvik {

// The process-wide X error handler for plug-in editors. A plug-in draws its
// editor through an X connection of its own; an error on it (a window of
// ours that went away, a bad request) would end the process with the
// library's default handler. Ours logs such errors and carries on; errors on
// the toolkit's own connection go on to the toolkit's handler. A plug-in may
// install a handler of its own: reassert puts ours back after each call into
// an editor.
//
// GUI thread (the handler itself runs on whatever thread made the request).
class X11EditorErrors {
public:
    // Once the toolkit runs on X11; later calls only reassert.
    static void install();
    static void reassert();
    // X errors of plug-in connections logged so far.
    static int loggedErrors();
};

} // namespace tarvik
