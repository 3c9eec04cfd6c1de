#pragma once
#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDeviceFactory.h"
#include "devices/midi/MIDIDriver.h"
#include "model/registry/Factory.h"
#include "platform/midi/PMIDIInProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::test {

// The MIDI service inside the process in place of the sequencer, and a
// fresh device manager, driver registry and MIDI factory around each test.
class MIDIServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Factory::destroy();
        MIDIDeviceFactory::destroy();
        DeviceManager::destroy();
        MIDIDriver::teardown();
        PMIDIBackend::install(&service);
        MIDIDriver::configure(MIDIDriver::Config());
        // Device ids are never reused within a run: tests count from here.
        base = MIDIDriver::nextId();
    }
    void TearDown() override
    {
        Factory::destroy();
        MIDIDeviceFactory::destroy();
        DeviceManager::destroy();
        MIDIDriver::teardown();
        Factory::setSetup(FactorySetup::standard());
        PMIDIBackend::install(nullptr);
    }
    // count virtual ports per direction named "Nodlet %2d".
    void virtualPorts(int count) { MIDIDriver::configure(MIDIDriver::virtualPortConfig("Nodlet", count)); }
    DeviceManager& devices() { return *DeviceManager::instance(); }
    // The manager's ports, the MIDI factory and the registry with it.
    void offerPorts()
    {
        devices().enumerateMIDIDevices();
        FactorySetup setup = FactorySetup::standard();
        setup.midiDevices = MIDIDeviceFactory::source();
        Factory::setSetup(setup);
        Factory::instance();
    }

    static std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
    {
        std::vector<uint8_t> out;
        for (int v : values)
            out.push_back(uint8_t(v));
        return out;
    }

    PMIDIInProcess service;
    int32_t base = 0;
};

} // namespace tarvik::test
