#include "app/HeadlessStartTest.h"
#include "app/NodletApp.h"

#include "app/ProgramSeams.h"
#include "app/SystemInfo.h"
#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDriver.h"
#include "devices/rewire/ReWireManager.h"
#include "devices/slave/SlaveDevice.h"
#include "document/MediaPoolAccess.h"
#include "document/NodletDocument.h"
#include "document/PolyphonyAdapters.h"
#include "document/catalog/GroupFactory.h"
#include "engine/services/DeviceControl.h"
#include "osc/OSCDeviceSettings.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/groups/NodletGroup.h"
#include "model/presets/PresetFiles.h"
#include "model/registry/Factory.h"
#include "model/tables/SharedTables.h"
#include "modules/math/NodletFunction.h"
#include "osc/server/OSCServer.h"
#include "platform/bundle/PBundle.h"
#include "platform/folders/Folders.h"
#include "platform/hid/PHIDSystem.h"
#include "platform/keys/KeyPoster.h"
#include "platform/midi/PMIDIBackend.h"
#include "platform/preferences/PPreferences.h"
#include "platform/preferences/Settings.h"
#include "support/DocumentHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The application object started without windows, in a fresh root folder:
// every seam start-up owes the lower layers answers, and exit takes it all
// down once.
class NodletAppHeadless : public test::HeadlessStartTest {
protected:
    // A variable start-up changes, put back as it was when the test ends.
    static test::ScopedEnv kept(const char* name)
    {
        if (const char* value = std::getenv(name))
            return test::ScopedEnv(name, std::string(value));
        return test::ScopedEnv(name, std::nullopt);
    }
    // Starts, runs checks, exits twice; returns the log text.
    std::string run(std::vector<const char*> args, const std::function<void(NodletApp&)>& checks)
    {
        auto app = std::make_unique<NodletApp>();
        writeConfigIntValue("MIDI.virtualPorts", 3);
        writeConfigIntValue("OSC.server", 1);
        writeConfigIntValue("OSC.serverPort", 41000 + int(getpid() % 2000));
        writeConfigIntValue("Application.autoProcess", 0);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(app->startHeadless(int(args.size()) - 1, const_cast<char**>(args.data())));
        checks(*app);
        EXPECT_EQ(app->OnExit(), 0);
        const std::string log = readAll(logPath());
        EXPECT_EQ(app->OnExit(), 0);
        EXPECT_EQ(readAll(logPath()), log);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        app.reset();
        EXPECT_NE(readAll(root / "config/com.tarvik.nodlet.prefs").find("OSC.serverPort"), std::string::npos)
            << "the settings of the run stay in its folder";
        return log;
    }
    std::string logPath() const { return root / "data/Tarvik/Nodlet/nodlet_x64.log"; }

    test::ScopedEnv preferencesDir{"NODLET_PREFERENCES_DIR", root / "config"};
    test::ScopedEnv configHome = kept("XDG_CONFIG_HOME");
    test::ScopedEnv dataHome = kept("XDG_DATA_HOME");
    test::ScopedEnv dataDirs = kept("XDG_DATA_DIRS");
};

TEST_F(NodletAppHeadless, MasterStartWiresEveryServiceAndExitsOnce)
{
    writeConfigIntValue("UI.showProgressDialogs", 0);
    writeConfigIntValue("UI.hostedPluginWindowManualResize", 1);
    const std::string log = run({"Nodlet64", "-sr", "0", "-bs", "128", nullptr}, [&](NodletApp& app) {
        EXPECT_FALSE(app.slaveMode);
        EXPECT_FALSE(app.progressDialogs);
        EXPECT_TRUE(app.manualPluginResize);
        EXPECT_EQ(app.options.sampleRate, -1);
        EXPECT_EQ(app.options.blockSize, 128);
        EXPECT_EQ(app.appFolders[0], root / "data/Tarvik/Nodlet");
        std::string base;
        readConfigStringValue("Application.baseDir", base);
        EXPECT_EQ(base, root / "app") << "the program's folder is the base folder";
        // Registry sources before the first use of the registry.
        ASSERT_NE(Factory::existing(), nullptr);
        const FactorySetup& setup = Factory::setup();
        EXPECT_TRUE(setup.audioDevices.make);
        EXPECT_TRUE(setup.midiDevices.make);
        EXPECT_TRUE(setup.rewireDevices.make);
        EXPECT_TRUE(setup.slaveDevices.make);
        EXPECT_TRUE(setup.takeQueuedMIDIChanges);
        EXPECT_FALSE(Factory::existing()->isSlaveMode());
        // Virtual MIDI ports from the settings, before the device manager.
        EXPECT_EQ(MIDIDriver::config().virtualSourceNames,
                  (std::vector<std::string>{"Nodlet  1", "Nodlet  2", "Nodlet  3"}));
        EXPECT_EQ(MIDIDriver::config().numVirtualDestinations, 3);
        EXPECT_NE(PresetFiles::installed(), nullptr);
        // The seams the lower layers reach the application's services by.
        EXPECT_NE(OSCDeviceSettings::installed(), nullptr);
        EXPECT_NE(MediaPoolAccess::installed(), nullptr);
        EXPECT_NE(PolyphonyAdapters::installed(), nullptr);
        EXPECT_EQ(DeviceControl::installed(), DeviceManager::existing());
        EXPECT_EQ(UserMessenger::installed(), &app.messages);
        EXPECT_NE(ReWireManager::existing(), nullptr);
        // Every seam of the core holds the program's own (the windows'
        // seams are the GUI start-up's).
        std::set<std::string> names;
        for (const ProgramSeams::Seam& seam : ProgramSeams::list(app)) {
            EXPECT_TRUE(seam.holdsOwn()) << seam.name;
            names.insert(seam.name);
        }
        // The machine's services are the program's own without windows
        // too; the clipboard is the toolkit's, a seam of the windows.
        for (const char* name : {"PMIDIBackend", "PHIDSystem", "KeyPoster", "NodletFunction formula library"})
            EXPECT_TRUE(names.count(name)) << name;
        EXPECT_FALSE(names.count("Clipboard"));
        // The instance with the real document and its default patch.
        ASSERT_NE(NodletApp::instance(), nullptr);
        auto* document = dynamic_cast<NodletDocument*>(NodletApp::instance()->getDocument());
        ASSERT_NE(document, nullptr);
        ASSERT_NE(document->getRoot(), nullptr);
        EXPECT_GE(document->getRoot()->getChildMap().size(), 5u);
        ASSERT_NE(OSCServer::existing(), nullptr);
        EXPECT_TRUE(OSCServer::existing()->isStarted());
        EXPECT_TRUE(SharedTables::filled());
        EXPECT_EQ(DSPWorkerThreadPool::existing()->workerCount(),
                  DSPWorkerThreadPool::workerCountForProcessors(SystemInfo::physicalCPUs));
    });
    EXPECT_NE(log.find(logPath() + " opened on: "), std::string::npos);
    EXPECT_NE(log.find("Command line buffer size: 128"), std::string::npos);
    EXPECT_EQ(log.find("Command line sampling rate"), std::string::npos);
    EXPECT_NE(log.find("closing RewireManager..."), std::string::npos);
    EXPECT_NE(log.find("Nodlet successful exit"), std::string::npos);
    // The exit gave the machine's services back: nothing points at what it
    // deleted.
    EXPECT_EQ(PMIDIBackend::chosen(), nullptr);
    EXPECT_EQ(PHIDSystem::installed(), nullptr);
    EXPECT_EQ(KeyPoster::installed(), nullptr);
    EXPECT_EQ(NodletFunction::libraryLookup(), nullptr);
    // The services start in a fixed order.
    // Only the 64-bit program says which processing it runs.
    std::vector<const char*> order{"Your message directory is: ", "locale guessed system language: ",
                                   "No catalog loaded using default locale", "Locale reverted to: ",
                                   "disabling progress dialogs", "enabling manual resize of plugins"};
    if (sizeof(Sample) == sizeof(double))
        order.push_back(" [64-bit processing version]");
    order.push_back("after load factories ");
    size_t at = 0;
    for (const char* line : order) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
    // Processing and the devices stop before what their callbacks use goes
    // (the worker pool goes with the OSC server).
    const size_t devicesClosed = log.find("closing DeviceManager...");
    ASSERT_NE(devicesClosed, std::string::npos);
    EXPECT_LT(log.find("NodletInstance::dtor()"), devicesClosed);
    EXPECT_LT(devicesClosed, log.find("closing OSCServer..."));
    EXPECT_LT(devicesClosed, log.find("closing Factory..."));
    EXPECT_EQ(DeviceManager::existing(), nullptr);
    EXPECT_EQ(Factory::existing(), nullptr);
    EXPECT_EQ(NodletApp::instance(), nullptr);
    // The C library's exit hook after the program's own exit: silent.
    testing::internal::CaptureStderr();
    NodletApp::atExitGuard();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(NodletAppHeadless, ParamsFileInThePrivateTempFolderMakesASlave)
{
    const std::string temp = root / "data/Tarvik/Nodlet/Temp";
    std::filesystem::create_directories(temp);
    chmod(temp.c_str(), 0700);
    root.write("data/Tarvik/Nodlet/Temp/nodlet.params", "rewire\n48000\n256\n");
    const std::string log = run({"Nodlet64", "-sr", "44100", "-bs", "128", nullptr}, [&](NodletApp& app) {
        EXPECT_TRUE(app.slaveMode);
        EXPECT_EQ(app.options.sampleRate, 48000);
        EXPECT_EQ(app.options.blockSize, 256);
        EXPECT_GT(SlaveDevice::paramsFileStamp().seconds, 0);
        ASSERT_NE(DeviceManager::existing(), nullptr);
        EXPECT_TRUE(DeviceManager::existing()->isSlaveMode());
        EXPECT_TRUE(Factory::existing()->isSlaveMode());
    });
    // The file is announced before its lines are read.
    const size_t found = log.find("found!");
    ASSERT_NE(found, std::string::npos);
    EXPECT_LT(found, log.find("Starting in ReWire slave mode"));
    EXPECT_LT(found, log.find("param line sampling rate: 48000"));
    EXPECT_LT(found, log.find("param line buffersize: 256"));
    EXPECT_EQ(log.find("closing RewireManager..."), std::string::npos);
    EXPECT_NE(log.find("Nodlet successful exit"), std::string::npos);
}

// A group saved into the user's groups folder is a module type from the
// start on: offered with the group flag under "Groups", made from its file,
// and the library is let go (its catalogue written) with the registry.
TEST_F(NodletAppHeadless, SavedGroupsAreModuleTypesFromTheStartOn)
{
    const std::string file = root.write("data/Tarvik/Nodlet/groups/Echo.ngrp",
                                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n"
                                        "<NodletGroup id=\"UID_901\" displayName=\"Echo\"/>\n</BoardLayout>\n");
    run({"Nodlet64", nullptr}, [&](NodletApp&) {
        Factory* registry = Factory::existing();
        ASSERT_NE(registry, nullptr);
        const FactoryEntry* entry = registry->findEntry("com.tarvik.groups.Echo");
        ASSERT_NE(entry, nullptr) << "the group library was not handed to the registry";
        EXPECT_EQ(entry->getPalettePath(), "Groups\tEcho");
        EXPECT_EQ(entry->getFlag(), FactoryEntry::kGroupFile);
        std::unique_ptr<Nodlet> made(registry->newInstance(NodletApp::instance(), "com.tarvik.groups.Echo", ""));
        EXPECT_NE(dynamic_cast<NodletGroup*>(made.get()), nullptr);
    });
    EXPECT_EQ(GroupFactory::existing(), nullptr);
    EXPECT_NE(readAll(root / "data/Tarvik/Nodlet/groups.cache").find(file), std::string::npos);
}

TEST_F(NodletAppHeadless, MainWindowFaultTurnsAccelerationOffAndSaysSo)
{
    struct Case {
        const char* what;
        const char* shown;
    };
    const Case cases[] = {
        {"bad alloc", "bad alloc\nMajor Application fault! Please send your Nodlet.log to "},
        {nullptr, "Major Application fault!\nPlease send your Nodlet.log to "},
    };
    for (const Case& c : cases) {
        NodletApp app;
        writeConfigIntValue("GL.accelerated", 1);
        std::vector<UserMessages::Alert> shown;
        app.messages.setPresenter([&](const UserMessages::Alert& alert) {
            shown.push_back(alert);
            return true;
        });
        EXPECT_FALSE(app.failMainWindow(c.what));
        int32_t accelerated = 1;
        readConfigIntValue("GL.accelerated", accelerated);
        EXPECT_EQ(accelerated, 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.rfind(c.shown, 0), 0u) << shown[0].text;
        EXPECT_EQ(shown[0].style, UserMessages::Critical);
        EXPECT_FALSE(shown[0].withCancel);
    }
}

} // namespace
} // namespace tarvik
