// A headless engine for the device library's two-process tests, started by
// the library as "<Application.baseDir>/Nodlet64". It reads the params file,
// plays a patch at its rate and block size through the slave device: a
// 441 Hz sine into channel 1, the host's MIDI straight back to it. Like the
// program it follows the params file (the slave device's idle pass) and
// starts again at the settings the device asks for. While it runs it
// reports its pid and the host transport the slave device hands the patch
// in "<base>/engine.report"; it ends when the params file is gone.
#include "devices/manager/DeviceManager.h"
#include "devices/slave/SlaveDevice.h"
#include "engine/NodletInstance.h"
#include "platform/folders/Folders.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/link/LinkFiles.h"
#include "support/PatchHost.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tarvik;

namespace {

void report(const std::string& base, const SlaveDevice& device)
{
    const SyncInfo& sync = device.getSourceSyncInfo();
    const std::string path = base + "/engine.report";
    const std::string temp = path + ".tmp";
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
        std::fprintf(f, "pid %d\nplaying %d\ntempo %.3f\nppq %.3f\n", int(::getpid()), int(sync.playing), sync.tempo,
                     sync.ppqPos);
        if (std::fclose(f) == 0)
            std::rename(temp.c_str(), path.c_str());
    }
}

// How one run at the params file's settings ended.
enum class RunEnd { OtherSettings, ParamsGone, Failed };

// Plays the patch at the settings until the device asks for others (the
// mixer's new rate or size reached it) or the params file is gone for a
// second; meanwhile the slave device's idle pass follows the params file,
// as the program's does.
RunEnd runAt(const link::ParamsFile& settings, const std::string& base, const std::string& params, uint64_t end)
{
    DeviceManager::destroy();
    SlaveDevice::setWaiter(nullptr);
    test::PatchHost host(settings.sampleRate, settings.blockSize);
    DeviceManager& devices = *DeviceManager::instance();
    SlaveDeviceRecord record;
    record.displayName = "Nodlet ReWire";
    record.uniqueName = "ReWire";
    record.outs = 96;
    record.available = record.valid = true;
    devices.setSlaveDevices({record});
    devices.reserveSlaveDevice(&host.instance(), 0);
    auto& device = host.add(new SlaveDevice("SlaveDuplex_0", 0, 2, 0, 96, "ReWire"));
    devices.getSlaveDevice(0)->dev = &device;
    device.acquire();
    auto& tone = host.add(new test::ToneSource(441.0, 0.5));
    host.link(tone, 0, device, 0);
    // The MIDI input follows the audio inputs.
    host.link(device, 0, device, device.getNumOuts());
    RunEnd how = RunEnd::ParamsGone;
    if (!devices.playStop(&host.instance(), true)) {
        std::fprintf(stderr, "engine: the slave device did not start\n");
        how = RunEnd::Failed;
    }
    uint64_t missingSince = 0;
    while (how == RunEnd::ParamsGone && PHostTimeNanos() < end) {
        link::FileStamp stamp;
        if (link::fileStamp(params, stamp))
            missingSince = 0;
        else if (missingSince == 0)
            missingSince = PHostTimeNanos();
        else if (PHostTimeNanos() - missingSince > 1000000000ull)
            break;
        report(base, device);
        device.idle();
        if (device.isResetRequested())
            how = RunEnd::OtherSettings;
        PmilliSleep(20);
    }
    devices.playStop(&host.instance(), false);
    device.release();
    return how;
}

} // namespace

int main(int, char** argv)
{
    std::string base(argv[0]);
    base = base.substr(0, base.rfind('/'));
    const std::string folder = getNodletTempDir();
    const std::string params = link::linkFilePath(folder, link::kParamsFileName);
    PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
    const uint64_t end = PHostTimeNanos() + 600000000000ull;
    RunEnd how = RunEnd::OtherSettings;
    while (how == RunEnd::OtherSettings) {
        link::ParamsFile settings;
        link::FileStamp stamp;
        if (folder.empty() || !link::fileStamp(params, stamp) || !link::readParamsFile(params, settings)
            || !settings.rewire || settings.sampleRate <= 0 || settings.blockSize <= 0) {
            std::fprintf(stderr, "engine: no params file in %s\n", folder.c_str());
            DeviceManager::destroy();
            return 2;
        }
        SlaveDevice::setParamsFileStamp(stamp);
        how = runAt(settings, base, params, end);
    }
    DeviceManager::destroy();
    return how == RunEnd::Failed ? 3 : 0;
}
