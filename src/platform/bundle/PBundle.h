#pragma once
#include "platform/bundle/PPropertyList.h"

#include <memory>
#include <mutex>
#include <string>

namespace tarvik {

// A bundle: a folder with an information property list, either
// "<folder>/Contents/Info.plist" or "<folder>/Info.plist". The application's
// own bundle (the main bundle) is the folder that holds the executable.
//
// The main bundle also owns the side-car property list: a file beside the
// bundle folder named like it without its extension plus ".plist" (for the
// bundle /opt/Nodlet.app that is /opt/Nodlet.plist). Start-up loads it with
// loadSideCar() and exit drops it with releaseSideCar().
//
// Threads: every function may be called from any non-real-time thread; the
// main-bundle state is guarded by one internal std::mutex, and the lists
// handed out are immutable.
class PBundle {
public:
    explicit PBundle(std::string folder);

    const std::string& folder() const { return folder_; }
    std::string infoPlistPath() const;
    // The bundle's information dictionary, read on first use; null when the
    // bundle has none or it cannot be parsed.
    std::shared_ptr<const PPropertyList> infoDictionary() const;

    // The side-car property-list path of a bundle folder.
    static std::string sideCarPathFor(const std::string& bundleFolder);
    // The folder that holds the running executable.
    static std::string executableFolder();

    static std::shared_ptr<PBundle> main();
    // Makes another folder the main bundle (tests, or a launcher that lives
    // outside the bundle); drops the side-car list.
    static void setMainFolder(const std::string& folder);
    // Reads the main bundle's side-car list when the file exists; true then.
    static bool loadSideCar();
    static void releaseSideCar();
    static std::shared_ptr<const PPropertyList> sideCar();

private:
    const std::string folder_;
    mutable std::mutex lock_;
    mutable bool infoRead_ = false;
    mutable std::shared_ptr<const PPropertyList> info_;
};

} // namespace tarvik
