#pragma once
#include <string>
#include <vector>

namespace tarvik {

class NodletApp;

// The seams of the program: the hooks the lower layers declare for it to
// fill (an installed object, a factory, a sink, an opener, a listener), all
// in one place. install() is the first step of both start-ups (with the
// windows: the GUI libraries' set-up too) and fills those the program fills
// itself; uninstall() empties them again at exit. list() names every seam
// the running program must have filled, with what it holds and what the
// program's own implementation is, so that one left empty, or holding a
// stranger, is seen; start-up logs each empty one (logEmpty).
//
// Seams an object fills for its own lifetime are listed, not filled here:
// the media pool (media access, engine media files, file names), the device
// manager (device control, missing MIDI devices), the OSC server (parameter
// registrations), the OSC client (parameter reports), the ReWire mixer side,
// the application object (user messages) and the main window (the Paste item
// of text boxes). A seam whose implementation needs a service looks the
// service up when it is used: install() runs before the services start.
//
// A new seam is one line in install() (and uninstall()) and one row in
// list(): fillHere(...) for an object held here, owned(...) for one that an
// object fills itself, filled(...) for a function. The abstract classes and
// do-nothing virtuals the lower layers declare are ProgramInterfaces', the
// member hooks of single objects ProgramHooks'.
//
// GUI thread.
class ProgramSeams {
public:
    struct Seam {
        std::string name;
        // What the seam holds (null: empty) and what the program's own
        // implementation is (null: the program has none). A function seam
        // holds a mark while it is filled; its own is the same mark.
        const void* holds = nullptr;
        const void* own = nullptr;
        bool holdsOwn() const { return holds && holds == own; }
    };

    static void install(NodletApp& app, bool withWindows);
    static void uninstall();
    // The seams of the running program; those of the windows only when
    // install() was told of them.
    static std::vector<Seam> list(const NodletApp& app);
    // "E: program seam <name> is empty" for each empty one; the core then
    // logs each fallback it takes once (EmptySeams).
    static void logEmpty(const NodletApp& app);
};

} // namespace tarvik
