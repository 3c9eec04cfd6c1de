#include "W1Frame.h"
#include "W1Modules.h"

#include "devices/manager/DeviceManager.h"
#include "engine/walk/BlockRunner.h"
#include "engine/idle/HostGUITimer.h"

namespace tarvik::w1 {

namespace {

// The instance registers with the device manager when it is initialised:
// both must exist before.
NodletInstance& prepared(NodletInstance& instance, uint32_t block)
{
    HostGUITimer::instance();
    DeviceManager::instance();
    instance.init(48000, static_cast<int32_t>(block), "", false);
    return instance;
}

} // namespace

FrameDriver::FrameDriver(uint32_t block)
{
    prepared(instance_, block);
    applyPortableForms(*instance_.getDSPInfo());
}

FrameDriver::~FrameDriver()
{
    stop();
}

void FrameDriver::start(const std::vector<Nodlet*>& modules, Capture& end)
{
    DeviceManager::instance()->resetProcessCount(&instance_);
    instance_.getBlockRunner()->publish(modules);
    end_ = &end;
}

void FrameDriver::stop()
{
    if (!end_)
        return;
    // The empty schedule is taken over by one more block; the one it
    // retires goes with the next collect.
    end_ = nullptr;
    BlockRunner& runner = *instance_.getBlockRunner();
    runner.publish({});
    run();
    runner.collect();
}

void FrameDriver::blockOutput(uint64_t stamp)
{
    if (end_)
        end_->evaluateForStamp(stamp);
}

} // namespace tarvik::w1
