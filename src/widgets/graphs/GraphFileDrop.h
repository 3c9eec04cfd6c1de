#pragma once
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;

// Files dropped on a table editor (lookup table, FIR table): each goes
// into the media pool (failures are shown); the first one the pool loads
// anew as an audio file becomes the value of the module's audio-file
// parameter, announced to its listeners. A file the pool held already
// changes nothing. GUI thread only.
struct GraphFileDrop {
    static void dropAudio(Nodlet& module, int audioFileParameterId, const std::vector<std::string>& paths);
};

} // namespace tarvik
