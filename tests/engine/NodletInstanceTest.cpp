/*
 * Exercises a NodletInstance from outside: its event queue, its idle pass, its changes of DSP
 * settings, its set-up and its destruction. The fakes for devices, messenger, document and modules
 * write into one shared call log, so a test can compare the order of effects as well as their
 * content. Most tests call start(), which empties that log when all is built, then push events on
 * the test's own thread or through post() from another one, and call OnIdle(0) themselves to run
 * what was queued. Changes of settings are checked along two paths, resetting the modules in place
 * or saving the patch to a temporary file and opening it again, which the configuration values
 * select.
 */
#include "support/InstanceFakes.h"
#include "util/threads/ThreadRole.h"

#include "model/context/Clock.h"
#include "engine/idle/GuiIdleList.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/NodletInstance.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <thread>

namespace tarvik {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Owns what the instance works on: the modules, the root group and the command processor live
// here, while the document belongs to the instance. The log comes before the fakes that refer to
// it, and the instance is the last member, so it would be destroyed first even without the reset
// in TearDown().
class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char dir[] = "/tmp/nodlet-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dataDir = dir;
        ::setenv("XDG_DATA_HOME", dir, 1);
        // The temporary folder may have been looked up by an earlier test. Forgetting it makes the
        // next lookup follow the XDG_DATA_HOME set above.
        forgetNodletTempDir();
        HostGUITimer::instance()->setup([] { return 0.0; });
        DeviceControl::install(&devices);
        UserMessenger::install(&messenger);
        root.setInstanceName("Root");
    }
    void TearDown() override
    {
        // The instance goes first because its destructor still stops the devices and leaves the
        // idle list, so both the installed DeviceControl and the timer have to be there.
        instance.reset();
        UserMessenger::install(nullptr);
        DeviceControl::install(nullptr);
        HostGUITimer::destroy();
        // Several tests set these to 1. They go back to 0 so that the next test starts with the
        // module method unless it asks for the other.
        writeConfigIntValue("DSP.useOldResetDSP", 0);
        writeConfigIntValue("DSP.alwaysUseDeviceSampleRate", 0);
        forgetNodletTempDir();
        fs::remove_all(dataDir);
    }

    // The factories capture this, so a copy of the services must not be used after the fixture is
    // gone. Ownership of what they build moves to the caller, and plain pointers stay behind for
    // the tests to look at.
    InstanceServices services()
    {
        InstanceServices s;
        s.makeCommandProcessor = [this] {
            auto c = std::make_unique<FakeCommands>(calls);
            commands = c.get();
            return c;
        };
        s.makeDocument = [this](NodletInstance& inst, std::unique_ptr<CommandProcessor> c) {
            // The processor is parked in the fixture instead of the document, which keeps commands
            // valid after the instance is gone. Building another document replaces it and so
            // destroys the previous processor.
            ownedCommands = std::move(c);
            auto d = std::make_unique<FakeDocument>(calls, inst);
            d->root = &root;
            document = d.get();
            return d;
        };
        return s;
    }
    // An initialised instance whose root group holds probes A and B and
    // pin modules In and Out.
    void start(bool withDocument = true, int rate = -1, int block = -1)
    {
        instance = std::make_unique<NodletInstance>(withDocument ? services() : InstanceServices{});
        instance->init(rate, block, "", false);
        // The probes take the settings record in force now. Tests later compare this pointer to
        // see whether a module has moved on to a new record.
        for (ProbeNodlet* p : {&a, &b, &in, &out})
            p->init(instance.get(), instance->getDSPInfo());
        root.init(instance.get(), instance->getDSPInfo());
        root.children = {&a, &b};
        root.inputPin = &in;
        root.outputPin = &out;
        // Drops whatever the set-up logged, because the tests compare the whole log and not just
        // its end.
        calls.clear();
    }
    // Pushes from a fresh thread and waits for it. The join makes the posting order of successive
    // calls certain and lets e point to a local of the caller.
    void post(unsigned kind, const InstanceEvent* e = nullptr)
    {
        std::thread([&] { instance->pushEvent(kind, e); }).join();
    }
    static InstanceEvent event(unsigned kind, const std::string& uid = "", const std::string& text = "",
                               const std::string& text2 = "")
    {
        InstanceEvent e(kind, uid);
        e.setLongText(text);
        if (!text2.empty())
            e.setText2(text2);
        return e;
    }

    std::string dataDir;
    CallLog calls;
    FakeDevices devices{calls};
    FakeMessenger messenger{calls};
    FakeCommands* commands = nullptr;
    std::unique_ptr<CommandProcessor> ownedCommands;
    // Points into the instance, so it is valid only until that instance is reset or replaced.
    FakeDocument* document = nullptr;
    ProbeNodlet a{calls, "A"}, b{calls, "B"}, in{calls, "In"}, out{calls, "Out"};
    FakeGroup root;
    std::unique_ptr<NodletInstance> instance;
};

// Mixes events that have a target with unknown kinds and one incomplete event. The valid ones must
// still run in order, so a bad entry may not end the pass early.
TEST_F(InstanceTest, EventsFromOtherThreadsRunInPostingOrderOnTheNextPass)
{
    start();
    LogCapture log;
    InstanceEvent command = event(12, a.getUID(), "gain", "0.5");
    InstanceEvent message = event(5, "", "Disk full");
    InstanceEvent unknown10 = event(10), unknown21 = event(21), unknown30 = event(30);
    post(12, &command);
    post(5, &message);
    post(10, &unknown10);
    post(21, &unknown21);
    post(30, &unknown30);
    post(4);  // a DSP change without its record
    InstanceEvent command2 = event(12, b.getUID(), "mute", "1");
    post(12, &command2);
    EXPECT_TRUE(calls.empty());
    // Even the log line for a posted event waits for the pass, since the posting thread must not
    // log.
    EXPECT_FALSE(log.contains("NodletInstance::pushEvent() id:5"));

    instance->OnIdle(0);
    EXPECT_EQ(calls, (CallLog{"A command gain(0.5)", "message Disk full", "B command mute(1)"}));
    for (const char* line : {"NodletInstance::pushEvent() id:5", "Unknown event! (10)", "Unknown event! (21)",
                             "Unknown event! (30)", "bad event:4"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(instance->getDSPInfo()->intSampleRate, 44100u);

    calls.clear();
    // A second pass with nothing posted in between shows that the first one used the events up.
    instance->OnIdle(0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(InstanceTest, CrashFlagStopsProcessingAndWarnsWithoutNestingThePass)
{
    start();
    LogCapture log;
    devices.playing = true;
    InstanceEvent late = event(12, a.getUID(), "late", "");
    int alerts = 0;
    messenger.duringAlert = [&] {
        // The modal dialog runs the event loop: the timer fires again and
        // another thread posts meanwhile.
        ++alerts;
        // This nested pass has to return without touching the queue. Otherwise the call made
        // during the second alert would run the late command, and it would appear in the log
        // compared below.
        instance->OnIdle(0);
        if (alerts == 1)
            post(12, &late);
    };
    post(2);
    instance->pushEvent(2, nullptr);  // queued on the GUI thread too
    instance->OnIdle(0);
    const std::string alert =
        "alert [Audio thread processing error!] We strongly encourage you to save your work now and restart Nodlet.";
    // Two crash events give two alerts but one stop, as processing is already stopped when the
    // second is handled. The command posted during the first alert is left for the next pass.
    EXPECT_EQ(calls, (CallLog{"stop", alert, alert}));
    EXPECT_TRUE(log.contains("OnIdle: Got Audio Thread crash flag, stopping audio!!"));
    EXPECT_TRUE(log.contains("OnIdle: user has dismissed crash dialog"));

    calls.clear();
    instance->OnIdle(0);
    EXPECT_EQ(calls, (CallLog{"A command late()"}));
}

TEST_F(InstanceTest, OnTheGuiThreadMostKindsRunAtOnceButDSPChangesWaitForThePass)
{
    start();
    LogCapture log;
    InstanceEvent command = event(12, a.getUID(), "now", "");
    instance->pushEvent(12, &command);
    EXPECT_EQ(calls, (CallLog{"A command now()"}));

    InstanceEvent change = event(4);
    // Slot 0 carries the sample rate and slot 1 the block size. The other numbers are not set, and
    // the FFT size accordingly stays at 512 after the pass.
    NodletInstance::setEventInt(change, 0, 48000);
    NodletInstance::setEventInt(change, 1, 128);
    instance->pushEvent(4, &change);
    EXPECT_TRUE(log.contains("NodletInstance::pushEvent() id:4"));
    EXPECT_EQ(instance->getDSPInfo()->intSampleRate, 44100u);
    instance->OnIdle(0);
    EXPECT_EQ(instance->getDSPInfo()->intSampleRate, 48000u);
    EXPECT_EQ(instance->getDSPInfo()->bufferSize, 128u);
    EXPECT_EQ(instance->getDSPInfo()->fftSize, 512u);
    EXPECT_TRUE(log.contains("OnIdle: DSP change request apply in"));
    EXPECT_TRUE(log.contains("OnIdle: DSP change request apply out"));

    // Kinds 0 and 1 only raise flags, from any thread.
    post(0);
    post(1);
    // No pass has run since the two posts, so the flags were raised by pushEvent() itself on the
    // posting thread.
    EXPECT_EQ(instance->getRedrawFlag(), 1);
    EXPECT_EQ(instance->getModifiedFlag(), 1);
}

// The line comes from showing the message (the messenger, or the fallback
// without one), not once more from the event.
TEST_F(InstanceTest, AnErrorMessageIsLoggedOnceWhereverItWasPosted)
{
    start();
    UserMessenger::install(nullptr);
    LogCapture log;
    InstanceEvent message = event(5, "", "Disk full");
    instance->pushEvent(5, &message);
    post(5, &message);
    instance->OnIdle(0);
    const std::vector<std::string> errors = log.errors();
    // One line comes from the push handled at once and one from the queued event. Logging the
    // event as well as the message would give more than two.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Disk full"), 2);
}

TEST_F(InstanceTest, EventKindsReachTheirTargets)
{
    start();
    FakeCanvas canvas(calls);
    canvas.shown = &root;
    canvas.shownChildren = &root.children;
    instance->setCanvas(&canvas);

    InstanceEvent show = event(7, a.getUID()), hide = event(8, b.getUID());
    // A name of 300 characters has to arrive whole, which the comparison with getName() checks
    // below. Renaming leaves no entry in the call log.
    InstanceEvent rename = event(9, a.getUID(), std::string(300, 'n'));
    InstanceEvent config = event(16, "", "MIDI.reduceJitter", "1");
    InstanceEvent pins = event(13, b.getUID());
    for (int i = 0; i < 4; ++i)
        NodletInstance::setEventInt(pins, i, i + 1);
    InstanceEvent added = event(18), renamed = event(20);
    NodletInstance::setEventInt(added, 0, 3);
    NodletInstance::setEventInt(renamed, 0, 4);
    // The name starts four bytes into text so that it does not overwrite the number put in slot 0.
    // Both reach the canvas, as "midi~ 4 Keys".
    std::strcpy(renamed.text + 4, "Keys");
    // No module has this identifier. The event must have no effect and must not keep the replace
    // event queued after it from running.
    InstanceEvent ghost = event(12, "UID_nobody", "x", "");
    InstanceEvent replace = event(11, b.getUID(), "com.tarvik.MIDIIn");
    // The lookup lambda captures nothing, so it reaches the root through a static. It is assigned
    // separately on the next line because an initialiser would run only once and keep the root of
    // an earlier fixture if the test is repeated.
    static FakeGroup* parent = nullptr;
    parent = &root;
    GroupAccess::setParentLookup([](Nodlet*) -> GroupAccess* { return parent; });
    for (auto [kind, e] : {std::pair{7u, &show}, {8u, &hide}, {9u, &rename}, {16u, &config}, {13u, &pins},
                           {18u, &added}, {20u, &renamed}, {12u, &ghost}, {11u, &replace}})
        post(kind, e);
    instance->OnIdle(0);

    GroupAccess::setParentLookup(nullptr);
    // The config event names no module and reaches both children of the root. The pin event
    // carries 1, 2, 3 and 4, logged as 1234.
    EXPECT_EQ(calls, (CallLog{"A show", "B hide", "A config MIDI.reduceJitter=1", "B config MIDI.reduceJitter=1",
                              "rebuild B 1234", "midi+ 3", "midi~ 4 Keys",
                              "replace B in Root by com.tarvik.MIDIIn"}));
    EXPECT_EQ(a.getName(), std::string(300, 'n'));
    EXPECT_EQ(instance->getRedrawFlag(), 1);
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    // The canvas is a local and dies before TearDown() resets the instance, so the instance has to
    // let go of it here.
    instance->setCanvas(nullptr);
}

TEST_F(InstanceTest, ShowGroupHonoursReadOnlyAndTheLoadingPatch)
{
    start();
    FakeCanvas canvas(calls);
    FakeGroup inner;
    inner.setInstanceName("Inner");
    canvas.shown = &inner;
    instance->setCanvas(&canvas);

    InstanceEvent toInner = event(14, inner.getUID()), toProbe = event(14, a.getUID());
    inner.readOnly = true;
    instance->pushEvent(14, &toInner);
    // The target is a probe and not a group, so there is nothing to show.
    instance->pushEvent(14, &toProbe);
    EXPECT_TRUE(calls.empty());
    inner.readOnly = false;
    instance->pushEvent(14, &toInner);
    EXPECT_EQ(calls, (CallLog{"changeGroup Inner -> Inner"}));

    calls.clear();
    instance->setLoading(1);
    instance->pushEvent(15, nullptr);
    EXPECT_TRUE(calls.empty());
    // Pushed on the GUI thread while loading, kind 15 left no call. Posted from another thread it
    // does reach the canvas in the pass, although the test never takes the loading mark back.
    post(15);
    instance->OnIdle(0);
    EXPECT_EQ(calls, (CallLog{"changeGroup Inner -> Root"}));
    instance->setCanvas(nullptr);
}

TEST_F(InstanceTest, StartAndStopRequests)
{
    start();
    LogCapture log;
    instance->pushEvent(17, nullptr);  // stopped: starts at once
    instance->pushEvent(17, nullptr);  // running: nothing
    EXPECT_EQ(calls, (CallLog{"play"}));

    calls.clear();
    post(3);
    post(3);
    instance->OnIdle(0);  // the second finds processing stopped
    EXPECT_EQ(calls, (CallLog{"stop"}));
    EXPECT_TRUE(log.contains("OnIdle: stop request apply in"));
    EXPECT_TRUE(log.contains("OnIdle: stop request apply out"));

    FakeMainWindow window(calls);
    instance->setMainWindow(&window);
    calls.clear();
    // With a main window set, the start request goes to the window as its play key and no longer
    // straight to the devices.
    instance->pushEvent(17, nullptr);
    EXPECT_EQ(calls, (CallLog{"playKey"}));
    instance->setMainWindow(nullptr);
}

// A thread that runs audio must not be held up by the allocator or by log output, so pushing has
// to do without both, even for events that carry text or no record at all.
TEST_F(InstanceTest, PostingOffTheGuiThreadNeitherAllocatesNorLogs)
{
    start();
    LogCapture log;
    InstanceEvent message = event(5, "", "from the audio thread");
    InstanceEvent change = event(4);
    const uint64_t before = AllocationGuard::allocations();
    std::thread([&] {
        // The guard is opened inside the thread, after std::thread has made its own allocations,
        // and the events were built before the count was taken. Only the 500 pushes are measured.
        AllocationGuard guard;
        for (int i = 0; i < 100; ++i) {
            instance->pushEvent(5, &message);
            instance->pushEvent(4, &change);
            instance->pushEvent(2, nullptr);
            instance->pushEvent(0, nullptr);
            instance->pushEvent(12, nullptr);
        }
    }).join();
    EXPECT_EQ(AllocationGuard::allocations(), before);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(InstanceTest, BurstsFromThreadsThatMayWaitAreNeverDropped)
{
    start();
    LogCapture log;
    InstanceEvent command = event(12, a.getUID(), "go", "");
    const size_t burst = 3000;  // well past the ring
    std::thread([&] {
        // The thread gives itself this role before its first push. The other posting tests leave
        // the role alone.
        ThreadRole::setCurrent(ThreadRole::Background);
        for (size_t i = 0; i < burst; ++i)
            instance->pushEvent(12, &command);
    }).join();
    // The test thread was waiting in join() during the whole burst, so no pass could make room.
    // All 3000 events had to be kept somewhere without blocking the poster, and this single pass
    // has to deliver them.
    instance->OnIdle(0);
    EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), "A command go()")), burst);
    EXPECT_FALSE(log.contains("events dropped"));
}

TEST_F(InstanceTest, DSPChangeResetsModulesFromOldToNewSettings)
{
    start();
    // The replaced module gets a log of its own, so its calls do not disturb the exact sequence
    // compared below.
    CallLog replacedLog;
    auto* replaced = new ProbeNodlet(replacedLog, "R");
    replaced->init(instance.get(), instance->getDSPInfo());
    instance->addReplacedNodlet(replaced);
    // Used only to compare addresses: the pre step must be given the old record, and after the
    // reset the modules must hold the new one.
    DSPInfo* old = instance->getDSPInfo();
    devices.playing = true;

    // A zero keeps the current value and so does -1 for the precision. Only the rate changes here,
    // while 256, 512 and 2 carry over into the new record.
    instance->resetStaticDSP(48000, 0, 0, 0, -1, true);
    DSPInfo* now = instance->getDSPInfo();
    // Processing stops first, then all modules take the pre step before the device opens at
    // 48000/256, and only then does the first module reset. No module therefore resets while
    // another still awaits its pre step.
    EXPECT_EQ(calls, (CallLog{"stop", "A pre", "B pre", "In pre", "Out pre", "resetCount", "audio 48000/256",
                              "A reset", "B reset", "In reset", "Out reset", "play"}));
    EXPECT_EQ(a.preSettings, old);
    EXPECT_EQ(a.getDSPInfo(), now);
    EXPECT_EQ(out.getDSPInfo(), now);
    // The replaced module is no child of the root, yet it has to follow to the new record as well.
    EXPECT_EQ(replaced->getDSPInfo(), now);
    EXPECT_EQ(now->intSampleRate, 48000u);
    EXPECT_EQ(now->bufferSize, 256u);
    EXPECT_EQ(now->fftSize, 512u);
    EXPECT_EQ(now->fftOverlap, 2u);

    // stopAudio false touches no device; a stopped patch stays stopped.
    calls.clear();
    instance->resetStaticDSP(44100, 512, 1024, 4, 1, false);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 0);
    devices.playing = false;
    calls.clear();
    instance->resetStaticDSP(44100, 0, 0, 0, -1, true);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 0);
    // The zeros keep what the previous call set, 512 and 1024, and not the values the instance
    // began with.
    EXPECT_EQ(instance->getDSPInfo()->bufferSize, 512u);
    EXPECT_EQ(instance->getDSPInfo()->fftSize, 1024u);
    EXPECT_EQ(instance->getDSPInfo()->fftHigherPrecision, 1);
}

// The listener is a local, so its removal near the end is needed as well as tested: the instance
// outlives it until TearDown().
TEST_F(InstanceTest, HopListenersStillTickAfterADSPChange)
{
    CallLog hopLog;
    ProbeNodlet listener(hopLog, "H");
    listener.listensToHops = true;
    start();
    listener.init(instance.get(), instance->getDSPInfo());
    Clock* clock = instance->getClock();
    uint64_t stamp = 0;
    auto blocks = [&](int n) {
        for (int i = 0; i < n; ++i, stamp += 256)
            clock->postClock(stamp);
    };
    blocks(4);
    EXPECT_EQ(listener.hops, 4);  // 512-point FFT, overlap 2, 256 blocks: a hop per block
    // The hop stays 512 / 2 = 256 samples while a block shrinks to 128, so four blocks add two
    // hops, 4 + 2 = 6. The stamps still advance by 256, which shows that hops are counted from
    // blocks and not from the distance between stamps.
    instance->resetStaticDSP(44100, 128, 0, 0, -1, false);
    blocks(4);
    EXPECT_EQ(listener.hops, 6);  // a hop every second block now
    EXPECT_TRUE(instance->removeFFTSyncListener(&listener));
    blocks(4);
    EXPECT_EQ(listener.hops, 6);
}

// The reload must not show in the document: the modified flag and the path have to be the same
// afterwards, although the patch was saved and opened under another name in between.
TEST_F(InstanceTest, FileMethodKeepsTheModifiedFlagAndUsesAPrivateFile)
{
    writeConfigIntValue("DSP.useOldResetDSP", 1);
    start();
    LogCapture log;
    document->path = "/patches/song.nodlet";
    instance->setModifiedFlag(1);
    std::string reloaded;
    mode_t mode = 0;
    // Runs in the middle of the reset, the only time the test can look at the file, since it is
    // deleted once the reload succeeds. If stat() fails, mode stays 0 and the check for 0600 fails
    // too.
    document->onOpen = [&](const std::string& p) {
        reloaded = p;
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0)
            mode = st.st_mode & 0777;
    };
    instance->resetStaticDSP(48000, 0, 0, 0, -1, true);
    EXPECT_TRUE(log.contains("config set to use old reset DSP method"));
    EXPECT_EQ(calls.front(), "save keep");
    EXPECT_EQ(reloaded, document->savedPath);
    EXPECT_EQ(fs::path(reloaded).parent_path(), fs::path(getNodletTempDir()));
    // The file may not have this fixed name, and its mode gives access to the owner alone.
    EXPECT_NE(fs::path(reloaded).filename(), "resetDSP.nodlet");
    EXPECT_EQ(mode, 0600u);
    EXPECT_FALSE(fs::exists(reloaded));
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    EXPECT_EQ(document->path, "/patches/song.nodlet");
    // The pre step belongs to the module method, so its absence shows that only the file method
    // ran.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A pre"), 0);
}

TEST_F(InstanceTest, FailedReloadKeepsTheFileAndTellsTheUser)
{
    writeConfigIntValue("DSP.useOldResetDSP", 1);
    start();
    LogCapture log;
    document->openSucceeds = false;
    instance->resetStaticDSP(48000, 0, 0, 0, -1, true);
    const std::string kept = document->savedPath;
    // After a failed open this file may be the user's only saved copy, so it has to stay, and both
    // the log and the message must give its path.
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(log.contains("resetStaticDSP, on open:" + kept + " failure!"));
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [&](const std::string& c) { return c.rfind("message ", 0) == 0 && c.find(kept) != c.npos; }),
              calls.end());
    // The patch still in memory moved to the new settings.
    EXPECT_EQ(a.getDSPInfo(), instance->getDSPInfo());
}

TEST_F(InstanceTest, FileMethodWithoutThePrivateFolderKeepsThePatchInMemory)
{
    writeConfigIntValue("DSP.useOldResetDSP", 1);
    // A planted link where the private folder belongs: it is refused.
    fs::create_directories(dataDir + "/Tarvik/Nodlet");
    fs::create_directories(dataDir + "/elsewhere");
    fs::create_symlink(dataDir + "/elsewhere", dataDir + "/Tarvik/Nodlet/Temp");
    forgetNodletTempDir();
    // The rest of the test relies on the folder being refused, so it stops here if a path comes
    // back.
    ASSERT_EQ(getNodletTempDir(), "");
    start();
    LogCapture log;
    instance->resetStaticDSP(48000, 0, 0, 0, -1, true);
    EXPECT_TRUE(document->savedPath.empty());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "save keep"), 0);
    EXPECT_TRUE(log.contains("resetStaticDSP, no private temporary folder, keeping the patch in memory"));
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("message The patch could not be saved", 0) == 0; }),
              calls.end());
    // Without a place for the file the change falls back to the module method, which takes the pre
    // step exactly once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A pre"), 1);
    EXPECT_EQ(a.getDSPInfo(), instance->getDSPInfo());
}

TEST_F(InstanceTest, DeviceRateSettingForcesTheModuleMethod)
{
    writeConfigIntValue("DSP.useOldResetDSP", 1);
    writeConfigIntValue("DSP.alwaysUseDeviceSampleRate", 1);
    start();
    LogCapture log;
    instance->resetStaticDSP(48000, 0, 0, 0, -1, true);
    EXPECT_TRUE(log.contains("config set to use old reset DSP method"));
    EXPECT_TRUE(log.contains("but set to always use device SR, so forcing it to new method"));
    // The devices are not playing, so there is no stop to log first. A first entry of "save keep"
    // would mean that the file method had been used.
    EXPECT_EQ(calls.front(), "A pre");
}

TEST_F(InstanceTest, OfflineSwitchReachesRecordAndModulesAndSurvivesDSPChanges)
{
    start();
    instance->setOffline(true);
    EXPECT_TRUE(instance->isOffline());
    EXPECT_EQ(instance->getDSPInfo()->offline, 1);
    EXPECT_EQ(calls, (CallLog{"A offline", "B offline", "In offline", "Out offline"}));
    // A change of settings brings in a new record, and the offline mark has to be carried over to
    // it.
    instance->resetStaticDSP(48000, 0, 0, 0, -1, false);
    EXPECT_EQ(instance->getDSPInfo()->offline, 1);
    instance->setOffline(false);
    EXPECT_EQ(instance->getDSPInfo()->offline, 0);
}

TEST_F(InstanceTest, WithoutDocumentOfflineOnlySetsFlags)
{
    instance = std::make_unique<NodletInstance>();
    instance->init(-1, -1, "", true);
    instance->setOffline(true);
    EXPECT_EQ(instance->getDSPInfo()->offline, 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A offline"), 0);
}

TEST_F(InstanceTest, InitDefaultsArgumentsAndDefaultPatch)
{
    start();
    DSPInfo* dsp = instance->getDSPInfo();
    EXPECT_EQ(dsp->intSampleRate, 44100u);
    EXPECT_EQ(dsp->bufferSize, 256u);
    EXPECT_EQ(dsp->fftSize, 512u);
    EXPECT_EQ(dsp->fftOverlap, 2u);
    EXPECT_EQ(dsp->fftHigherPrecision, 0);
    EXPECT_EQ(commands->accelerator, "\tCtrl+Shift+Z");
    EXPECT_NE(instance->getGraphLock(), nullptr);
    EXPECT_EQ(HostGUITimer::instance()->getGuiIdleList()->size(), 1u);

    // The new instance is constructed before the assignment destroys the old one, so for a moment
    // two exist side by side.
    instance = std::make_unique<NodletInstance>(services());
    LogCapture log;
    instance->init(48000, 128, "", true);
    EXPECT_EQ(instance->getDSPInfo()->intSampleRate, 48000u);
    EXPECT_EQ(instance->getDSPInfo()->bufferSize, 128u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "open /app/default.nodlet as Untitled"), calls.end());

    instance = std::make_unique<NodletInstance>(services());
    InstanceServices failing = services();
    // Copied out before the member is overwritten, since the wrapper would otherwise call itself.
    // The wrapper holds make by reference and may therefore run only while this test body does.
    auto make = failing.makeDocument;
    failing.makeDocument = [&](NodletInstance& i, std::unique_ptr<CommandProcessor> c) {
        auto d = make(i, std::move(c));
        // Set before the document is handed over, so that the attempt of init() to open the
        // default patch already fails.
        static_cast<FakeDocument*>(d.get())->openSucceeds = false;
        return d;
    };
    instance = std::make_unique<NodletInstance>(failing);
    instance->init(-1, -1, "", true);
    EXPECT_TRUE(log.contains("Default document not found:/app/default.nodlet"));
}

TEST_F(InstanceTest, DestructionStopsProcessingAndClosesALeftoverMainWindow)
{
    start();
    LogCapture log;
    FakeMainWindow window(calls);
    instance->setMainWindow(&window);
    devices.playing = true;
    instance.reset();
    // Processing stops before the window is closed, so nothing is still running while the
    // interface goes away.
    EXPECT_EQ(calls, (CallLog{"stop", "close (veto allowed)", "unregister"}));
    EXPECT_TRUE(log.contains("oh oh! closing plugin before closing UI!"));
    // The entry made when the instance was set up is gone, so the timer keeps no reference to a
    // destroyed instance.
    EXPECT_EQ(HostGUITimer::instance()->getGuiIdleList()->size(), 0u);
}

} // namespace
} // namespace tarvik
