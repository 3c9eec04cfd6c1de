#pragma once
#include <cstddef>
#include <string>

namespace tarvik {

// The map text files: they live in the user's maps folder,
// "<application data>/Tarvik/Nodlet/maps". A path from OSC or a dialog is
// taken either as a name inside that folder or as an absolute path into
// it; no ".." step, no other absolute path and no link that leads out.
// Saves write a temporary file beside the target and rename it; loads read
// regular files of at most kMaxFileBytes.
//
// Threads: any non-real-time thread; logs its refusals and failures with
// the owner's name first ("SampleMap, ...").
class MapFiles {
public:
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The maps folder (made when missing); empty without an application
    // data folder.
    static std::string folder();
    // The path to act on, links resolved, when path is allowed; false, with
    // the reason, otherwise. A save target need not exist yet.
    static bool confine(const std::string& path, bool forSave, std::string& resolved, std::string& why);
    static bool save(const char* owner, const std::string& path, const std::string& text);
    // False, with text untouched, for a refused, missing, empty or unreadable
    // file.
    static bool load(const char* owner, const std::string& path, std::string& text);
};

} // namespace tarvik
