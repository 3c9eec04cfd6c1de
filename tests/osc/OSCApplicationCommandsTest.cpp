/*
 * Sends OSC messages over a loopback socket to the running server and checks what the application
 * commands do with them. Preference changes reach the installed device directly. Commands for the
 * window or the files wait in the main dispatch queue until the test sets a target and calls
 * OnIdle(), so a test delivers first and looks at the window's calls afterwards. Errors in
 * arguments are read from the text of the OSC monitor, refused paths from the log.
 */
#include "engine/queues/DispatchTarget.h"
#include "engine/queues/MainDispatchQueue.h"
#include "engine/services/MainWindowLink.h"
#include "engine/services/MediaFiles.h"
#include "osc/OSCApplicationCommands.h"
#include "osc/OSCDeviceSettings.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"

#include "OSCTestSupport.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::eventually;
using test::message;

// Records each command as a line of text. togglePlay() also flips the state that Target reports,
// so a later play command in the same queue run sees the effect of an earlier one.
struct Window : MainWindowLink {
    void onPlayKey() override {}
    bool onClose(bool) override { return true; }
    WindowHandle* getWindowHandle() override { return nullptr; }
    void getScreenRect(int& x, int& y, int& w, int& h) override { x = y = w = h = 0; }
    void openFile(const std::string& p) override { calls.push_back("open " + p); }
    void importFile(const std::string& p) override { calls.push_back("import " + p); }
    void saveFile(const std::string& p, bool copy) override { calls.push_back((copy ? "copy " : "save ") + p); }
    void togglePlay() override
    {
        calls.push_back("toggle");
        playing = !playing;
    }
    void checkOfflineCapable(bool on) override { calls.push_back(on ? "offline on" : "offline off"); }
    std::vector<std::string> calls;
    bool playing = false;
};

// Reports stopped when there is no window, so the play state can be asked for in either case.
struct Target : DispatchTarget {
    MainWindowLink* getMainWindowLink() override { return window; }
    std::string getDocumentPath() override { return MainDispatchQueue::kUntitled; }
    int getPlayState() override { return window && window->playing ? 1 : 0; }
    Window* window = nullptr;
};

// The lock lets a setting arrive on another thread than the one that reads the list; appliedNow()
// returns a copy for the same reason.
struct Device : OSCDeviceSettings {
    void oscSettingChanged(const std::string& name, int32_t value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        applied.push_back(name + " " + std::to_string(value));
    }
    std::vector<std::string> appliedNow()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return applied;
    }
    std::mutex mutex;
    std::vector<std::string> applied;
};

class OSCApplicationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, so runs do not collide. The real number is
        // known only once the server has bound its socket, hence the wait at the end.
        writeConfigIntValue(setting::OSC_serverPort, 0);
        writeConfigStringValue(setting::Application_nodletDir, documents.path());
        writeConfigStringValue(setting::Application_mediaDir, media.path());
        queue = MainDispatchQueue::instance();
        monitor = OSCMonitor::instance();
        monitor->setEnabled(true);
        monitor->addView(&view);
        // The device and the monitor view are in place before the server starts, so no message can
        // arrive ahead of them.
        OSCDeviceSettings::install(&device);
        server = OSCServer::instance();
        server->start();
        ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    }
    void TearDown() override
    {
        // The server goes first: while it runs, a message could still reach the device, the view
        // or the queue that are taken down after it.
        OSCServer::destroy();
        OSCDeviceSettings::install(nullptr);
        monitor->removeView(&view);
        OSCMonitor::destroy();
        MainDispatchQueue::destroy();
    }
    // Sends the messages and waits until the last one was handled.
    void deliver(const std::vector<std::vector<uint8_t>>& messages)
    {
        for (const auto& m : messages)
            peer.sendTo(server->getBoundPort(), m);
        // Each marker is a new address that no command handles, so it turns up in the monitor's
        // list of unprocessed messages once those before it are done. Matching the line end keeps
        // /sync1 from being found in /sync10.
        const std::string marker = "/sync" + std::to_string(++syncs);
        peer.sendTo(server->getBoundPort(), message(marker.c_str()));
        ASSERT_TRUE(eventually([&] {
            monitor->OnIdle(0);
            return view.text[OSCMonitorView::NonProcessed].find(marker + "\n") != std::string::npos;
        }));
    }
    std::string incoming() const { return view.text[OSCMonitorView::Incoming]; }

    test::ScratchFolder documents;
    test::ScratchFolder media;
    MainDispatchQueue* queue = nullptr;
    OSCMonitor* monitor = nullptr;
    OSCServer* server = nullptr;
    test::RecordingMonitorView view;
    Device device;
    test::LoopbackSocket peer;
    int syncs = 0;
};

TEST_F(OSCApplicationCommandsTest, ArgumentsAreCheckedAndLogged)
{
    deliver({message("/open", {OSCSendArgument::ofInt(5)}), message("/file_savecopy", {OSCSendArgument::ofFloat(1.5f)}),
             message("/play")});
    EXPECT_NE(incoming().find("/open 5 argument type error!\n"), std::string::npos);
    EXPECT_NE(incoming().find("/file_savecopy 1.500000 argument type error!\n"), std::string::npos);
    EXPECT_NE(incoming().find("/play no args?!\n"), std::string::npos);
    Window window;
    Target target;
    target.window = &window;
    queue->setTarget(&target);
    // The window is attached only now, so a command queued despite its bad argument would run here
    // and show up in the calls.
    queue->OnIdle(0);
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(OSCApplicationCommandsTest, DSPPreferencesTakeIntsAtOnce)
{
    deliver({message("/Preferences/DSP/audioConverterQuality", {OSCSendArgument::ofInt(64)}),
             message("/Preferences/DSP/audioConverterQuality", {OSCSendArgument::ofFloat(64.0f)}),
             message("/Preferences/DSP/audio*", {OSCSendArgument::ofInt(1)})});
    // One entry is left of three messages: the float is refused although 64.0 is a whole number,
    // and the pattern audio* sets nothing. No OnIdle() is needed, as settings do not pass through
    // the queue.
    EXPECT_EQ(device.appliedNow(), (std::vector<std::string>{"audioConverterQuality 64"}));
    EXPECT_NE(incoming().find("/Preferences/DSP/audioConverterQuality 64.000000 argument type error!"),
              std::string::npos);
}

TEST_F(OSCApplicationCommandsTest, PlayAndOfflineAskForAStateThatRepeatsDoNotUndo)
{
    deliver({message("/play", {OSCSendArgument::ofInt(1)}), message("/play", {OSCSendArgument::ofString("true")}),
             message("/offline_set", {OSCSendArgument::ofInt(1)}),
             message("/offline_set", {OSCSendArgument::ofString("True")})});
    Window window;
    Target target;
    target.window = &window;
    queue->setTarget(&target);
    queue->OnIdle(0);
    // The two play commands both ask for running audio, so the second finds it running and does
    // not toggle. "True" with a capital is not "true" and therefore switches offline mode off.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"toggle", "offline on", "offline off"}));
    EXPECT_TRUE(window.playing);

    // Audio is running at this point. The two messages cause one toggle between them and leave it
    // stopped, so 2 does not count as a request to start.
    deliver({message("/play", {OSCSendArgument::ofFloat(0.999f)}), message("/play", {OSCSendArgument::ofInt(2)})});
    queue->OnIdle(0);
    EXPECT_FALSE(window.playing);
    EXPECT_EQ(window.calls.size(), 4u);
}

TEST_F(OSCApplicationCommandsTest, PathsOnlyInsideTheDocumentAndMediaFolders)
{
    const std::string patch = documents.write("song.nodlet", "<BoardLayout/>");
    const std::string sample = media.write("kick.wav", "RIFF");
    // The link lies in the documents folder but leads out of it, so a path through it looks inside
    // as text and is outside once resolved.
    std::filesystem::create_directory_symlink("/etc", documents / "out");
    const std::string saveTarget = documents / "new.nodlet";
    // Commands carry the resolved path, which differs from the written one if the scratch folder
    // is itself reached through a link.
    const std::string resolvedPatch = std::filesystem::canonical(patch).string();
    test::ThreadLogCapture log;
    deliver({message("/open", {OSCSendArgument::ofString(patch.c_str())}),
             message("/open", {OSCSendArgument::ofString("/etc/passwd")}),
             message("/open", {OSCSendArgument::ofString((documents.path() + "/../x.nodlet").c_str())}),
             message("/file_import", {OSCSendArgument::ofString((documents / "out/passwd").c_str())}),
             message("/file_saveas", {OSCSendArgument::ofString(saveTarget.c_str())}),
             message("/file_savecopy", {OSCSendArgument::ofString("relative.nodlet")}),
             message("/mediapool_load", {OSCSendArgument::ofString(sample.c_str())}),
             message("/file_save")});
    // Refused are /etc/passwd, the path with .., the one through the link and the relative one.
    // The new file to save to is accepted although it does not exist yet.
    EXPECT_EQ(log.count("the path is not inside the document or media folders"), 4);

    // Without a window the GUI thread drops the window's commands with a line each.
    test::ThreadLogCapture guiLog;
    queue->setTarget(nullptr);
    queue->OnIdle(0);
    // Of the four commands accepted, open, save as and save need the window; loading into the
    // media pool does not and gives no such line.
    EXPECT_EQ(guiLog.count("No instance? or no window?"), 3);

    // The dropped commands are gone from the queue, so they are sent again. The exact list below
    // also shows that nothing from the first round is run late.
    deliver({message("/open", {OSCSendArgument::ofString(patch.c_str())}),
             message("/file_saveas", {OSCSendArgument::ofString(saveTarget.c_str())})});
    Window window;
    Target target;
    target.window = &window;
    queue->setTarget(&target);
    queue->OnIdle(0);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"open " + resolvedPatch,
                                        "save " + std::filesystem::canonical(documents.path()).string() + "/new.nodlet"}));
}

TEST_F(OSCApplicationCommandsTest, AFloodOfCommandsIsCut)
{
    // The flood must exceed kBurst for anything to be cut. The checks ask that some commands pass
    // and some do not, and that the whole flood leaves a single log line instead of one for each
    // command lost.
    std::vector<std::vector<uint8_t>> flood(OSCApplicationCommands::kBurst + 30,
                                            message("/offline_set", {OSCSendArgument::ofInt(1)}));
    test::ThreadLogCapture log;
    deliver(flood);
    Window window;
    Target target;
    target.window = &window;
    queue->setTarget(&target);
    queue->OnIdle(0);
    EXPECT_LT(window.calls.size(), flood.size());
    EXPECT_GT(window.calls.size(), 0u);
    EXPECT_EQ(log.count("too many application commands"), 1);
}

// The help texts are static data, so this test does without the fixture and its server. A name
// without a text returns false.
TEST(OSCApplicationCommandsHelpTest, RootCommandsHaveHelpTexts)
{
    std::string help;
    ASSERT_TRUE(OSCApplicationCommands::getHelp("play", help));
    EXPECT_EQ(help, "Starts/stops the audio engine.\n Parameters: \n play : integer, float or string - 1/\"true\" to "
                    "start audio, 0/\"false\" to stop it.");
    EXPECT_FALSE(OSCApplicationCommands::getHelp("monitor", help));
}

} // namespace
} // namespace tarvik
