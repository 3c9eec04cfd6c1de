#include "support/PatchHost.h"

#include "devices/manager/DeviceManager.h"
#include "engine/services/CommandProcessor.h"
#include "model/context/DSPInfo.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/PatchDocument.h"
#include "model/module/Link.h"
#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarvik::test {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A document that only holds the root group.
class HostDocument : public PatchDocument {
public:
    explicit HostDocument(NodletInstance& instance) : root_(std::make_unique<NodletGroup>(nullptr))
    {
        NodletGroup::installAccess();
        root_->init(&instance, instance.getDSPInfo());
    }
    GroupAccess* getRootGroup() override { return root_.get(); }
    std::string getPath() override { return "Untitled"; }
    bool openDocument(const std::string&, const std::string*) override { return false; }
    bool saveDocument(const std::string&, const ScreenRect*, bool, bool) override { return false; }
    std::string getDefaultLayoutPath(bool) override { return std::string(); }
    NodletGroup* root() { return root_.get(); }

private:
    std::unique_ptr<NodletGroup> root_;
};

} // namespace

PatchHost::PatchHost(int32_t sampleRate, int32_t blockSize)
{
    HostGUITimer* timer = HostGUITimer::instance();
    if (!timer->getGuiIdleList())
        timer->setup();
    DeviceManager::instance();
    InstanceServices services;
    services.makeDocument = [](NodletInstance& instance, std::unique_ptr<CommandProcessor>) {
        return std::unique_ptr<PatchDocument>(new HostDocument(instance));
    };
    instance_ = std::make_unique<NodletInstance>(std::move(services));
    instance_->init(sampleRate, blockSize, "", false);
}

PatchHost::~PatchHost()
{
    DeviceManager* devices = DeviceManager::existing();
    if (devices && devices->isPlaying(instance_.get(), true))
        devices->playStop(instance_.get(), false);
    instance_.reset();
}

NodletGroup& PatchHost::root()
{
    return *static_cast<HostDocument*>(instance_->getDocument())->root();
}

void PatchHost::adopt(Nodlet* module)
{
    module->setContext(instance_.get());
    module->init(instance_.get(), instance_->getDSPInfo());
    root().addNodlet(module);
}

bool PatchHost::renderOffline(uint64_t frames)
{
    return renderInstanceOffline(instance(), frames);
}

namespace {

void startPlayingOffline(NodletInstance& running)
{
    DeviceManager& devices = *DeviceManager::instance();
    running.setOffline(true);
    devices.setOffline(&running, true);
    devices.playStop(&running, true);
}

bool waitForFrames(NodletInstance& running, uint64_t frames)
{
    DeviceManager& devices = *DeviceManager::instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (devices.getProcessCount(&running) < frames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return devices.getProcessCount(&running) >= frames;
}

} // namespace

void PatchHost::startOffline()
{
    startPlayingOffline(instance());
}

bool PatchHost::playMore(uint64_t frames)
{
    return waitForFrames(instance(), DeviceManager::instance()->getProcessCount(instance_.get()) + frames);
}

void PatchHost::stopOffline()
{
    DeviceManager::instance()->playStop(instance_.get(), false);
}

bool renderInstanceOffline(NodletInstance& running, uint64_t frames)
{
    startPlayingOffline(running);
    const bool reached = waitForFrames(running, frames);
    DeviceManager::instance()->playStop(&running, false);
    return reached;
}

void PatchHost::setAndTell(Nodlet& module, int id, double value)
{
    Parameter* p = module.getParameter(id);
    EXPECT_NE(p, nullptr) << "no parameter " << id;
    if (!p)
        return;
    module.setParameterDouble(p, value);
    module.fireParameterUpdate(p, true);
}

NodletGroup& PatchHost::addGroup(NodletGroup* in)
{
    NodletGroup& parent = in ? *in : root();
    auto* group = new NodletGroup(&parent);
    group->init(instance_.get(), root().getDSPInfo());
    parent.addNodlet(group);
    group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    return *group;
}

bool PatchHost::link(Nodlet& from, int32_t out, Nodlet& to, int32_t in)
{
    Link link;
    link.producerUID = from.getUID();
    link.producerOutput = out;
    link.listenerUID = to.getUID();
    link.listenerInput = in;
    return root().linkNodlets(link, true);
}

std::vector<std::pair<int32_t, std::string>> PatchHost::linksFrom(const Nodlet& producer)
{
    std::vector<std::pair<int32_t, std::string>> out;
    for (const Link& l : root().getLinks())
        if (l.producerUID == producer.uidRef())
            out.emplace_back(l.producerOutput, l.listenerUID);
    return out;
}

ToneSource::ToneSource(double frequency, double amplitude) : frequency_(frequency), amplitude_(amplitude)
{
    declare("com.tarvik.test.Tone", "Tone");
    setChannels(SignalSample, 0, 1);
}

void ToneSource::process()
{
    const double step = kTwoPi * frequency_ / dsp().sampleRate;
    Sample* out = samplePorts().out(0);
    for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
        out[k] = Sample(amplitude_ * std::sin(phase_));
        phase_ += step;
        if (phase_ >= kTwoPi)
            phase_ -= kTwoPi;
    }
}

ScaleModule::ScaleModule(double factor) : factor_(factor)
{
    declare("com.tarvik.test.Scale", "Scale");
    setChannels(SignalSample, 1, 1);
}

void ScaleModule::process()
{
    const Sample* in = samplePorts().in(0);
    Sample* out = samplePorts().out(0);
    for (uint32_t k = 0; k < dsp().bufferSize; ++k)
        out[k] = Sample(factor_ * double(in[k]));
}

CaptureSink::CaptureSink(uint32_t inputs, size_t capacity)
{
    declare("com.tarvik.test.Capture", "Capture");
    setChannels(SignalSample, inputs, 0);
    recorded_.reserve(capacity);
    stamps_.reserve(capacity / 16 + 16);
}

CaptureSink::~CaptureSink()
{
    if (attached_ && getContext())
        getContext()->removePostClockListener(this);
}

void CaptureSink::initialize()
{
    if (!attached_ && getContext()) {
        getContext()->addPostClockListener(this);
        attached_ = true;
    }
}

void CaptureSink::clockTick(uint64_t stamp, int)
{
    gatherInputs(stamp, true);
    const uint32_t n = dsp().bufferSize;
    if (recorded_.size() + n > recorded_.capacity())
        return;
    const Sample* in = getSampleInput(0);
    recorded_.insert(recorded_.end(), in, in + n);
    if (stamps_.size() < stamps_.capacity())
        stamps_.push_back(stamp);
}

} // namespace tarvik::test
