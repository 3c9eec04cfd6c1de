#pragma once
#include "devices/manager/DeviceManager.h"
#include "devices/manager/MIDIDeviceInfo.h"
#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDIDriver.h"
#include "engine/NodletInstance.h"
#include "platform/midi/PMIDIInProcess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// MIDI input ports of the in-process MIDI service, as the modules of a
// patch see them: each port's module is made like the MIDI factory makes
// it, and a controller sent from the port reaches the module's next block.
class MIDIPorts {
public:
    MIDIPorts()
    {
        MIDIDriver::teardown();
        PMIDIBackend::install(&service);
        MIDIDriver::configure(MIDIDriver::Config());
        base_ = MIDIDriver::nextId();
    }
    ~MIDIPorts()
    {
        MIDIDriver::teardown();
        PMIDIBackend::install(nullptr);
    }
    // A port of the service: a source (our input) or a destination (our
    // output). Ports are counted in the order added.
    PMIDIEndpoint addPort(const std::string& name, bool source = true)
    {
        const PMIDIEndpoint endpoint = source ? service.addSource(name) : service.addDestination(name);
        service.pump();
        DeviceManager::instance()->enumerateMIDIDevices();
        ports_.push_back(endpoint);
        return endpoint;
    }
    // The module of the n-th port added, set up in the context and started
    // (and claimed from the device manager in an instance); the caller owns
    // it (a group it is added to, for instance).
    MIDIDevice* module(size_t n, NodletContext* context, DSPInfo* dsp)
    {
        const int32_t id = base_ + int32_t(n);
        const MIDIDeviceInfo* info = DeviceManager::instance()->getMIDIDeviceInfo(id);
        if (!info)
            return nullptr;
        const std::string type = info->kind == 0 ? "MidiInput_" : "MidiOutput_";
        auto* device = new MIDIDevice(type + std::to_string(id), id, info->isInput, info->isOutput, info->kind);
        device->setContext(context);
        device->init(context, dsp);
        if (dynamic_cast<NodletInstance*>(context))
            device->acquire();
        device->start();
        return device;
    }
    // Sends a control change from the n-th port and runs the module's
    // input step, as the next block would.
    void controlChange(size_t n, MIDIDevice* device, int channel, int controller, int value)
    {
        service.deliver(ports_[n], {uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value)}, 0);
        device->clockTick(++stamp_, 1);
    }

    PMIDIInProcess service;

private:
    int32_t base_ = 0;
    uint64_t stamp_ = 0;
    std::vector<PMIDIEndpoint> ports_;
};

} // namespace tarvik::test
