#pragma once
#include "devices/rewire/ReWireDeviceFactory.h"
#include "devices/rewire/ReWireManager.h"
#include "devices/rewire/testlib/TestMixerControl.h"
#include "platform/preferences/Settings.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace tarvik::test {

// The test mixer library installed as the mixer's library in a scratch
// folder and opened: devices "Test Synth" (8 channels unless given, offered) and the
// program's own (never offered). Settings must already point to a scratch
// store.
class ToolMixer {
public:
    explicit ToolMixer(ScratchFolder& folder, uint32_t synthChannels = 8)
    {
        void* code = dlopen(NODLET_TEST_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(code, nullptr) << dlerror();
        auto reset = reinterpret_cast<void (*)()>(dlsym(code, "testMixerReset"));
        auto get = reinterpret_cast<TestMixerControl* (*)()>(dlsym(code, "testMixerControl"));
        reset();
        control = get();
        control->devices[0].channels = synthChannels;
        const std::string bundle = folder / "mixer/ReWire.bundle";
        folder.write("mixer/ReWire.bundle/Contents/Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleVersion</key><string>1.8.0</string></dict></plist>\n");
        std::filesystem::create_symlink(NODLET_TEST_MIXER_LIBRARY, bundle + "/Contents/ReWire.so");
        writeConfigStringValue(ReWireManager::kLibraryFolderSetting, folder / "mixer");
        ReWireManager::destroy();
        ReWireManager::instance()->init(44100, 64);
        EXPECT_TRUE(ReWireManager::instance()->isOpen());
    }
    ~ToolMixer()
    {
        ReWireManager::destroy();
        ReWireDeviceFactory::setMixerSide(nullptr, nullptr);
    }
    TestMixerControl* control = nullptr;
};

} // namespace tarvik::test
