#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

// The application's folder trees in the data folder of each domain and the
// link through which ReWire mixers find the device bundle.
//   domain 0 (user):    $XDG_DATA_HOME (~/.local/share)
//   domain 1 (local):   the first writable folder of $XDG_DATA_DIRS
//   domain 2 (network): none
// Main thread, start-up.
class AppFolders {
public:
    static constexpr const char* kMaker = "Tarvik";
    static constexpr const char* kProduct = "Nodlet";
    static constexpr const char* kDeviceBundle = "Tarvik Nodlet Engine.bundle";

    // The domain's data folder; "" when the domain has none.
    static std::string supportFolder(int domain);

    // Makes Tarvik/Nodlet with Skins, groups, presets (with default when
    // presets is new) and, in the user domain only, Temp; folders made in the
    // shared domains take their parent's permissions and owner. Stores the
    // product folder at the domain's index ("" when it cannot be made).
    // Writes no log line (the log is not open yet).
    static void createUserFolders(int domain, std::array<std::string, 3>& appFolders);

    // Makes "Propellerhead Software/ReWire" in the domain's data folder and a
    // symbolic link there named after the device bundle, pointing to the
    // bundle in resourcesDir/ReWireUB. A link to another copy is replaced; a
    // real file or folder there stays and logs "is not an alias?!". Domains
    // 0 and 1 only.
    static void installReWireDevice(int domain, const std::string& resourcesDir);
};

} // namespace tarvik
