#pragma once
#include "devices/rewire/ReWireDeviceFactory.h"
#include "devices/rewire/ReWireLibrary.h"
#include "devices/rewire/ReWireManager.h"
#include "devices/rewire/testlib/TestMixerControl.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/PPreferences.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvik::test {

class RecordedMessages : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind kind, int, bool) override
    {
        shown.push_back({text, kind});
        return true;
    }
    void showAlert(const std::string& message, const std::string&, Kind kind) override
    {
        shown.push_back({message, kind});
    }
    struct Shown {
        std::string text;
        Kind kind;
    };
    std::vector<Shown> shown;
};

// A library folder in a scratch folder that the mixer searches (through its
// folder setting), fresh settings, recorded messages and log lines, and the
// test mixer library's control record, reset.
class MixerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefs.emplace("NODLET_PREFERENCES_DIR", scratch / "prefs");
        PPreferences::forgetAllDomains();
        useFolder("lib");
        void* code = dlopen(NODLET_TEST_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(code, nullptr) << dlerror();
        auto reset = reinterpret_cast<void (*)()>(dlsym(code, "testMixerReset"));
        auto get = reinterpret_cast<TestMixerControl* (*)()>(dlsym(code, "testMixerControl"));
        ASSERT_TRUE(reset && get);
        reset();
        mixer = get();
        UserMessenger::install(&messages);
        ReWireManager::destroy();
    }
    void TearDown() override
    {
        ReWireManager::destroy();
        ReWireDeviceFactory::setMixerSide(nullptr, nullptr);
        UserMessenger::install(nullptr);
        PPreferences::forgetAllDomains();
    }

    // Installs a bundle of the library with the version text under name.
    void install(const std::string& version, const char* library = NODLET_TEST_MIXER_LIBRARY,
                 const std::string& name = "ReWire")
    {
        const std::string bundle = scratch / (folder + "/" + name + ".bundle");
        scratch.write(folder + "/" + name + ".bundle/Contents/Info.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>CFBundleVersion</key><string>" + version + "</string></dict></plist>\n");
        std::filesystem::create_symlink(library, bundle + "/Contents/" + name + ".so");
    }

    // An open mixer at 44100 Hz and 64 frames.
    ReWireManager& openMixer()
    {
        install("1.8.0");
        ReWireManager& manager = *ReWireManager::instance();
        manager.init(44100, 64);
        EXPECT_TRUE(manager.isOpen());
        return manager;
    }

    // Searched for the library. A new folder per library in one test: the
    // loader knows a library it loaded before by its path.
    void useFolder(const std::string& name)
    {
        folder = name;
        std::filesystem::create_directories(scratch / folder);
        writeConfigStringValue(ReWireManager::kLibraryFolderSetting, scratch / folder);
    }

    ScratchFolder scratch;
    std::string folder = "lib";
    std::optional<ScopedEnv> prefs;
    LogCapture log;
    RecordedMessages messages;
    TestMixerControl* mixer = nullptr;
};

} // namespace tarvik::test
