#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;

// What a scan learned of one plug-in: enough to list it in the palette and
// to create its module again by type id.
struct PluginDescription {
    std::string typeId;       // unique within the format ("<id>" or "<id>_<ins>_<outs>")
    std::string name;         // display name
    std::string vendor;
    std::string bundlePath;   // what the format loads
    std::string category;
    int32_t inputs = 0;
    int32_t outputs = 0;
    bool isInstrument = false;
    bool usesIOConfig = false;  // a speaker-arrangement variant of the plug-in
};

// One plug-in format (VST 2.x, VST 3, the unit layer, the module SDK): where
// its plug-ins live, how a candidate is probed (in a child process, so a
// crash or hang there never reaches the program) and how a module is made
// for a described plug-in. CachedPluginFormat adds what the one factory
// of every format needs besides.
//
// Threads: GUI thread.
class PluginFormat {
public:
    virtual ~PluginFormat() = default;

    virtual std::string formatName() const = 0;
    // The folders searched by default (the settings may add more).
    virtual std::vector<std::string> defaultSearchFolders() const = 0;
    // Candidate files or bundles under the folders, in a stable order.
    virtual std::vector<std::string> findCandidates(const std::vector<std::string>& folders) const = 0;
    // What the candidate holds, probed in a child process (ProbeRunner);
    // empty when it is no plug-in of this format. A probe that failed,
    // crashed or timed out throws a standard exception whose text is the
    // summary's ("<text> in: <path>" once the caller adds the path); the
    // caller keeps such a candidate out until it changes.
    virtual std::vector<PluginDescription> probe(const std::string& candidate) = 0;
    // A module for the description, not yet initialised (init loads the
    // plug-in); null when the format cannot make one.
    virtual std::unique_ptr<Nodlet> createModule(const PluginDescription& description) = 0;
};

} // namespace tarvik
