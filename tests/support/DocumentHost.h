#pragma once
#include "engine/NodletInstance.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik::test {

// A patch instance with the real document, for tests that open patch files
// the way the application does (the device tests play shipped patches).
// Registers the built-in modules and makes the GUI timer when it does not
// exist yet; undoable edits are not recorded.
//
// GUI thread: the test's thread.
class DocumentHost {
public:
    DocumentHost(int32_t sampleRate, int32_t blockSize);
    // Stops processing and deletes the instance with its patch.
    ~DocumentHost();
    DocumentHost(const DocumentHost&) = delete;
    DocumentHost& operator=(const DocumentHost&) = delete;

    NodletInstance& instance() { return *instance_; }
    bool open(const std::string& path);

private:
    std::unique_ptr<NodletInstance> instance_;
};

// A file of the source tree (path relative to its top, such as
// "resources/layouts/default.nodlet"), found through NODLET_SOURCE_DIR, which
// CTest sets; "" when it cannot be found.
std::string sourceTreeFile(const std::string& relative);

} // namespace tarvik::test
