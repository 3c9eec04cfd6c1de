#pragma once
#include <string>

namespace tarvik {
class PBundleCode;
}

namespace tarvik::vst3 {

// Where a ".vst3" bundle keeps its code and how its module is entered: a
// bundle folder "<Name>.vst3" holds "Contents/<arch>-linux/<Name>.so"; a
// plain file is its own code. The module is entered once through
// "ModuleEntry" (given the loader's handle) or, without it, "bundleEntry";
// a module with neither is used without an entry call.
//
// Threads: non-real-time threads.
class PVst3Bundle {
public:
    static constexpr const char* kExtension = ".vst3";

    static std::string libraryPath(const std::string& bundlePath);
    // "<arch>-linux" of this machine ("x86_64-linux").
    static std::string codeFolderName();
    // False when the module's entry answered false. A throwing entry
    // throws through (the caller guards it).
    static bool enter(const PBundleCode& code);
};

} // namespace tarvik::vst3
