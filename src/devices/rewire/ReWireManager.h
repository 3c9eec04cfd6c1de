#pragma once
#include "devices/manager/MixerAudioSettings.h"
#include "devices/rewire/ReWireDeviceEntry.h"
#include "platform/rewire/ReWireRecords.h"
#include "model/context/GuiIdleListener.h"
#include "util/Singleton.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;

// The program as mixer of the outside mixer library: loads and binds the
// library, opens the mixer with the program's rate and block size, lists
// its devices for the device factory, keeps the library and the devices
// that no running module drives serviced from the GUI timer, and closes
// everything at exit. The only code that loads or lets go of the library.
//
// Threads: everything on the GUI thread; there is no lock. The device
// modules call the library's device functions on the processing thread
// through the bindings made here.
class ReWireManager : public Singleton<ReWireManager>, public GuiIdleListener, public MixerAudioSettings {
public:
    // The program's own device, listed but never offered.
    static constexpr const char* kOwnDeviceName = "Tarvik Nodlet Device";
    // A setting naming the one folder to search for the library in place of
    // the standard ones (installations outside them, and tests).
    static constexpr const char* kLibraryFolderSetting = "ReWireMixer.libraryFolder";

    // Start-up: installs the mixer side into the device factory and, when
    // "ReWireMixer.enabled" is 1 (default) and the program is not a slave,
    // runs init.
    static void startUp(int32_t sampleRate, int32_t blockSize, bool slaveMode);

    // Loads the library, opens the mixer and lists the devices; failures
    // are logged (and some shown), never thrown.
    void init(int32_t sampleRate, int32_t blockSize);
    // Closes every open device, the mixer and the library.
    void close();
    // Closes the mixer when the library allows it. Waits in rounds of idle
    // passes while device applications still hold it, and gives up with a
    // log line after the last round.
    void closeMixer();
    // The idle pass (GUI timer).
    void guiIdle(double elapsedMs);
    void OnIdle(double elapsedMs) override { guiIdle(elapsedMs); }
    // New DSP settings while the mixer is open (device manager).
    void setAudioInfo(const MixerAudioInfo& info) override;

    bool isOpen() const { return opened_; }
    int32_t getSampleRate() const { return sampleRate_; }
    int32_t getBlockSize() const { return blockSize_; }
    std::vector<ReWireDeviceEntry>& devices() { return devices_; }
    // The device's information record; null for an index out of range.
    const ReWireDeviceInfo* deviceInfo(int32_t index) const;

    // The device factory's maker: the module of the device at index, or
    // null when the index is unknown or another module holds the device.
    Nodlet* makeModule(const std::string& typeId, int32_t index);
    // A module lets go of its device; the handle stays in the entry.
    void releaseDevice(int32_t index, ReWireDevice* module, void* handle);

    // How long closeMixer waits: rounds of 2 x 30 idle passes, step apart.
    void setCloseWait(int32_t rounds, std::chrono::milliseconds step);

    // The folders searched for the library, in order.
    static std::vector<std::string> libraryFolders();

private:
    friend class Singleton<ReWireManager>;
    ReWireManager();
    ~ReWireManager() override;

    // Reports a failed open by its code and undoes the binding.
    void reportOpenFailure(int32_t result, bool bound);
    // Lists the devices after a successful open; false on a failed call.
    bool enumerate();
    // Drives a device that no module uses for one block of silence.
    void driveIdle(ReWireDeviceEntry& entry, const ReWireDeviceInfo& info);
    // Asks the library whether it may close: 1 with the flag, 200, or other.
    int32_t askCloseOK(bool& ok);
    void finishClose();

    int32_t blockSize_ = 256;
    int32_t sampleRate_ = 44100;
    bool opened_ = false;
    bool registered_ = false;
    std::vector<ReWireDeviceEntry> devices_;
    std::vector<ReWireDeviceInfo> infos_;
    ReWireDriveInput idleIn_{};
    ReWireDriveOutput idleOut_{};
    ReWireEvent idleInEvents_[2]{};
    std::vector<ReWireEvent> idleOutEvents_;
    int32_t closeRounds_ = 5;
    std::chrono::milliseconds closeStep_{100};
};

} // namespace tarvik
