#pragma once
#include <array>
#include <string>

namespace tarvik {

// Where the GUI finds its files: the program's application folders of the
// user, local and network domains (index 0, 1, 2: <Application Support>/
// Tarvik/Nodlet; Linux has no network domain, so index 2 is empty) and the
// resources folder (skins, images). The resources folder is $NODLET_RESOURCES
// when set, else "resources" beside the executable when it exists, else the
// source tree's resources/ (builds run from the source tree).
//
// GUI thread; the application (and tests) may replace the folders before the
// skin is built.
class ResourceFolders {
public:
    static constexpr int kApplicationFolderCount = 3;

    // The folder of the index, empty when not set or out of range.
    static std::string applicationFolder(int index);
    static std::string resourcesFolder();

    static void setApplicationFolders(const std::array<std::string, kApplicationFolderCount>& folders);
    static void setResourcesFolder(const std::string& folder);
    // Back to the folders found from the environment.
    static void reset();
};

} // namespace tarvik
