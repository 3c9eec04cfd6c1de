#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The file and folder dialogs a hosted plug-in asks the host for. The core
// declares them; the GUI library installs the toolkit's dialogs at start-up
// (without one, every request counts as cancelled).
//
// Threads: GUI thread (the dialogs are modal); install at start-up.
class PluginFileChooser {
public:
    enum Kind { OpenFile, SaveFile, OpenFiles, ChooseFolder };
    struct Request {
        Kind kind = OpenFile;
        std::string title;
        std::string initialFolder;  // empty: the toolkit's default
        // (name, extension) per file type, in the plug-in's order.
        std::vector<std::pair<std::string, std::string>> types;
    };

    virtual ~PluginFileChooser() = default;
    // False when the user cancelled; otherwise the chosen paths (one unless
    // OpenFiles).
    virtual bool choose(const Request& request, std::vector<std::string>& paths) = 0;

    // The wildcard text of the toolkit's file dialog for the types:
    // "name (*.ext)|*.ext" joined by "|".
    static std::string wildcard(const Request& request);

    static void install(PluginFileChooser* chooser);
    static PluginFileChooser* installed();
};

} // namespace tarvik
