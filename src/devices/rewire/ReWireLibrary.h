#pragma once
#include "platform/rewire/ReWireRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class PBundleCode;

// The process-wide binding of the outside mixer library: its loaded code,
// a use count and one function per entry point, bound by name. Every entry
// point answers a 32-bit result code, 1 meaning success. Device handles are
// the library's opaque pointers.
//
// Threads: load, bind, unbind and release on the GUI thread (the mixer
// manager); the bound functions are read by the device modules on the
// processing thread while the mixer is open, which the manager keeps open
// until every module is gone.
class ReWireLibrary {
public:
    using Handle = void*;
    struct EntryPoints {
        int32_t (*open)(int32_t codeVersion, ReWireOpenRecord* record) = nullptr;
        int32_t (*isCloseOK)(uint8_t* ok) = nullptr;
        int32_t (*close)() = nullptr;
        int32_t (*getDeviceCount)(uint32_t* count) = nullptr;
        int32_t (*getDeviceInfo)(uint32_t index, ReWireDeviceInfo* info) = nullptr;
        int32_t (*getDeviceInfoByHandle)(Handle handle, ReWireDeviceInfo* info) = nullptr;
        int32_t (*openDevice)(uint32_t index, Handle* handle) = nullptr;
        int32_t (*isCloseDeviceOK)(Handle handle, uint8_t* ok) = nullptr;
        int32_t (*closeDevice)(Handle handle) = nullptr;
        int32_t (*driveAudio)(Handle handle, ReWireDriveInput* in, ReWireDriveOutput* out) = nullptr;
        int32_t (*idle)() = nullptr;
        int32_t (*launchPanelApp)(Handle handle) = nullptr;
        int32_t (*isPanelAppLaunched)(Handle handle, uint8_t* launched) = nullptr;
        int32_t (*quitPanelApp)(Handle handle) = nullptr;
        int32_t (*getEventInfo)(Handle handle, ReWireEventInfo* info) = nullptr;
        int32_t (*getEventBusInfo)(Handle handle, uint16_t bus, ReWireEventBusInfo* info) = nullptr;
        int32_t (*getEventChannelInfo)(Handle handle, const ReWireEventChannelKey* key,
                                       ReWireEventChannelInfo* info) = nullptr;
        int32_t (*getControllerInfo)() = nullptr;
        int32_t (*getNoteInfo)() = nullptr;
        int32_t (*setAudioInfo)(ReWireAudioInfo* info) = nullptr;
    };

    // Result codes of load() besides success (1).
    enum : int32_t { NotFound = 100, CannotCreate = 9, UpdateRequired = 101 };
    // The code version handed to the library's open.
    static constexpr int32_t kCodeVersion = 3000000;

    static ReWireLibrary& shared();

    // Loads the library on first use: the first of names found in the
    // folders, in order (names outer, folders inner); links are followed.
    // A loaded library only gains a use. Answers 1, NotFound, CannotCreate
    // or UpdateRequired (version not 1.8 or a later 1.x).
    int32_t load(const std::vector<std::string>& folders, const std::vector<std::string>& names);
    // Looks up every entry point; false (nothing bound) when one is missing.
    bool bind();
    bool isBound() const { return bound_; }
    // Clears every bound function.
    void unbind();
    // Drops one use; the code is let go at 0.
    void release();
    int32_t useCount() const { return uses_; }
    const EntryPoints& entry() const { return entry_; }

    // The packed version of a "major.minor.bugfix" text: major in the top
    // byte, minor in the next four bits, bugfix in the four after; 0 for a
    // text that is not a version.
    static uint32_t packVersion(const std::string& text);
    // Major 1 and minor 8 or above.
    static bool isUsableVersion(uint32_t packed);

private:
    ReWireLibrary() = default;

    std::unique_ptr<PBundleCode> code_;
    std::string bundlePath_;
    int32_t uses_ = 0;
    bool bound_ = false;
    EntryPoints entry_;
};

} // namespace tarvik
