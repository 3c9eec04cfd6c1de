#pragma once
#include <string>
#include <vector>

namespace tarvik {

// Where the OSC application commands may open, import, save, load and unload
// files: only inside the user's document folders ("Application.nodletDir",
// "Application.baseDir", $XDG_DOCUMENTS_DIR or ~/Documents) and media
// folders ("Application.mediaDir", "Application.audioDir",
// "Application.midiDir", "Application.pvocDir"). Any sender on the network
// can name a path, so nothing else of the file system is reachable.
//
// Reads settings and the file system; any non-real-time thread (the OSC
// receive thread calls it).
class OSCPathPolicy {
public:
    // The allowed folders that exist, with links resolved.
    static std::vector<std::string> allowedFolders();
    // True when the path is absolute, has no ".." component and, with links
    // resolved, lies inside an allowed folder. A file that does not exist yet
    // (a save target) needs an existing folder inside. resolved gets the path
    // with links resolved: the one to act on.
    static bool confine(const std::string& path, std::string& resolved);
};

} // namespace tarvik
