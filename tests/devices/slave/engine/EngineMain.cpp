// A headless engine for the device library's two-process tests, started by
// the library as "<Application.baseDir>/Nodlet64". It reads the params file,
// plays a patch at its rate and block size through the slave device: a
// 441 Hz sine into channel 1, the host's MIDI straight back to it. While it
// runs it reports its pid and the host transport the slave device hands the
// patch in "<base>/engine.report"; it ends when the params file is gone.
#include "devices/manager/DeviceManager.h"
#include "devices/slave/SlaveDevice.h"
#include "engine/NodletInstance.h"
#include "platform/folders/Folders.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/link/LinkFiles.h"
#include "support/PatchHost.h"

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

} // namespace

int main(int, char** argv)
{
    std::string base(argv[0]);
    base = base.substr(0, base.rfind('/'));
    const std::string folder = getNodletTempDir();
    const std::string params = link::linkFilePath(folder, link::kParamsFileName);
    link::ParamsFile settings;
    if (folder.empty() || !link::readParamsFile(params, settings) || !settings.rewire || settings.sampleRate <= 0
        || settings.blockSize <= 0) {
        std::fprintf(stderr, "engine: no params file in %s\n", folder.c_str());
        return 2;
    }
    PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
    int status = 0;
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
        if (!devices.playStop(&host.instance(), true)) {
            std::fprintf(stderr, "engine: the slave device did not start\n");
            status = 3;
        }
        const uint64_t end = PHostTimeNanos() + 60000000000ull;
        int64_t seconds = 0;
        while (status == 0 && link::fileTimeSeconds(params, seconds) && PHostTimeNanos() < end) {
            report(base, device);
            PmilliSleep(20);
        }
        devices.playStop(&host.instance(), false);
        device.release();
    }
    DeviceManager::destroy();
    return status;
}
