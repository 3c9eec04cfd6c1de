#include "platform/preferences/Settings.h"

#include "platform/preferences/PPreferences.h"
#include "util/Log.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace tarvik {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;

TEST(SettingNames, TableHoldsEveryNameInItsOrder)
{
    const std::vector<std::string> expected = {
    "com.tarvik.nodlet", "Application.useCocoaAtStartup", ".", "Application.baseDir",
    "Application.audioDir", "Application.midiDir", "Application.nmsdDir",
    "Application.vstBanksDir", "Application.pvocDir", "Application.mediaDir",
    "Application.nodletDir", "ReWireDevice.ReWireMIDIPorts", "ReWireDevice.ReWireMixedArch",
    "ReWireDevice.ReWireChannels", "ReWireDevice.ReWireStereoChannels",
    "ReWireDevice.AlwaysUseAdapter", "ReWireMixer.enabled", "ReWireModeCheck",
    "Application.floatOnparent", "Application.userLocale", "Application.showTips",
    "Application.lastTip", "Application.autoProcess", "Application.refreshRate",
    "ReWireDevice.useAlternateBridge", "Application.skinName", "Application.autoSaveTime",
    "Application.keepAutosaveSetting", "Application.autosave", "DefaultLayout",
    "Application.restartAudioOnResume", "Application.clearMediapoolOnFileLoading",
    "AudioFilePlayer.displaySRMismatchWarning", "DSP.bypassControlPanel",
    "DSP.ditherAudioOutput", "DSP.sampleRate", "DSP.bufferSize", "DSP.FFTSize",
    "DSP.FFTOverlap", "DSP.FFTHigherPrecision", "DSP.largerBufferSizes", "SampleRate",
    "BufferSize", "FFTSize", "FFTOverlap", "DSP.alwaysUseDeviceSampleRate",
    "DSP.audioConverterComplexity", "DSP.audioConverterQuality", "DSP.cpuOverloadWarning",
    "DSP.resamplerQuality", "Application.timerMethod", "DSP.enableConnectedIOOnly",
    "DSP.useOldResetDSP", "MIDICCSources.advancedCCTypes", "AU.sortCompanyNames",
    "AU.blacklisting", "VST.alwaysScan", "VST.sortCompanyNames", "VST.sortInternalNames",
    "VST.debug", "VST.path", "VST.path_x64", "OSC.client", "OSC.server", "OSC.servers",
    "OSC.serverPort", "OSC.serverPortPlugin", "OSC.normalizeParameterValuesIn",
    "OSC.normalizeParameterValuesOut", "OSC.alternateTimestamps", "OSCServerPort",
    "OSC.updateOnLoad", "MainWindow.maximized", "GL.cableSteps", "MainWindow.pluginModeHeight",
    "MainWindow.pluginModeWidth", "MainWindowTitle", "MainWindow.onlyShowFilename",
    "MainWindow.ghostMode", "MainWindow.ghostModeAlpha", "MIDI.virtualPorts",
    "MIDI.reduceJitter", "MIDI.useDisplayName", "MIDI.neverSubstituteDevice",
    "MIDI.roundMIDIFilesToNextBar", "CreateVirtualMIDIPorts", "VirtualMIDIPortName",
    "Palette.shown", "Plugin.DSP.FFTSize", "Plugin.DSP.FFTOverlap",
    "Plugin.DSP.FFTHigherPrecision", "Plugin.UI.NoFloatingWindows", "Plugin.UI.MenubarGuard",
    "Plugin.autoProcess", "Plugin.ReWireMixerVSTOverride", "GL.timedRefresh", "GL.maxFPS",
    "GL.maxMouseFPS", "GL.accelerated", "GL.fontSize", "GL.italicSize", "GL.hudSize",
    "GL.antialiasedlines", "DiskIO.wavex", "DiskIO.prefetch", "DiskIO.bufferSize",
    "DiskIO.preferredFormat", "Catalog.URL", "Application.neverAskAboutChanges",
    "StepSequencer.showCursor", "Parameter.presetUsesIntegerScaling",
    "Parameter.useRoundBehavior", "Parameter.useMutateOverRange", "AudioDevices.userDuplexes",
    "AudioDevices.disableASIO", "AudioDevices.disableMME", "AudioDevices.disableDirectSound",
    "AudioDevices.disableWASAPI", "AudioDevices.ASIOForceFirstGreater", "UI.mouseWheelAsZoom",
    "UI.preventIdleSleep", "UI.showProgressDialogs", "UI.hostedPluginWindowManualResize",
    "XML.ignoreErrors", "default",
    };
    const auto& table = settingNameTable();
    ASSERT_EQ(expected.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(*table[i], expected[i]) << "entry " << i;
    EXPECT_EQ(table[0], &setting::ApplicationId);
    EXPECT_EQ(table[2], &setting::Separator);
    EXPECT_EQ(table[35], &setting::DSP_sampleRate);
    EXPECT_EQ(table[65], &setting::OSC_serverPort);
    EXPECT_EQ(table[124], &setting::DefaultSkinName);
}

// Every test gets a store of its own, in a fresh folder.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        PPreferences::forgetAllDomains();
        log.clear();
    }
    void TearDown() override { PPreferences::forgetAllDomains(); }
    std::string storeFile() const { return folder / "com.tarvik.nodlet.prefs"; }
    bool loggedError() const
    {
        for (const auto& line : lines())
            if (line.rfind("E ", 0) == 0)
                return true;
        return false;
    }

    ScratchFolder folder;
    ScopedEnv redirect{"NODLET_PREFERENCES_DIR", folder.path()};
    // The captured lines, each with "E " or "I " before it.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            out.push_back((line.level == Log::Level::Error ? "E " : "I ") + line.text);
        return out;
    }
    test::LogCapture log;
};

TEST_F(SettingsStore, MissingKeysLeaveEachReadSiteDefault)
{
    const std::vector<std::pair<const std::string*, int32_t>> integers = {
        {&setting::Application_useCocoaAtStartup, 1}, {&setting::Application_refreshRate, 35},
        {&setting::Application_autoSaveTime, 300},    {&setting::DSP_sampleRate, 44100},
        {&setting::DSP_bufferSize, 256},              {&setting::DSP_FFTSize, 512},
        {&setting::DSP_audioConverterQuality, 64},    {&setting::OSC_serverPort, 3210},
        {&setting::GL_cableSteps, 30},                {&setting::MainWindow_ghostModeAlpha, 85},
        {&setting::Application_floatOnparent, 0},     {&setting::VST_alwaysScan, 2},
    };
    for (const auto& [key, fallback] : integers) {
        int32_t value = fallback;
        readConfigIntValue(*key, value);
        EXPECT_EQ(value, fallback) << *key;
        EXPECT_FALSE(readConfigIntValue(setting::ApplicationId, *key, value)) << *key;
    }
    std::string skin = setting::DefaultSkinName;
    readConfigStringValue(setting::Application_skinName, skin);
    EXPECT_EQ(skin, "default");
    std::string window = "MainWindow" + setting::Separator + "x";
    int32_t x = -1;
    readConfigIntValue(window, x);
    EXPECT_EQ(x, -1);
    EXPECT_TRUE(lines().empty()) << "a missing key is not an error";
}

TEST_F(SettingsStore, ValuesOfAnotherKindCountAsAbsent)
{
    // As an outside tool might have left them.
    folder.write("com.tarvik.nodlet.prefs", "NodletPreferences 1\n"
                                            "bool\tDSP.sampleRate\t1\n"
                                            "real\tDSP.bufferSize\t128\n"
                                            "str\tDSP.FFTSize\t1024\n"
                                            "int\tOSC.serverPort\t4294967296\n"
                                            "int\tGL.fontSize\t-2147483648\n"
                                            "int\tVST.path\t7\n"
                                            "end\t6\n");
    int32_t rate = 44100, size = 256, fft = 512, port = 3210, font = 12;
    readConfigIntValue(setting::DSP_sampleRate, rate);
    readConfigIntValue(setting::DSP_bufferSize, size);
    readConfigIntValue(setting::DSP_FFTSize, fft);
    readConfigIntValue(setting::OSC_serverPort, port);
    readConfigIntValue(setting::GL_fontSize, font);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(fft, 512);
    EXPECT_EQ(port, 3210);
    EXPECT_EQ(font, INT32_MIN);
    std::string path = "unchanged";
    readConfigStringValue(setting::VST_path, path);
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(loggedError());
}

TEST_F(SettingsStore, TextsUpTo2047BytesAreRead)
{
    const std::string atLimit(2047, 'a');
    // 1023 two-byte characters plus two bytes: 2048 bytes.
    std::string overLimit;
    for (int i = 0; i < 1024; ++i)
        overLimit += "\xC3\xA9";
    writeConfigStringValue(setting::Application_baseDir, atLimit);
    writeConfigStringValue(setting::Application_audioDir, overLimit);
    std::string base, audio = "keep";
    readConfigStringValue(setting::Application_baseDir, base);
    readConfigStringValue(setting::Application_audioDir, audio);
    EXPECT_EQ(base, atLimit);
    EXPECT_EQ(audio, "keep");
}

TEST_F(SettingsStore, TextsThatAreNotUtf8AreStoredAsLatin1)
{
    writeConfigStringValue(setting::Catalog_URL, "caf\xE9");
    std::string url;
    readConfigStringValue(setting::Catalog_URL, url);
    EXPECT_EQ(url, "caf\xC3\xA9");
}

TEST_F(SettingsStore, WritesAreReadBackAtOnceAndPersistOnFlush)
{
    writeConfigIntValue(setting::DSP_sampleRate, 48000);
    writeConfigStringValue(setting::OSC_servers, "host\tone\nhost\\two");
    int32_t rate = 44100;
    readConfigIntValue(setting::DSP_sampleRate, rate);
    EXPECT_EQ(rate, 48000);
    EXPECT_FALSE(std::filesystem::exists(storeFile())) << "nothing is written before a flush";

    flushConfig();
    ASSERT_TRUE(std::filesystem::exists(storeFile()));
    EXPECT_EQ(std::filesystem::status(storeFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(lines().front(), "I flushConfig called");

    // Another process reads what was flushed and flushes a value of its own.
    ScopedEnv child("NODLET_SETTINGS_CHILD", "1");
    std::string filter = "--gtest_filter=SettingsChild.SeesWhatTheParentFlushed";
    char* argv[] = {const_cast<char*>("util_tests"), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Our next flush merges the other process's value with ours.
    writeConfigIntValue(setting::DSP_bufferSize, 64);
    flushConfig();
    int32_t port = 3210, buffer = 256;
    readConfigIntValue(setting::OSC_serverPort, port);
    readConfigIntValue(setting::DSP_bufferSize, buffer);
    EXPECT_EQ(port, 9000);
    EXPECT_EQ(buffer, 64);
    PPreferences::forgetAllDomains();
    rate = port = buffer = 0;
    readConfigIntValue(setting::DSP_sampleRate, rate);
    readConfigIntValue(setting::OSC_serverPort, port);
    readConfigIntValue(setting::DSP_bufferSize, buffer);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(port, 9000);
    EXPECT_EQ(buffer, 64);
    EXPECT_FALSE(loggedError());
}

// Runs only inside the process that the test above starts.
TEST(SettingsChild, SeesWhatTheParentFlushed)
{
    if (!getenv("NODLET_SETTINGS_CHILD"))
        GTEST_SKIP() << "started by SettingsStore.WritesAreReadBackAtOnceAndPersistOnFlush";
    int32_t rate = 0;
    std::string servers;
    readConfigIntValue(setting::DSP_sampleRate, rate);
    readConfigStringValue(setting::OSC_servers, servers);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(servers, "host\tone\nhost\\two");
    writeConfigIntValue(setting::OSC_serverPort, 9000);
    EXPECT_TRUE(flushConfig(setting::ApplicationId));
}

TEST_F(SettingsStore, DamagedFileGivesDefaultsAndIsKeptUntilTheNextFlush)
{
    const std::string whole = "NodletPreferences 1\nint\tDSP.sampleRate\t96000\nend\t1\n";
    const std::string truncated = whole.substr(0, whole.size() - 6);
    folder.write("com.tarvik.nodlet.prefs", truncated);

    int32_t rate = 44100;
    readConfigIntValue(setting::DSP_sampleRate, rate);
    EXPECT_EQ(rate, 44100);
    EXPECT_TRUE(loggedError());
    writeConfigIntValue(setting::DSP_bufferSize, 128);
    EXPECT_EQ(test::readFile(storeFile()), truncated) << "reads and writes leave the file alone";

    flushConfig();
    EXPECT_EQ(test::readFile(storeFile() + ".damaged"), truncated);
    PPreferences::forgetAllDomains();
    int32_t size = 0;
    readConfigIntValue(setting::DSP_bufferSize, size);
    EXPECT_EQ(size, 128);
}

TEST_F(SettingsStore, UnusableDomainsAreLoggedAndChangeNothing)
{
    const std::vector<std::string> domains = {"", "..", "a/b", "bad\xFF", "line\nbreak"};
    for (const auto& domain : domains) {
        log.clear();
        int32_t value = 5;
        std::string text = "t";
        EXPECT_FALSE(readConfigIntValue(domain, "k", value));
        EXPECT_FALSE(readConfigStringValue(domain, "k", text));
        EXPECT_FALSE(writeConfigIntValue(domain, "k", 1));
        EXPECT_FALSE(writeConfigStringValue(domain, "k", "v"));
        EXPECT_FALSE(flushConfig(domain));
        EXPECT_EQ(value, 5);
        EXPECT_EQ(text, "t");
        ASSERT_EQ(lines().size(), 6u) << domain;
        EXPECT_EQ(lines()[0], "E Could not create read config name for: " + domain);
        EXPECT_EQ(lines()[2], "E Cound not create write config int configCFStr for: " + domain);
        EXPECT_EQ(lines()[4], "I flushConfig called");
        EXPECT_EQ(lines()[5], "E flushConfig could not create configCFSTR for: " + domain);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(SettingsStore, DomainsAreSeparateStores)
{
    const std::string device = "com.tarvik.nodlet.rewire";
    EXPECT_TRUE(writeConfigIntValue(device, setting::ReWireDevice_ReWireChannels, 8));
    int32_t channels = 16;
    readConfigIntValue(setting::ReWireDevice_ReWireChannels, channels);
    EXPECT_EQ(channels, 16);
    EXPECT_TRUE(readConfigIntValue(device, setting::ReWireDevice_ReWireChannels, channels));
    EXPECT_EQ(channels, 8);
    EXPECT_TRUE(flushConfig(device));
    EXPECT_TRUE(std::filesystem::exists(folder / (device + ".prefs")));
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(SettingsStore, ThreadsWriteReadAndFlushTogether)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                writeConfigIntValue("Thread" + std::to_string(t), i);
                int32_t seen = -1;
                readConfigIntValue("Thread" + std::to_string(t), seen);
                if (seen != i)
                    ADD_FAILURE() << "thread " << t << " read " << seen;
            }
        });
    }
    for (int i = 0; i < 5; ++i)
        flushConfig();
    for (auto& writer : writers)
        writer.join();
    flushConfig();
    PPreferences::forgetAllDomains();
    for (int t = 0; t < 4; ++t) {
        int32_t value = -1;
        readConfigIntValue("Thread" + std::to_string(t), value);
        EXPECT_EQ(value, 199);
    }
}

} // namespace
} // namespace tarvik
