/*
 * Opens the outside mixer library and runs it for the program, from start-up through idle passes
 * to the closing wait. init loads, binds and opens the library, then enumerate fills infos_ and
 * devices_ in parallel, so one index serves both lists. Modules take a device through makeModule
 * and hand it back through releaseDevice; the entry's module, available flag and handle decide who
 * drives it meanwhile. opened_ gates the idle pass, audio changes and closing, and finishClose
 * resets that state. Device handles have to be closed before the mixer, and the bindings dropped
 * only after the library's own close succeeded.
 */
#include "devices/rewire/ReWireManager.h"

#include "devices/manager/DeviceManager.h"
#include "devices/rewire/ReWireDevice.h"
#include "devices/rewire/ReWireDeviceFactory.h"
#include "devices/rewire/ReWireLibrary.h"
#include "engine/idle/HostGUITimer.h"
#include "model/context/DSPInfo.h"
#include "model/context/UserMessenger.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tarvik {

namespace {

// Both caps bound what the library can make the manager allocate, since counts and capacities come
// from outside.
constexpr uint32_t kMaxDevices = 256;
constexpr uint32_t kMaxOutputEvents = 4096;
constexpr int32_t kNotOpen = 200;
constexpr int32_t kAlreadyRunning = 7;
constexpr int32_t kIdlePassesPerWait = 30;
constexpr const char* kCannotShutDown = "Nodlet cannot shutdown. Please quit any connected applications.";

} // namespace

ReWireManager::ReWireManager() = default;

ReWireManager::~ReWireManager()
{
    // A repeated close is harmless: with opened_ and registered_ false it only writes log lines.
    close();
}

// The factory callbacks are installed even when the mixer is disabled or the program is a slave;
// the device list is then empty unless a manager exists.
void ReWireManager::startUp(int32_t sampleRate, int32_t blockSize, bool slaveMode)
{
    ReWireDeviceFactory::setMixerSide(
        [] {
            std::vector<FactoryDevice> out;
            // existing() rather than instance() keeps a mere listing from creating the manager.
            // Devices that are not offered are listed too, so a position in this list is also an
            // index into devices_.
            if (ReWireManager* manager = ReWireManager::existing())
                for (const ReWireDeviceEntry& entry : manager->devices())
                    out.push_back(FactoryDevice{0, entry.name, entry.offered});
            return out;
        },
        [](const std::string& typeId, int32_t index) -> Nodlet* {
            ReWireManager* manager = ReWireManager::existing();
            return manager ? manager->makeModule(typeId, index) : nullptr;
        });
    int32_t enabled = 1;
    readConfigIntValue(setting::ReWireMixer_enabled, enabled);
    // Only the exact value 1 enables the mixer; 0 or 2 both leave it closed.
    if (enabled == 1 && !slaveMode)
        instance()->init(sampleRate, blockSize);
}

std::vector<std::string> ReWireManager::libraryFolders()
{
    std::string override;
    readConfigStringValue(kLibraryFolderSetting, override);
    // A configured folder replaces the standard ones entirely, with no fallback to them.
    if (!override.empty())
        return {override};
    std::vector<std::string> folders;
    // Local comes before network, which sets the search order. A domain whose folder lookup fails
    // is skipped, so the result may be empty.
    for (int32_t domain : {kDomainLocal, kDomainNetwork}) {
        std::string data;
        if (wrap_FindFolder(kFolderApplicationData, domain, data))
            folders.push_back(data + "/Propellerhead Software/ReWire");
    }
    return folders;
}

void ReWireManager::init(int32_t sampleRate, int32_t blockSize)
{
    sampleRate_ = sampleRate;
    blockSize_ = blockSize;
    Log::info("ReWireManager::init() in");
    devices_.clear();
    infos_.clear();
    idleOutEvents_.clear();
    // The flag prevents a second registration when init runs again. The listener stays registered
    // after a failed open, where guiIdle returns at once, until close() removes it.
    if (!registered_) {
        HostGUITimer::instance()->addGuiIdleListener(this);
        registered_ = true;
    }
    Log::info("ReWireManager Starting ReWire!");

    ReWireOpenRecord record;
    record.audio.sampleRate = uint32_t(sampleRate_);
    record.audio.maxBlockFrames = uint32_t(blockSize_);

    ReWireLibrary& library = ReWireLibrary::shared();
    int32_t result = 0;
    // Records that load() succeeded here and took a use, which the failure path then has to give
    // back.
    bool lookedUp = false;
    // Bindings still present mean the library was not let go, for example after a close that did
    // not answer 1. Code 6 then takes the default branch of reportOpenFailure, and the existing
    // bindings are left alone.
    if (library.isBound()) {
        result = 6;
    } else {
        result = library.load({libraryFolders()},
                              {"ReWire Debugging.bundle", "ReWire Testing.bundle", "ReWire.bundle"});
        if (result == 1) {
            lookedUp = true;
            result = library.bind() ? library.entry().open(ReWireLibrary::kCodeVersion, &record)
                                    : ReWireLibrary::UpdateRequired;
        }
    }
    if (result != 1) {
        reportOpenFailure(result, lookedUp);
        Log::info("ReWireManager::init() out");
        return;
    }
    // Set before enumerate because closeMixer returns at once while opened_ is false; a failed
    // enumeration would otherwise leave the mixer open and the library loaded.
    opened_ = true;
    if (DeviceManager* manager = DeviceManager::existing())
        manager->setMixer(this);
    if (!enumerate()) {
        Log::error("mixerStartup error! closing");
        closeMixer();
        Log::info("ReWireManager MixerStartup failed!");
        return;
    }
    Log::info("ReWireManager::init() out");
}

void ReWireManager::reportOpenFailure(int32_t result, bool lookedUp)
{
    // Only a use taken by this init is undone. After a failed load or for an already bound library
    // there is nothing of ours to drop.
    if (lookedUp) {
        ReWireLibrary& library = ReWireLibrary::shared();
        library.unbind();
        library.release();
    }
    char text[96];
    // An already running mixer and unknown codes are shown to the user; a library that is absent,
    // outdated or cannot be created is only logged.
    switch (result) {
    case kAlreadyRunning:
        Log::info("Another ReWire Mixer application is already running");
        UserMessenger::message("Another ReWire Mixer application is already running", UserMessenger::Information);
        break;
    case ReWireLibrary::NotFound:
        Log::error("ReWire not installed");
        break;
    case ReWireLibrary::UpdateRequired:
        Log::error("ReWire shared component update required");
        break;
    case ReWireLibrary::CannotCreate:
        Log::error("Unable to open ReWire subsystem, error: %d", result);
        break;
    default:
        std::snprintf(text, sizeof text, "Unable to open ReWire subsystem, error: %d", result);
        Log::error("%s", text);
        UserMessenger::message(text, UserMessenger::Error);
        break;
    }
}

// Works in two passes: all records are read and bounded first, then devices_ is built. A failed
// read therefore leaves devices_ empty, and the caller closes the mixer, which clears infos_.
bool ReWireManager::enumerate()
{
    const ReWireLibrary::EntryPoints& e = ReWireLibrary::shared().entry();
    uint32_t count = 0;
    const bool counted = e.getDeviceCount(&count) == 1;
    Log::info("Enumeration ReWire Devices:");
    if (!counted)
        return false;
    if (count > kMaxDevices) {
        Log::error("ReWire mixer reports %u devices; using the first %u", count, kMaxDevices);
        count = kMaxDevices;
    }
    infos_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        ReWireDeviceInfo& info = infos_[i];
        std::memset(&info, 0, sizeof info);
        // The size goes in after the memset, which would wipe it.
        info.size = sizeof info;
        if (e.getDeviceInfo(i, &info) != 1) {
            Log::error("Failed to get information about ReWire device!");
            return false;
        }
        // Everything read from the record later relies on these bounds.
        info.name[sizeof info.name - 1] = '\0';
        info.channelCount = std::min(info.channelCount, ReWireDeviceInfo::kMaxChannels);
        for (auto& name : info.channelNames)
            name[sizeof name - 1] = '\0';
        info.outputEventCapacity = std::min(info.outputEventCapacity, kMaxOutputEvents);
    }
    uint32_t largestCapacity = 0;
    for (const ReWireDeviceInfo& info : infos_) {
        Log::info("%s", std::string(79, '-').c_str());
        ReWireDeviceEntry entry;
        entry.name = boundedText(info.name, sizeof info.name);
        Log::info("Name:%s", entry.name.c_str());
        Log::info("Channels:%u", info.channelCount);
        entry.offered = entry.name != kOwnDeviceName;
        devices_.push_back(entry);
        largestCapacity = std::max(largestCapacity, info.outputEventCapacity);
    }
    // One event buffer serves every idle device, so it takes the largest capacity. Reported
    // capacities of 64, 500 and 9000 become 64, 500 and 4096, and the buffer holds 4096 events.
    if (largestCapacity > 0)
        idleOutEvents_.assign(largestCapacity, ReWireEvent{});
    return true;
}

// The pointer leads into infos_ and is valid only until finishClose or the next init clears that
// vector.
const ReWireDeviceInfo* ReWireManager::deviceInfo(int32_t index) const
{
    if (index < 0 || size_t(index) >= infos_.size())
        return nullptr;
    return &infos_[size_t(index)];
}

Nodlet* ReWireManager::makeModule(const std::string& typeId, int32_t index)
{
    if (index < 0 || size_t(index) >= devices_.size() || size_t(index) >= infos_.size())
        return nullptr;
    ReWireDeviceEntry& entry = devices_[size_t(index)];
    if (!entry.available)
        return nullptr;
    // A handle left by an earlier module is passed on to the new one. The entry keeps a plain
    // pointer to the module and does not delete it.
    auto* module = new ReWireDevice(typeId, index, infos_[size_t(index)], entry.handle);
    entry.module = module;
    entry.available = false;
    return module;
}

void ReWireManager::releaseDevice(int32_t index, ReWireDevice* module, void* handle)
{
    if (index < 0 || size_t(index) >= devices_.size())
        return;
    ReWireDeviceEntry& entry = devices_[size_t(index)];
    // Only the current holder can free the entry; a late call from an earlier module must not
    // release a device that another one has taken.
    if (entry.module != module)
        return;
    entry.module = nullptr;
    entry.available = true;
    // A null handle leaves the stored one in place. With a handle and no module, the next idle
    // pass starts driving the device itself.
    if (handle)
        entry.handle = handle;
}

void ReWireManager::setAudioInfo(const MixerAudioInfo& info)
{
    // Settings that arrive while the mixer is closed are dropped, not remembered; init receives
    // the rate and block size afresh.
    if (!opened_)
        return;
    sampleRate_ = info.sampleRate;
    blockSize_ = info.blockSize;
    ReWireAudioInfo record;
    record.sampleRate = uint32_t(sampleRate_);
    record.maxBlockFrames = uint32_t(blockSize_);
    ReWireLibrary::shared().entry().setAudioInfo(&record);
}

void ReWireManager::guiIdle(double)
{
    if (!opened_)
        return;
    const int32_t result = ReWireLibrary::shared().entry().idle();
    if (result != 1) {
        Log::error("RWMIdle:%d", result);
        return;
    }
    for (size_t i = 0; i < devices_.size() && i < infos_.size(); ++i) {
        ReWireDeviceEntry& entry = devices_[i];
        // Each device has one driver at a time: the manager when no module holds it, the module's
        // driveWhileStopped when it is active but not running. For a running module the pass only
        // collects its reports.
        if (!entry.module) {
            if (entry.handle)
                driveIdle(entry, infos_[i]);
            continue;
        }
        if (entry.module->isActive() && !entry.module->isRunning())
            entry.module->driveWhileStopped();
        entry.module->reportFromIdle();
    }
}

void ReWireManager::driveIdle(ReWireDeviceEntry& entry, const ReWireDeviceInfo& info)
{
    // The records are members reused for every device and pass, so they are cleared each time to
    // keep one device's results out of the next call.
    std::memset(&idleIn_, 0, sizeof idleIn_);
    std::memset(idleInEvents_, 0, sizeof idleInEvents_);
    idleIn_.size = sizeof idleIn_;
    idleIn_.eventSize = idleIn_.eventSize2 = sizeof(ReWireEvent);
    idleIn_.eventCapacity = 2;
    idleIn_.events = idleInEvents_;
    idleIn_.frames = uint32_t(blockSize_);
    idleIn_.tempo = 120000;
    idleIn_.signatureNumerator = 4;
    idleIn_.signatureDenominator = 4;

    std::memset(&idleOut_, 0, sizeof idleOut_);
    std::fill(idleOutEvents_.begin(), idleOutEvents_.end(), ReWireEvent{});
    idleOut_.size = sizeof idleOut_;
    idleOut_.eventSize = idleOut_.eventSize2 = sizeof(ReWireEvent);
    // Never promises more room than the shared buffer has, even if the two sizes should differ.
    idleOut_.eventCapacity = std::min<uint32_t>(info.outputEventCapacity, uint32_t(idleOutEvents_.size()));
    idleOut_.events = idleOutEvents_.empty() ? nullptr : idleOutEvents_.data();

    const int32_t result = ReWireLibrary::shared().entry().driveAudio(entry.handle, &idleIn_, &idleOut_);
    if (result != 1)
        Log::error("%s managerIdle ReWire Error:%d", entry.name.c_str(), result);
}

void ReWireManager::close()
{
    Log::info("ReWireManager::close() in");
    const ReWireLibrary::EntryPoints& e = ReWireLibrary::shared().entry();
    if (opened_) {
        for (ReWireDeviceEntry& entry : devices_) {
            // No handle means there is nothing to close. A device that refuses keeps its handle,
            // so the idle passes in closeMixer go on driving it.
            if (!entry.handle)
                continue;
            uint8_t ok = 0;
            const int32_t check = e.isCloseDeviceOK(entry.handle, &ok);
            if (check == 1 && ok) {
                const int32_t closed = e.closeDevice(entry.handle);
                if (closed == 1)
                    entry.handle = nullptr;
                else
                    Log::error("%s close error:%d", entry.name.c_str(), closed);
            } else if (check == 1) {
                Log::error("%s close error !closeOk", entry.name.c_str());
            } else {
                Log::error("%s close error !closeOk", entry.name.c_str());
                char text[128];
                std::snprintf(text, sizeof text, "%s Failed to stop, error:%d", entry.name.c_str(), check);
                UserMessenger::message(text, UserMessenger::Error);
            }
        }
    }
    // Runs before the listener is removed, though it does not need the timer: its wait loop calls
    // guiIdle directly.
    closeMixer();
    if (registered_) {
        if (HostGUITimer* timer = HostGUITimer::existing())
            timer->removeGuiIdleListener(this);
        registered_ = false;
    }
    Log::info("ReWireManager::close() out");
}

int32_t ReWireManager::askCloseOK(bool& ok)
{
    uint8_t flag = 0;
    const int32_t result = ReWireLibrary::shared().entry().isCloseOK(&flag);
    // Permission needs both a successful call and a set flag. The raw code is returned as well, so
    // closeMixer can tell a refusal from a mixer that is not open.
    ok = result == 1 && flag != 0;
    return result;
}

void ReWireManager::setCloseWait(int32_t rounds, std::chrono::milliseconds step)
{
    // At least one round is kept, so 0 or a negative value counts as 1.
    closeRounds_ = std::max<int32_t>(1, rounds);
    closeStep_ = step;
}

void ReWireManager::closeMixer()
{
    if (!opened_)
        return;
    bool ok = false;
    // With the defaults, 5 rounds of 2 x 30 passes at 100 ms give about 30 seconds of sleeping at
    // most, during which this thread is blocked.
    for (int32_t round = 1;; ++round) {
        const int32_t result = askCloseOK(ok);
        if (ok) {
            Log::info("ReWire MixerClosing done1");
            break;
        }
        if (result == kNotOpen) {
            Log::error("kReWireImplError_ReWireNotOpen)");
            break;
        }
        // Device applications still hold the mixer: keep it serviced while
        // they quit.
        for (int wait = 0; wait < 2 && !ok; ++wait) {
            for (int pass = 0; pass < kIdlePassesPerWait; ++pass) {
                guiIdle(0.0);
                std::this_thread::sleep_for(closeStep_);
            }
            askCloseOK(ok);
        }
        if (ok)
            Log::info("ReWire MixerClosing done2");
        if (!opened_)
            break;
        // Asked again for the result code, which the wait loop discards: only a clean refusal,
        // code 1 without the flag, is shown to the user below.
        const int32_t again = askCloseOK(ok);
        if (again == 1 && ok)
            break;
        // Tested before the message, so with 5 rounds the user sees it at most 4 times.
        if (round >= closeRounds_) {
            // Waiting for ever would leave the program hanging at exit.
            Log::error("ReWire mixer still in use after %d rounds; closing it anyway", round);
            break;
        }
        if (again == 1) {
            Log::error("%s", kCannotShutDown);
            UserMessenger::message(kCannotShutDown, UserMessenger::Error);
        }
    }
    finishClose();
}

void ReWireManager::finishClose()
{
    ReWireLibrary& library = ReWireLibrary::shared();
    // The entry is null once unbound, and calling through it would be undefined; 0 then counts as
    // a failed close.
    const int32_t result = library.entry().close ? library.entry().close() : 0;
    // Unbinding comes only after a successful close. Otherwise code and bindings stay, while the
    // manager's own state is reset either way.
    if (result == 1) {
        library.unbind();
        library.release();
    } else {
        Log::error("Rewire close error:%d", result);
    }
    // Takes back the pointer that init handed to the device manager.
    if (DeviceManager* manager = DeviceManager::existing())
        manager->setMixer(nullptr);
    idleOutEvents_.clear();
    infos_.clear();
    opened_ = false;
    devices_.clear();
}

} // namespace tarvik
