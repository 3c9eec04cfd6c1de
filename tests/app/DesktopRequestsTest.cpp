/*
 * Covers what reaches the program from the desktop: files to open, files handed over by a second
 * start, and power messages. The opener tests use a recording target and check where a path goes
 * at different stages of start-up. The hand-over tests join two starts through a socket in a
 * scratch folder, one side on its own thread while the other calls poll(). The power tests swap in
 * an in-memory HID system and check that waking up rebuilds devices only when they are in use.
 * Requests and power messages alike take effect inside poll(), on the thread that calls it.
 */
#include "app/desktop/DesktopRequests.h"
#include "app/desktop/DocumentOpener.h"
#include "devices/hid/PHIDManager.h"
#include "devices/hid/PHIDManagerListener.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/HIDTestDevices.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace tarvik {
namespace {

using test::LogCapture;
using test::ScratchFolder;

// The application's parts as the opener sees them, recording what it did.
struct RecordingTarget : DocumentOpener::Target {
    // These flags are the answers the opener gets. The defaults describe a running program whose
    // user agrees to the save question.
    bool instance = true;
    bool mainWindow = true;
    bool allowSave = true;
    int questions = 0;
    std::vector<std::string> patches;
    std::vector<std::string> media;

    bool hasInstance() const override { return instance; }
    bool hasMainWindow() const override { return mainWindow; }
    bool askSaveChanges() override
    {
        // Counted before the answer is given, so a refused question counts too.
        ++questions;
        return allowSave;
    }
    void openPatch(const std::string& path) override { patches.push_back(path); }
    void loadMedia(const std::string& path) override { media.push_back(path); }
};

TEST(DocumentOpener, PatchesGoToTheMainWindowOtherFilesToTheMediaPool)
{
    // The extension decides the route, whatever its case: "/p/X.NODLET" is a patch, while
    // "/p/nodlet" has no extension and goes to the media pool. A patch that finds no window is
    // kept, but a sound that comes before the instance is dropped.
    struct Case {
        const char* name;
        const char* path;
        bool startupDone, instance, mainWindow, allowSave;
        int questions;
        std::vector<std::string> patches, media;
        // The kept path starts as "old" in every case, so "old" here means untouched, an empty
        // text means cleared, and a path means it waits for a window.
        const char* pending;
        // Differs from the value before in one case only: a patch arriving after start-up with the
        // window gone sets the flag back to false, along with keeping the path.
        bool startupDoneAfter;
    } cases[] = {
        {"running, capital extension", "/p/X.NODLET", true, true, true, true, 1, {"/p/X.NODLET"}, {}, "", true},
        {"running, sound", "/p/kick.wav", true, true, true, true, 0, {}, {"/p/kick.wav"}, "old", true},
        {"running, cancelled", "/p/b.nodlet", true, true, true, false, 1, {}, {}, "", true},
        {"running, window gone", "/p/b.nodlet", true, true, false, true, 0, {}, {}, "/p/b.nodlet", false},
        {"before the instance", "/p/b.nodlet", false, false, false, true, 0, {}, {}, "/p/b.nodlet", false},
        {"sound before the instance", "/p/a.aif", false, false, false, true, 0, {}, {}, "old", false},
        {"starting, no window yet", "/p/b.nodlet", false, true, false, true, 0, {}, {}, "/p/b.nodlet", false},
        {"starting, window up", "/p/b.nodlet", false, true, true, true, 1, {"/p/b.nodlet"}, {}, "", false},
        {"no extension", "/p/nodlet", true, true, true, true, 0, {}, {"/p/nodlet"}, "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        target.instance = c.instance;
        target.mainWindow = c.mainWindow;
        target.allowSave = c.allowSave;
        // A local copy, since the opener changes both this flag and the kept path through its
        // arguments.
        bool startupDone = c.startupDone;
        std::string pending = "old";
        DocumentOpener::open(c.path, target, startupDone, pending);
        EXPECT_EQ(target.questions, c.questions);
        EXPECT_EQ(target.patches, c.patches);
        EXPECT_EQ(target.media, c.media);
        EXPECT_EQ(pending, c.pending);
        EXPECT_EQ(startupDone, c.startupDoneAfter);
    }
}

TEST(DocumentOpener, APatchHandedOverDuringStartUpIsOpenedOnce)
{
    // Opened at once (the window was up): start-up's last step has nothing left.
    RecordingTarget target;
    bool startupDone = false;
    std::string pending;
    DocumentOpener::open("/p/a.nodlet", target, startupDone, pending);
    // The opening above left no path behind, so this call must not open the patch again.
    DocumentOpener::openPending(target, pending);
    EXPECT_EQ(target.patches, std::vector<std::string>{"/p/a.nodlet"});

    // Kept (no window yet): start-up's last step opens it, once.
    RecordingTarget later;
    later.mainWindow = false;
    DocumentOpener::open("/p/b.nodlet", later, startupDone, pending);
    // Without a window the path must stay kept, not be lost, for the later calls to find.
    DocumentOpener::openPending(later, pending);
    EXPECT_TRUE(later.patches.empty());
    later.mainWindow = true;
    DocumentOpener::openPending(later, pending);
    // The call before it opened the patch and cleared the path, so this one neither opens nor
    // asks.
    DocumentOpener::openPending(later, pending);
    EXPECT_EQ(later.patches, std::vector<std::string>{"/p/b.nodlet"});
    EXPECT_EQ(later.questions, 1);
}

TEST(DesktopRequests, CommandLineFilesAreMadeAbsolute)
{
    // The value after "-sr" or "--BufferSize" belongs to the option and is no file, while "-s"
    // takes none and leaves "/abs/a.nodlet" as a file. An "-sr" at the very end has no value to
    // skip and must not lead past the last argument.
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> files;
    } cases[] = {
        {{"Nodlet64"}, {}},
        {{"Nodlet64", "Song.nodlet"}, {"/work/dir/Song.nodlet"}},
        {{"Nodlet64", "-s", "/abs/a.nodlet", "b.wav"}, {"/abs/a.nodlet", "/work/dir/b.wav"}},
        {{"Nodlet64", "-sr", "48000", "--BufferSize", "128", "x.nodlet", "-vst"}, {"/work/dir/x.nodlet"}},
        {{"Nodlet64", "-sr"}, {}},
    };
    for (const Case& c : cases) {
        // Unlike the array main() receives, this one has no closing null pointer, so the callee
        // has to stop at the count.
        std::vector<char*> argv;
        for (const char* a : c.arguments)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(DesktopRequests::commandLineFiles(int(argv.size()), argv.data(), "/work/dir"), c.files);
    }
}

TEST(DesktopRequests, ASecondStartHandsItsFileOverAndTheRunningOneOpensIt)
{
    ScratchFolder folder;
    const std::string socket = folder / "instance.sock";
    // Arrays rather than literals, because argv holds pointers to writable characters.
    char program[] = "Nodlet64";
    char file[] = "/songs/Next.nodlet";
    char* argv[] = {program, file};
    // Nobody runs yet: this start goes on by itself.
    EXPECT_FALSE(DesktopRequests::handOver(2, argv, socket));

    DesktopRequests running;
    std::vector<std::string> opened;
    ASSERT_TRUE(running.listen(socket, [&](const std::vector<std::string>& files) {
        opened.insert(opened.end(), files.begin(), files.end());
    }));
    // Without files a second start does not hand anything over.
    EXPECT_FALSE(DesktopRequests::handOver(1, argv, socket));

    // Handing over needs the running side to poll, and that happens on this thread, so the second
    // start gets a thread of its own.
    auto second = std::async(std::launch::async, [&] { return DesktopRequests::handOver(2, argv, socket); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait of 5 ms is also the pause between polls, and the deadline ends the polling if the
    // hand-over never finishes.
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        running.poll();
    EXPECT_TRUE(second.get());
    EXPECT_EQ(opened, std::vector<std::string>{"/songs/Next.nodlet"});
}

TEST(DesktopRequests, FilesOfAFurtherStartWaitWhileOneOpeningRuns)
{
    ScratchFolder folder;
    const std::string socket = folder / "instance.sock";
    DesktopRequests running;
    std::vector<std::string> opened;
    // Depth rises on entering the callback and falls on leaving it, so a callback started inside
    // another would push the deepest value to 2.
    int depth = 0, deepest = 0;
    char program[] = "Nodlet64";
    char third[] = "/songs/Third.nodlet";
    char* thirdArgv[] = {program, third};
    // Declared outside the callback because a future from std::async waits in its destructor: a
    // local one would hold the callback until the third start's hand-over had ended.
    std::future<bool> later;
    ASSERT_TRUE(running.listen(socket, [&](const std::vector<std::string>& files) {
        deepest = std::max(deepest, ++depth);
        opened.insert(opened.end(), files.begin(), files.end());
        // Only the first opening plays the long one; the third start's own opening must not launch
        // yet another.
        if (opened.size() == 1) {
            // The save question's modal loop: another start comes meanwhile.
            later = std::async(std::launch::async, [&] { return DesktopRequests::handOver(2, thirdArgv, socket); });
            // Twenty rounds of 5 ms give the third start about 100 ms to arrive. Polling from
            // inside the callback must not open its file yet.
            for (int i = 0; i < 20; ++i) {
                running.poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        --depth;
    }));
    char second[] = "/songs/Second.nodlet";
    char* secondArgv[] = {program, second};
    auto first = std::async(std::launch::async, [&] { return DesktopRequests::handOver(2, secondArgv, socket); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The third file is delivered by a poll out here, once the first callback has returned.
    while (opened.size() < 2 && std::chrono::steady_clock::now() < deadline)
        running.poll();
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(later.get());
    EXPECT_EQ(opened, (std::vector<std::string>{"/songs/Second.nodlet", "/songs/Third.nodlet"}));
    EXPECT_EQ(deepest, 1);
}

struct ChangeCounter : PHIDManagerListener {
    int changes = 0;
    void devicesChanged() override { ++changes; }
};

// Gives each test its own set of HID devices and leaves an empty in-memory system behind, so that
// later tests find none.
class PowerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        PHIDManager::destroy();
        PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
    }
    void useDevices(const std::vector<PHIDDeviceInfo>& devices)
    {
        // The manager goes before the system is replaced, so that it does not outlive the devices
        // it was built on.
        PHIDManager::destroy();
        auto memory = std::make_unique<PHIDMemorySystem>();
        // Devices are added first, because the move below gives the system away and leaves this
        // pointer null.
        for (const PHIDDeviceInfo& d : devices)
            memory->addDevice(d);
        PHIDSystem::install(std::move(memory));
    }
    // Posts the messages through the in-process back end and dispatches.
    void deliver(std::initializer_list<uint32_t> messages)
    {
        // Messages are posted before anyone watches and wait in the back end until poll()
        // dispatches them.
        auto backend = std::make_unique<PPowerEvents::InProcess>();
        for (uint32_t m : messages)
            backend->post(m);
        DesktopRequests requests;
        // A failed assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(requests.watchPower(std::move(backend), &DesktopRequests::onSystemPower));
        requests.poll();
    }
};

TEST_F(PowerTest, WakingUpRebuildsTheHIDDevicesInUse)
{
    useDevices({test::hidJoystick(), test::hidMouse()});
    PHIDManager* manager = PHIDManager::instance();
    ASSERT_TRUE(manager->init());
    manager->start();
    // Kept for comparing addresses only; after the rebuild it must not be dereferenced.
    PHIDDevice* before = manager->device(1);
    ChangeCounter listener;
    manager->addListener(&listener);

    LogCapture log;
    deliver({PPowerEvents::CanSystemSleep, PPowerEvents::SystemWillSleep});
    EXPECT_EQ(listener.changes, 0);
    // The second message must cause no further rebuild: the counter ends at 1, not 2.
    deliver({PPowerEvents::SystemHasPoweredOn, 0x1234});
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(manager->deviceCount(), 2u);
    EXPECT_NE(manager->device(1), before);
    // The HID manager logs its rebuilding after the wake-up line.
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    // CanSystemSleep was posted first, yet the first line belongs to SystemWillSleep, so the
    // earlier message leaves no line of its own.
    EXPECT_EQ(lines[0].text, "kIOMessageSystemWillSleep");
    EXPECT_EQ(lines[1].text, "kIOMessageSystemHasPoweredOn");
    // The listener is a local and dies before TearDown destroys the manager, which would otherwise
    // be left with a dangling pointer.
    manager->removeListener(&listener);
}

TEST_F(PowerTest, WakingUpWithoutHIDInUseStartsNothing)
{
    // A device is present but the manager was never initialised, so a count of zero shows that
    // waking up did not start it.
    useDevices({test::hidJoystick()});
    deliver({PPowerEvents::SystemHasPoweredOn});
    EXPECT_EQ(PHIDManager::instance()->deviceCount(), 0u);
    EXPECT_FALSE(PHIDManager::instance()->devicesAvailable());
}

} // namespace
} // namespace tarvik
