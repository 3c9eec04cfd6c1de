#pragma once
#include <cstdint>
#include <string>

namespace tarvik::takes {

// File names of recordings that modules write from their idle pass (audio
// takes, MIDI buffers, frozen spectra). GUI or idle thread only.

// A file name split at the last "." of its last path component; a name
// without one gets the default extension. "/tmp/a.b/take" -> "/tmp/a.b/take"
// + default, "take.aiff" -> "take" + "aiff".
struct SplitName {
    std::string base;
    std::string extension;
};
SplitName splitName(const std::string& path, const std::string& defaultExtension);

// base + "_" + counter (at least four digits) [+ "_" + channel] + "." + extension.
std::string numbered(const SplitName& name, uint64_t counter, int channel = -1);

// base [+ "_" + channel] + "." + extension: an unnumbered take, or one file
// of an unnumbered take split over several files.
std::string plain(const SplitName& name, int channel = -1);

// base + "_" + counter (four digits) [+ "_" + channel] + "_" + local time
// "%Y-%m-%d_%H-%M-%S" + "." + extension: the name of a take that must not
// replace an existing file. Without a counter (-1) the stamp follows the base
// (and the channel, when there is one).
std::string stamped(const SplitName& name, int64_t counter, int channel = -1);

// The local time as "%Y-%m-%d_%H-%M-%S".
std::string localStamp();

// The smallest counter >= from whose numbered file (channel 0 when mono, or
// the plain numbered name) does not exist yet, so a new session continues
// past the takes already on disk instead of replacing them.
uint64_t firstFreeCounter(const SplitName& name, uint64_t from, bool perChannel);

// True for a name that can only mean a file inside a folder: not empty, not
// "." or "..", no "/" and no NUL. Remote peers (OSC) may name nothing else.
bool isPlainFileName(const std::string& name);

// <user application data>/Tarvik/Nodlet/<leaf>, made when missing; empty when
// the system has no such folder or it cannot be made.
std::string userFolder(const std::string& leaf);

// The path a remote "filename_set" may set: folder/name for a plain name in
// the user's folder, empty (with a log line naming who refused) otherwise.
std::string remoteFileName(const std::string& name, const std::string& leaf, const char* who);

} // namespace tarvik::takes
