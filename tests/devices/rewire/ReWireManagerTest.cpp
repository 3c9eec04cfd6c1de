/*
 * Exercises the manager that finds, opens, lists, idles and closes the mixer library. Tests
 * install library bundles in a scratch folder, set results and counts in the control record of the
 * test library, run init, startUp, guiIdle or closeMixer, then compare that record with the log
 * and the messages shown. Settings of the record that affect opening are made before the call that
 * opens the mixer. Failed opens and closes must also leave the library's use count at 0.
 */
#include "ReWireTestSupport.h"

#include "devices/rewire/ReWireDevice.h"
#include "devices/rewire/ReWireDeviceFactory.h"

namespace tarvik::test {
namespace {

using ReWireMixerTest = MixerFixture;

// No bundle is installed, so the search finds an empty folder. That is a normal state: it is
// logged, not shown to the user.
TEST_F(ReWireMixerTest, WithoutTheLibraryNothingIsOfferedAndNothingShown)
{
    ReWireManager::startUp(44100, 64, false);
    EXPECT_TRUE(log.has("ReWire not installed"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(ReWireManager::instance()->isOpen());
    EXPECT_TRUE(ReWireDeviceFactory::source().devices().empty());
}

// A missing entry point or a version outside 1.8 .. 1.15 is the same
// failure, with no message, and leaves the library unused.
TEST_F(ReWireMixerTest, AnUnusableLibraryAsksForAnUpdate)
{
    struct Case {
        const char* version;
        const char* library;
    };
    int n = 0;
    for (const Case& c : {Case{"1.7.0", NODLET_TEST_MIXER_LIBRARY}, Case{"2.0.0", NODLET_TEST_MIXER_LIBRARY},
                          Case{"", NODLET_TEST_MIXER_LIBRARY}, Case{"1.8.0", NODLET_TEST_MIXER_NOIDLE_LIBRARY}}) {
        SCOPED_TRACE(std::string(c.version) + " " + c.library);
        // Each case gets its own folder, so the loader sees a new path and not a library it
        // already knows.
        useFolder("lib" + std::to_string(++n));
        install(c.version, c.library);
        // A capture per case keeps a line logged by an earlier case from satisfying the check.
        LogCapture lines;
        ReWireManager::instance()->init(44100, 64);
        EXPECT_TRUE(lines.has("ReWire shared component update required"));
        EXPECT_FALSE(ReWireManager::instance()->isOpen());
        EXPECT_EQ(ReWireLibrary::shared().useCount(), 0);
        EXPECT_FALSE(ReWireLibrary::shared().isBound());
        ReWireManager::destroy();
    }
    EXPECT_TRUE(messages.shown.empty());
    // The refusal comes before the library's open function is called.
    EXPECT_EQ(mixer->opens, 0);
}

TEST_F(ReWireMixerTest, OpenFailuresAreReportedByCode)
{
    install("1.8.3");
    mixer->openResult = 7;
    ReWireManager::instance()->init(44100, 64);
    // Another init is allowed after a failed one. Code 7 has its own text and counts as
    // information; other codes, such as 12, are shown as an error with their number.
    mixer->openResult = 12;
    ReWireManager::instance()->init(44100, 64);

    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Another ReWire Mixer application is already running");
    EXPECT_EQ(messages.shown[0].kind, UserMessenger::Information);
    EXPECT_EQ(messages.shown[1].text, "Unable to open ReWire subsystem, error: 12");
    EXPECT_EQ(messages.shown[1].kind, UserMessenger::Error);
    EXPECT_TRUE(log.has("Another ReWire Mixer application is already running"));
    EXPECT_EQ(ReWireLibrary::shared().useCount(), 0);
}

// The search takes "ReWire Debugging", then "ReWire Testing", then "ReWire".
TEST_F(ReWireMixerTest, OpensTheFirstLibraryFoundAndListsItsDevices)
{
    // Version 1.7.0 would be refused, so a successful open proves that "ReWire Testing" was taken
    // before "ReWire".
    install("1.7.0", NODLET_TEST_MIXER_LIBRARY, "ReWire");
    install("1.8.0", NODLET_TEST_MIXER_LIBRARY, "ReWire Testing");
    ReWireManager::startUp(48000, 128, false);
    ReWireManager& manager = *ReWireManager::instance();
    ASSERT_TRUE(manager.isOpen());
    EXPECT_EQ(mixer->lastCodeVersion, 3000000);
    EXPECT_EQ(mixer->lastAudio.size, 12u);
    EXPECT_EQ(mixer->lastAudio.sampleRate, 48000u);
    EXPECT_EQ(mixer->lastAudio.maxBlockFrames, 128u);

    ASSERT_EQ(manager.devices().size(), 2u);
    EXPECT_EQ(manager.devices()[0].name, "Test Synth");
    EXPECT_EQ(manager.devices()[1].name, "Tarvik Nodlet Device");
    EXPECT_TRUE(log.has("Name:Tarvik Nodlet Device"));
    const std::vector<FactoryDevice> offered = ReWireDeviceFactory::source().devices();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered[0].offered);
    // The program's own device stays in the list but is not offered.
    EXPECT_FALSE(offered[1].offered);

    manager.close();
    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(mixer->closes, 1);
    EXPECT_EQ(ReWireLibrary::shared().useCount(), 0);
}

// The mixer opens at start-up only when enabled and not running as a slave;
// the device factory reaches the manager's list either way.
TEST_F(ReWireMixerTest, StartUpOpensOnlyAnEnabledMixerOutsideSlaveMode)
{
    install("1.8.0");
    struct Case {
        int32_t enabled;  // -1: not set
        bool slave;
        bool opens;
    };
    // The second case shows that slave mode wins over an enabled setting, the third that an absent
    // setting counts as enabled.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{-1, false, true}}) {
        SCOPED_TRACE(std::to_string(c.enabled) + (c.slave ? " slave" : ""));
        if (c.enabled >= 0)
            writeConfigIntValue(setting::ReWireMixer_enabled, c.enabled);
        ReWireManager::startUp(44100, 64, c.slave);
        EXPECT_EQ(ReWireManager::instance()->isOpen(), c.opens);
        EXPECT_EQ(ReWireDeviceFactory::source().devices().size(), c.opens ? 2u : 0u);
        ReWireManager::destroy();
        PPreferences::forgetAllDomains();
        // The library folder is itself a setting, so it is written again after the domains are
        // forgotten; the next startUp searches there.
        useFolder(folder);
    }
}

TEST_F(ReWireMixerTest, CountsFromTheLibraryAreBounded)
{
    // The counts are set before opening, when the manager reads the devices and their info.
    mixer->devices[0].channels = 100000;
    mixer->devices[0].outputEventCapacity = 0xFFFFFFFF;
    mixer->deviceCount = 100000;
    ReWireManager& manager = openMixer();
    EXPECT_EQ(manager.devices().size(), 256u);
    EXPECT_EQ(manager.deviceInfo(0)->channelCount, 256u);
    EXPECT_LE(manager.deviceInfo(0)->outputEventCapacity, 4096u);
    // With 256 devices kept, 255 is the last valid index; one past it gives null.
    EXPECT_EQ(manager.deviceInfo(256), nullptr);
}

// A device whose module went away stays open and is driven with silence;
// a drive error is logged for that block.
TEST_F(ReWireMixerTest, IdlePassDrivesOpenDevicesWithoutModule)
{
    ReWireManager& manager = openMixer();
    // Setting the handle by hand makes an open device without a module. The second device has no
    // handle, so the pass skips it.
    manager.devices()[0].handle = &mixer->devices[0];
    manager.guiIdle(66);
    EXPECT_EQ(mixer->idles, 1);
    ASSERT_EQ(mixer->devices[0].drives, 1);
    const ReWireDriveInput& in = mixer->devices[0].lastIn;
    EXPECT_EQ(in.frames, 64u);
    EXPECT_EQ(in.eventCapacity, 2u);
    EXPECT_EQ(in.playMode, 0u);
    // Silence means a stopped transport with a full block and a default tempo of 120 bpm, in
    // thousandths.
    EXPECT_EQ(in.tempo, 120000u);
    EXPECT_EQ(mixer->devices[1].drives, 0);

    mixer->devices[0].driveResult = 5;
    manager.guiIdle(66);
    EXPECT_TRUE(log.has("Test Synth managerIdle ReWire Error:5"));
    mixer->idleResult = 4;
    manager.guiIdle(66);
    EXPECT_TRUE(log.has("RWMIdle:4"));
    // The count stays at 2 after three passes: when the library's own idle call fails, no device
    // is driven in that pass.
    EXPECT_EQ(mixer->devices[0].drives, 2);

    MixerAudioInfo info;
    info.sampleRate = 96000;
    info.blockSize = 32;
    manager.setAudioInfo(info);
    EXPECT_EQ(mixer->audioInfos, 1);
    EXPECT_EQ(mixer->lastAudio.sampleRate, 96000u);
    EXPECT_EQ(manager.getBlockSize(), 32);
}

TEST_F(ReWireMixerTest, ClosingWaitsForDeviceApplicationsToQuit)
{
    ReWireManager& manager = openMixer();
    // A pause of 0 ms between idle calls keeps the test fast without changing how many are made.
    manager.setCloseWait(3, std::chrono::milliseconds(0));
    mixer->closeAllowedAfterIdles = 45;
    manager.closeMixer();
    EXPECT_TRUE(log.has("ReWire MixerClosing done2"));
    EXPECT_GE(mixer->idles, 45);
    EXPECT_EQ(mixer->closes, 1);
    // A round has 60 idle calls, so permission after 45 falls in the first round and the user is
    // not asked.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(manager.isOpen());
}

// Applications that never quit: a bounded number of rounds, each asking the
// user, then the program gives up waiting.
TEST_F(ReWireMixerTest, ClosingGivesUpOnApplicationsThatNeverQuit)
{
    ReWireManager& manager = openMixer();
    manager.setCloseWait(3, std::chrono::milliseconds(0));
    mixer->closeAllowedAfterIdles = -1;
    manager.closeMixer();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(log.has("Nodlet cannot shutdown. Please quit any connected applications."));
    EXPECT_TRUE(log.contains("still in use after 3 rounds"));
    // Three rounds of 60 idle calls make 180; the limit keeps shutdown from hanging.
    EXPECT_EQ(mixer->idles, 3 * 60);
    // Giving up still ends closed, with an empty device list.
    EXPECT_FALSE(manager.isOpen());
    EXPECT_TRUE(manager.devices().empty());
}

} // namespace
} // namespace tarvik::test
