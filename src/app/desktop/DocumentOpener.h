#pragma once
#include <string>

namespace tarvik {

// Where files handed over by the desktop (a later start of the program, the
// command line) go: patches into the main window, behind the save-changes
// question; everything else into the media pool. A patch that comes while
// start-up runs waits in the pending document until start-up opens it.
// GUI thread.
class DocumentOpener {
public:
    // What the opener works on; the application gives the real parts.
    class Target {
    public:
        virtual ~Target() = default;
        virtual bool hasInstance() const = 0;
        virtual bool hasMainWindow() const = 0;
        // The save-changes question: true when the current patch may go.
        virtual bool askSaveChanges() = 0;
        virtual void openPatch(const std::string& path) = 0;
        virtual void loadMedia(const std::string& path) = 0;
    };

    // A patch: the extension is "nodlet" in any case.
    static bool isPatch(const std::string& path);

    // Opens path as the rules say. startupDone and pending are the
    // application's; a patch opened here directly leaves pending empty, so
    // start-up's last step does not open it a second time.
    static void open(const std::string& path, Target& target, bool& startupDone, std::string& pending);

    // Start-up's last step: opens the patch still pending (once) through the
    // save-changes question.
    static void openPending(Target& target, std::string& pending);
};

} // namespace tarvik
