#pragma once
#include "platform/folders/Folders.h"
#include "platform/preferences/PPreferences.h"
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <string>

namespace tarvik::test {

// A fresh settings and data home for one test: the device library reads the
// application's preferences and private temporary folder from there.
class DeviceTestFolder {
public:
    DeviceTestFolder()
    {
        ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        forgetNodletTempDir();
        PPreferences::forgetAllDomains();
    }
    ~DeviceTestFolder()
    {
        forgetNodletTempDir();
        PPreferences::forgetAllDomains();
    }
    const std::string& path() const { return scratch.path(); }
    std::string operator/(const std::string& relative) const { return scratch / relative; }
    // The private temporary folder the library uses now.
    std::string temp() const { return getNodletTempDir(); }

    ScratchFolder scratch;
};

} // namespace tarvik::test
