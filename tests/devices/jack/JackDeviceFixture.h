/*
 * Ties a device manager's life to a running server for each test. SetUp starts the server before
 * the manager initialises, since constructing PrivateJackServer points JACK_DEFAULT_SERVER at it
 * and init must meet that server. A test then calls makeDevice() with its own patch host and plays
 * through devices_. TearDown goes the other way, manager first.
 */
#pragma once
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/jack/JackProbe.h"
#include "devices/jack/PrivateJackServer.h"
#include "devices/manager/DeviceManager.h"
#include "model/registry/Factory.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

namespace tarvik::test {

// A JACK server of the test's own ("nodlet-<tag>-<pid>") and a device manager
// whose JACK client is "Nodlet-<tag>-<pid>"; makeDevice() adds the JACK
// device with a 440 Hz tone into its first output to a patch.
class JackDeviceFixture : public ::testing::Test {
protected:
    static constexpr int kServerRate = 48000;

    explicit JackDeviceFixture(std::string tag) : tag_(std::move(tag)) {}
    void SetUp() override
    {
        name_ = "nodlet-" + tag_ + "-" + std::to_string(::getpid());
        server_ = std::make_unique<PrivateJackServer>(name_, kServerRate);
        // A fatal failure here leaves devices_ null and skips the test body, while TearDown still
        // runs.
        ASSERT_TRUE(server_->start()) << "jackd did not start on " << name_;
        DeviceManager::destroy();
        devices_ = DeviceManager::instance();
        clientName_ = "Nodlet-" + tag_ + "-" + std::to_string(::getpid());
        devices_->setJackClientName(clientName_);
        devices_->init();
    }
    void TearDown() override
    {
        // The manager ends while its server can still answer; only then does the server go and put
        // back the former JACK_DEFAULT_SERVER.
        DeviceManager::destroy();
        server_.reset();
    }
    // Gives null when no JACK device is listed or the factory makes nothing, so callers check the
    // pointer first. The device comes back acquired, and the test releases it.
    AudioDevice* makeDevice(PatchHost& host)
    {
        const int32_t index = jackDeviceIndex(*devices_);
        if (index < 0)
            return nullptr;
        FactoryDeviceSource source = AudioDeviceFactory::source();
        std::unique_ptr<NodletFactory> factory(source.make(Factory::audioDeviceTable(source.devices())));
        Nodlet* made = factory->createNamed(&host.instance(), devices_->getAudioDevice(index)->displayName, "");
        if (!made)
            return nullptr;
        auto& device = host.add(static_cast<AudioDevice*>(made));
        device.acquire();
        auto& tone = host.add(new ToneSource(440.0, 0.5));
        host.link(tone, 0, device, 0);
        return &device;
    }

    std::string tag_;
    std::string name_;
    std::string clientName_;
    std::unique_ptr<PrivateJackServer> server_;
    DeviceManager* devices_ = nullptr;
};

} // namespace tarvik::test
