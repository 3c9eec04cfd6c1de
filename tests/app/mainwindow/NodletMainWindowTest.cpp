/*
 * Drives a running main window through the command ids its menus and tool bar use, then checks
 * what a user would see: title, status fields, menu states, messages, and files on disk. Dialogs
 * never open for real here, because the tests put lambdas in the window's question and file dialog
 * hooks, and a recording messenger catches messages. The base fixture supplies window, document,
 * instance and a scratch folder; the playing fixture adds devices and a registry, which have to
 * exist before the window does. Time is mostly simulated by passing elapsed milliseconds to
 * refreshGUI. Several settings outlive a single test, so tests that change one put it back
 * themselves.
 */
#include "app/StartupTexts.h"
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/UserMessages.h"
#include "app/menus/MenuBar.h"
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/preferences/PrefServices.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/manager/DeviceManager.h"
#include "files/stream/Streamer.h"
#include "document/NodletDocument.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "platform/preferences/Settings.h"
#include "devices/jack/PrivateJackServer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "support/DocumentHost.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/harness/GuiTest.h"
#include "support/ShownTexts.h"

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

namespace tarvik {
namespace {

 // Returns the bytes unchanged, since the stream is binary. A file that cannot be opened gives an
 // empty string, not an error; withGainChain turns that into its own empty result because its
 // searches then find nothing.
 std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NodletMainWindowTest : public test::RunningMainWindowTest {
protected:
    void SetUp() override
    {
        // The recorder goes in before the base builds the window, so messages raised during
        // start-up are recorded too.
        previousMessenger = UserMessenger::installed();
        UserMessenger::install(&messages);
        RunningMainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // Playing is stopped while the instance and window still exist. existing() is used so that
        // a test which never touched the devices does not create a manager here.
        if (DeviceManager* devices = DeviceManager::existing(); devices && devices->isPlaying(instance.get(), true))
            devices->playStop(instance.get(), false);
        RunningMainWindowTest::TearDown();
        // Put back last, so messages raised while the window is taken down still reach the
        // recorder. It has to happen before the fixture dies, because messages is a member and the
        // installed pointer would dangle.
        UserMessenger::install(previousMessenger);
    }
    // Saves the patch as a file the document owns.
    std::string savedAs(const std::string& name)
    {
        // A failed save is reported but does not stop the test, so the path comes back either way.
        // On success the document's path is this one, which several tests rely on.
        const std::string path = folder / name;
        EXPECT_TRUE(window->savePatch(path, false));
        return path;
    }
    // Fields count from 0: the tests read the disk load in field 2 and the play state or a posted
    // text in field 3.
    std::string status(int field) const { return window->GetStatusBar()->GetStatusText(field).utf8_string(); }
    std::string title() const { return window->GetTitle().utf8_string(); }

    test::ShownTexts messages;
    UserMessenger* previousMessenger = nullptr;
};

// Checks the window as it stands right after start, before any command has been sent. The order of
// the checks matters near the end, where the palette is closed for the picture.
TEST_F(NodletMainWindowTest, ToolBarStatusLineCanvasAndTitle)
{
    // Only direct children that are PButtons are collected, in child order, so other controls on
    // the bar do not shift the comparison with the expected list.
    std::vector<std::pair<int, std::string>> buttons;
    for (wxWindow* child : window->toolBar()->GetChildren())
        if (auto* button = dynamic_cast<PButton*>(child))
            buttons.emplace_back(button->GetId(), button->GetLabel().utf8_string());
    const std::vector<std::pair<int, std::string>> expected{
        {1002, "New"}, {1003, "Open"}, {1004, "Save"}, {5007, "Undo"}, {5008, "Redo"}, {1020, "Parent"},
        {1010, "Parameters"}, {1009, "Media"}, {1011, "Palette"}, {1008, "off"}};
    // Fatal on purpose: with fewer buttons than expected the loop below would index past the end
    // of the vector.
    ASSERT_EQ(buttons.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(buttons[i].first, expected[i].first) << i;
    // The root group has no parent; tool windows not built yet stay off.
    EXPECT_FALSE(window->parentButton()->IsEnabled());
    EXPECT_FALSE(window->toolBar()->FindWindow(1010)->IsEnabled());
    EXPECT_TRUE(window->toolBar()->FindWindow(1011)->IsEnabled());
    EXPECT_EQ(window->GetStatusBar()->GetFieldsCount(), 4);
    EXPECT_EQ(status(3), "Stopped");
    EXPECT_EQ(wxWindow::FindWindowByName("Patchbay", window), window->canvas());
    EXPECT_EQ(title(), StartupTexts::is64Bit() ? "Tarvik Nodlet (64-bit processing) [ Untitled ]"
                                               : "Tarvik Nodlet [ Untitled ]");
    ASSERT_TRUE(window->GetMenuBar());
    // The program's picture, loaded, at the sizes window managers show.
    const wxIconBundle icons = window->GetIcons();
    for (const int size : {16, 48, 128}) {
        // Without FALLBACK_NONE the bundle may hand back an icon of another size, and a missing
        // size would then not show up as an invalid icon.
        const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
        ASSERT_TRUE(icon.IsOk()) << size;
        EXPECT_EQ(icon.GetWidth(), size);
    }
    EXPECT_TRUE(window->palette() && window->palette()->isOpen());
    // Closed for the picture: the clipping check takes the tree on the
    // notebook page for the notebook's child.
    send(1011);
    EXPECT_FALSE(window->palette()->isOpen());
    screenshot(window, "NodletMainWindow");
}

// Runs one save question per table row, then the same failure through the New command, then the
// setting that suppresses the question. The rule behind it: changes are given up only after a
// successful save or an explicit No.
TEST_F(NodletMainWindowTest, SaveQuestionKeepsThePatchUnlessSavedOrDropped)
{
    // One row is one answer to the question. The result is true when the caller may go on and
    // discard the patch, and modifiedAfter then is 0; in the rows with false the flag stays 1.
    struct Case {
        const char* name;
        int answer;
        const char* file;  // null: no file; "" under a missing folder
        bool result;
        int32_t modifiedAfter;
        const char* failure;  // the message of a failed save, or null
    };
    // The extension has 7 characters, so 249 + 7 gives a name of 256 bytes, exactly one over the
    // limit of 255 that the expected message names.
    const std::string longName = std::string(256 - 7, 'n') + ".nodlet";
    const Case cases[] = {
        {"cancel", wxID_CANCEL, "a.nodlet", false, 1, nullptr},
        {"no", wxID_NO, "a.nodlet", true, 0, nullptr},
        {"yes", wxID_YES, "a.nodlet", true, 0, nullptr},
        {"yes, save fails", wxID_YES, "", false, 1, "Saving of layout failed: the folder does not exist"},
        {"yes, name too long", wxID_YES, "long", false, 1,
         "Saving of layout failed: the file name is longer than the file system allows (255 bytes)"},
        {"yes, untitled, dialog cancelled", wxID_YES, nullptr, false, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // The null test has to come first, as std::string cannot be built from a null pointer.
        // Only a plain name such as "a.nodlet" is really saved; the other rows just set a path, so
        // that the later save has to fail or ask for a name.
        document->documentPath = !c.file                        ? "Untitled"
                                 : std::string(c.file) == "long" ? folder / longName
                                 : *c.file                       ? savedAs(c.file)
                                                                 : folder / "gone/a.nodlet";
        // Set after the path is chosen, because savedAs performs a real save and the question
        // needs a patch that counts as modified.
        instance->setModifiedFlag(1);
        std::string asked;
        window->questionHook = [&](const std::string& text) {
            asked = text;
            return c.answer;
        };
        // An empty string is how the hook reports a cancelled dialog. The untitled row depends on
        // it: Yes leads to the dialog, no name comes back, and the patch stays modified.
        window->fileDialogHook = [](const std::string&, const std::string&, bool) { return std::string(); };
        EXPECT_EQ(window->askSaveChanges(false), c.result);
        EXPECT_EQ(asked, "Save changes to " + document->getPath());
        EXPECT_EQ(instance->getModifiedFlag(), c.modifiedAfter);
        // Rows without a failure expect an empty string, which also stands for no message at all,
        // so one comparison covers both kinds of row.
        EXPECT_EQ(messages.shown.empty() ? std::string() : messages.shown.back(),
                  c.failure ? c.failure : "");
    }
    // A failed save keeps the document's file and New keeps the patch.
    document->documentPath = folder / "gone/a.nodlet";
    // The root's address serves as the patch's identity: if New had gone through, the document
    // would not be left with this group, path and flag together.
    NodletGroup* root = document->getRoot();
    instance->setModifiedFlag(1);
    window->questionHook = [](const std::string&) { return int(wxID_YES); };
    send(1002);
    EXPECT_EQ(document->getRoot(), root);
    EXPECT_EQ(document->getPath(), folder / "gone/a.nodlet");
    EXPECT_EQ(instance->getModifiedFlag(), 1);

    writeConfigIntValue("Application.neverAskAboutChanges", 1);
    // With the setting on, calling the hook at all is a failure. It still returns Cancel, so
    // askSaveChanges would also give the wrong result if it asked.
    window->questionHook = [](const std::string&) -> int {
        ADD_FAILURE() << "asked";
        return wxID_CANCEL;
    };
    EXPECT_TRUE(window->askSaveChanges(false));
    // The setting is stored outside the window and the fixture's TearDown does not reset it, so it
    // is set back here.
    writeConfigIntValue("Application.neverAskAboutChanges", 0);
}

// A failed open must not leave the document pointing at the bad file, or the next Save would
// overwrite something the user may still want to recover. The good patch is opened last to show
// that the failures did no lasting harm.
TEST_F(NodletMainWindowTest, UnreadableOrMissingFilesLeaveNoFileBehind)
{
    const std::string good = savedAs("good.nodlet");
    const size_t history = window->fileHistory().GetCount();
    test::LogCapture quiet;
    // Two kinds of damage: text that is no XML at all, and XML that starts correctly but breaks
    // off inside a tag.
    for (const char* text : {"not a patch", "<?xml version=\"1.0\"?><BoardLayout><Nodlet"}) {
        SCOPED_TRACE(text);
        const std::string bad = folder.write("bad.nodlet", text);
        messages.shown.clear();
        EXPECT_FALSE(window->openPatch(bad));
        EXPECT_EQ(document->getPath(), "Untitled");
        EXPECT_NE(title().find("[ Untitled ]"), std::string::npos);
        EXPECT_EQ(window->fileHistory().GetCount(), history);
        // Save asks for a file instead of overwriting the unreadable one.
        std::string proposed;
        // The hook records the proposed name and then cancels, so saveCommand returns false and
        // nothing is written. Reading the bad file back afterwards proves its bytes are untouched.
        window->fileDialogHook = [&](const std::string&, const std::string& proposal, bool forSaving) {
            EXPECT_TRUE(forSaving);
            proposed = proposal;
            return std::string();
        };
        EXPECT_FALSE(window->saveCommand());
        EXPECT_NE(proposed.find(".nodlet"), std::string::npos);
        EXPECT_EQ(readFile(bad), text);
    }
    messages.shown.clear();
    EXPECT_FALSE(window->openPatch(folder / "missing.nodlet"));
    // Fatal because the next line reads element 0. Exactly one message is expected, so the missing
    // file is not reported twice.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "The specified file cannot be found");
    EXPECT_TRUE(window->openPatch(good));
    EXPECT_EQ(document->getPath(), good);
    EXPECT_EQ(window->fileHistory().GetHistoryFile(0).utf8_string(), good);
}

// Sends both commands through one file dialog hook and compares the proposed names, the resulting
// paths and the recent files. After either command the document works on the newly written file.
TEST_F(NodletMainWindowTest, SaveAsAndSaveCopyShareTheirHandlerAndNames)
{
    savedAs("song.nodlet");
    std::vector<std::string> proposals;
    std::string answer = folder / "other";
    // The hook reads answer by reference, so assigning a new value below changes what the next
    // dialog returns without installing another hook.
    window->fileDialogHook = [&](const std::string&, const std::string& proposal, bool) {
        proposals.push_back(proposal);
        return answer;
    };
    send(1005);
    EXPECT_EQ(document->getPath(), folder / "other.nodlet");
    EXPECT_TRUE(std::filesystem::exists(folder / "other.nodlet"));
    EXPECT_NE(title().find(folder / "other.nodlet"), std::string::npos);
    // A name that already has an extension is kept as typed: "other" became "other.nodlet" above,
    // while "x.nodlet.bak" gets nothing appended.
    answer = folder / "x.nodlet.bak";
    send(1050);
    EXPECT_EQ(document->getPath(), folder / "x.nodlet.bak");
    EXPECT_EQ(window->fileHistory().GetHistoryFile(0).utf8_string(), folder / "x.nodlet.bak");
    // The dialog is offered the current file's bare name, without folder or extension: "song" from
    // song.nodlet for the first command, then "other" from the file that command wrote.
    EXPECT_EQ(proposals, (std::vector<std::string>{"song", "other"}));

    // Recent file 5053 opens the third entry.
    const std::string third = window->fileHistory().GetHistoryFile(2).utf8_string();
    EXPECT_EQ(third, folder / "song.nodlet");
    send(5053);
    EXPECT_EQ(document->getPath(), third);
}

// The Edit menu says what its items can do: from the first start on, after
// an edit, and after New and Open, which empty the history and the
// selection.
TEST_F(NodletMainWindowTest, EditMenuTellsTheHistoryAndTheSelection)
{
    test::LogCapture quiet;
    wxMenuBar* bar = window->GetMenuBar();
    Patchbay* canvas = window->canvas();
    // Compares the live menu bar with the expected state. Redo is expected off in every call,
    // since this test never undoes anything; Cut and Copy share one flag because both depend on
    // the selection.
    const auto expectMenu = [&](const char* when, bool undo, const std::string& undoLabel, bool cutCopy) {
        SCOPED_TRACE(when);
        EXPECT_EQ(bar->IsEnabled(MenuIds::Undo), undo);
        EXPECT_EQ(wxMenuItem::GetLabelText(bar->GetLabel(MenuIds::Undo)).utf8_string(), undoLabel);
        EXPECT_FALSE(bar->IsEnabled(MenuIds::Redo));
        EXPECT_EQ(bar->IsEnabled(MenuIds::Cut), cutCopy);
        EXPECT_EQ(bar->IsEnabled(MenuIds::Copy), cutCopy);
    };
    expectMenu("first start", false, "Undo", false);

    const std::string saved = savedAs("two.nodlet");
    // The ASSERT inside leaves only this lambda, not the test; if adding the module failed, the
    // expectMenu call that follows would report it as well.
    const auto addAndSelect = [&] {
        ASSERT_TRUE(canvas->createNodletAt("com.tarvik.Gain", 200, 200, "test", true));
        for (GLObject* child : canvas->getScene()->getChildren())
            if (auto* body = dynamic_cast<Body*>(child))
                body->setSelected(true);
        // The bodies are selected directly from code, so the menus are told to look at the
        // selection again here.
        canvas->updateEditMenus();
    };
    addAndSelect();
    expectMenu("a module added and selected", true, "Undo Add nodlet", true);
    // Clearing the flag keeps New from asking about unsaved changes, so the command goes straight
    // through; the same is done before the Open below.
    instance->setModifiedFlag(0);
    send(MenuIds::New);
    expectMenu("after New", false, "Undo", false);

    addAndSelect();
    instance->setModifiedFlag(0);
    ASSERT_TRUE(window->openPatch(saved));
    expectMenu("after Open", false, "Undo", false);
}

// Holds with and without a usable audio device: it does not demand that playing starts, only that
// button, menu item and status field agree with what the device manager reports after each
// command.
TEST_F(NodletMainWindowTest, PlayControlsFollowTheDeviceAfterEachTry)
{
    DeviceManager* devices = DeviceManager::instance();
    test::LogCapture quiet;
    // Four tries through three different commands, with 1030 both first and last, so the controls
    // are compared after repeated switching and not just after one press.
    for (int id : {1030, 1031, 1008, 1030}) {
        SCOPED_TRACE(id);
        if (id == 1008)
            window->playButton()->toggle();  // a click flips the button first
        send(id);
        const bool playing = devices->isPlaying(instance.get(), true);
        EXPECT_EQ(window->playButton()->isToggled(), playing);
        EXPECT_EQ(window->isMenuItemChecked(1031), playing);
        EXPECT_EQ(status(3), playing ? "Playing" : "Stopped");
        if (!playing) {
            EXPECT_EQ(status(1), "");
        }
    }
}

// The main window with the devices and the registry started before it, as
// the program starts them, so the shipped patch plays on the default output:
// the suite's JACK server while one runs (scripts/test starts one).
class NodletMainWindowPlayingTest : public NodletMainWindowTest {
protected:
    // The order is fixed: server, then devices, then registry, then window. Each later step may
    // use what the earlier one set up, and the window has to find all of them ready.
    void SetUp() override
    {
        // Where a JACK server is to be had, one of the test's own: the
        // shared one carries every test process's clients.
        if (std::getenv("JACK_DEFAULT_SERVER")) {
            // The process id in the name keeps test processes that run at the same time from
            // claiming the same server name.
            server_ = std::make_unique<test::PrivateJackServer>("nodlet-window-" + std::to_string(::getpid()), 48000);
            ASSERT_TRUE(server_->start());
        }
        // Starts from a fresh manager, so nothing left from an earlier test is reused. The client
        // name is set before init, as that is the step that brings the devices up.
        DeviceManager::destroy();
        DeviceManager* devices = DeviceManager::instance();
        devices->setJackClientName("Nodlet-awake-" + std::to_string(::getpid()));
        devices->init();
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        setup.audioDevices = AudioDeviceFactory::source();
        // The setup is stored while no registry exists and instance() then builds one, so the
        // audio device modules are part of it from the start.
        Factory::setSetup(setup);
        Factory::instance();
        NodletMainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window stops playing and goes first, then the devices, and
        // the JACK server last, so no client of it is still alive when it stops.
        NodletMainWindowTest::TearDown();
        DeviceManager::destroy();
        server_.reset();
    }

    // Presses Play: the test fails when the JACK server it has does not
    // play the patch, and is skipped where it has none.
    void play(const test::LogCapture& log)
    {
        // FAIL and GTEST_SKIP return from this method only, not from the test. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE and check IsSkipped() before going on.
        send(1030);
        if (DeviceManager::instance()->isPlaying(instance.get(), true))
            return;
        if (const char* server = std::getenv("JACK_DEFAULT_SERVER"))
            FAIL() << "the patch does not play on the JACK server " << server << ": "
                   << ::testing::PrintToString(log.errors());
        GTEST_SKIP() << "no audio device plays here (no JACK_DEFAULT_SERVER)";
    }

    // Stays null when JACK_DEFAULT_SERVER is not set; TearDown may reset it either way.
    std::unique_ptr<test::PrivateJackServer> server_;
};

// Walks through the combinations of the preference and the play state. Sleep is held off only when
// both are on, and the window acts on a change at its next refreshGUI.
TEST_F(NodletMainWindowPlayingTest, KeepsAwakeOnlyWhilePlayingAndAsked)
{
    auto backend = std::make_unique<PKeepAwake::InProcess>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // window owns the backend from then on, so service is valid only as long as the window keeps
    // it.
    PKeepAwake::InProcess* service = backend.get();
    window->keepAwake().setBackend(std::move(backend));
    DeviceManager* devices = DeviceManager::instance();
    test::LogCapture quiet;
    // The preference outlives this test, so its old value is restored on the skip and failure
    // paths as well as at the end.
    const bool former = PrefServices::preventIdleSleep();

    PrefServices::setPreventIdleSleepFlag(false);
    window->refreshGUI(10);
    EXPECT_EQ(service->taken(), 0);
    PrefServices::setPreventIdleSleepFlag(true);
    window->refreshGUI(10);
    EXPECT_EQ(service->taken(), 0) << "stopped";
    ASSERT_TRUE(window->openPatch(test::sourceTreeFile("resources/layouts/default.nodlet")));
    send(1030);
    if (!devices->isPlaying(instance.get(), true)) {
        PrefServices::setPreventIdleSleepFlag(former);
        if (std::getenv("JACK_DEFAULT_SERVER"))
            FAIL() << "the patch does not play on the JACK server " << std::getenv("JACK_DEFAULT_SERVER") << ": "
                   << ::testing::PrintToString(quiet.errors());
        GTEST_SKIP() << "no audio device plays here (no JACK_DEFAULT_SERVER)";
    }
    // Several ticks in one unchanged state must take the hold once, not once per tick: taken()
    // stays at 1 and so does held().
    for (int i = 0; i < 3; ++i)
        window->refreshGUI(10);
    EXPECT_EQ(service->held(), 1);
    EXPECT_EQ(service->taken(), 1);
    EXPECT_EQ(service->lastReason, "Nodlet prevent idle sleep");
    PrefServices::setPreventIdleSleepFlag(false);
    window->refreshGUI(10);
    EXPECT_EQ(service->held(), 0) << "switched off";
    // The preference is on again before Play is pressed to stop, so at the next refresh the
    // stopped state alone has to keep the hold from being taken.
    PrefServices::setPreventIdleSleepFlag(true);
    send(1030);
    window->refreshGUI(10);
    EXPECT_EQ(service->held(), 0) << "stopped again";
    PrefServices::setPreventIdleSleepFlag(former);
}

// Every field shows what is now: "disk: --" of the offline rendering goes
// once it plays in real time again, though the disk load did not change.
TEST_F(NodletMainWindowPlayingTest, DiskFieldFollowsTheOfflineSwitchBothWays)
{
    test::LogCapture quiet;
    // The disk thread, as the program runs it from start to exit.
    Streamer::instance();
    // A local object, so the disk thread is told to end however the test body is left, whether by
    // a failed ASSERT, a skip or normally. This happens before the fixture's TearDown takes the
    // window and devices away.
    struct StopStreamer {
        ~StopStreamer()
        {
            std::atomic<uint32_t> done{0};
            if (Streamer* running = Streamer::existing())
                running->die(&done);
        }
    } stopStreamer;
    ASSERT_TRUE(window->openPatch(test::sourceTreeFile("resources/layouts/default.nodlet")));
    ASSERT_NO_FATAL_FAILURE(play(quiet));
    // A skip inside play() does not count as a fatal failure, so the line above lets it pass and
    // the test has to leave here by itself.
    if (IsSkipped())
        return;
    // Built by hand because the event must carry the item's check state in its int value: 1
    // switches offline rendering on, 0 switches it off.
    auto offline = [&](bool on) {
        wxCommandEvent command(wxEVT_MENU, 1025);
        command.SetEventObject(window);
        command.SetInt(on ? 1 : 0);
        window->GetEventHandler()->ProcessEvent(command);
        ASSERT_EQ(instance->isOffline(), on);
    };
    // The load fields are rewritten every 0.5 s of host time.
    auto tick = [&] {
        // 550 ms is just over the half second, so a single tick is enough to have the fields
        // rewritten. The pump lets real time pass, and the same span is then passed on as host
        // time.
        pump(550);
        window->refreshGUI(550);
    };
    tick();
    const std::string realTime = status(2);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(realTime.rfind("disk: ", 0), 0u) << realTime;
    EXPECT_NE(realTime, "disk: --");
    offline(true);
    tick();
    EXPECT_EQ(status(2), "disk: --");
    offline(false);
    tick();
    EXPECT_EQ(status(2), realTime);
    send(1030);
}

// The shipped patch with a chain of `gains` Gains between its Pan and the
// output's first channel.
std::string withGainChain(int gains)
{
    // Edits the shipped file as text and so depends on its exact tabs and attribute order. If the
    // module or the link is not found, the result is empty, which the caller has to check. gains
    // must be at least 1: with 0 the last link would name UID_999, a module that is never written.
    std::string patch = readFile(test::sourceTreeFile("resources/layouts/default.nodlet"));
    const std::string device = "\t\t<Nodlet id=\"UID_16\"";
    const std::string cable = "\t\t<Link producerId=\"UID_15\" producerChannel=\"0\" listenerId=\"UID_16\" "
                              "listenerChannel=\"0\"/>\n";
    const size_t at = patch.find(device), link = patch.find(cable);
    if (at == std::string::npos || link == std::string::npos)
        return {};
    // Ids start at UID_1000, clear of the UID_15 and UID_16 the chain is tied to: module 0 is
    // UID_1000 and module 4999 is UID_5999.
    auto id = [](int k) { return "UID_" + std::to_string(1000 + k); };
    std::string links;
    std::string modules;
    for (int k = 0; k < gains; ++k) {
        // The modules lie in rows of 40, spaced wider than their own 120 by 60. For k = 41 the
        // column is 1 and the row is 1, which gives x = 170 and y = 370.
        modules += "\t\t<Nodlet id=\"" + id(k) + "\" type=\"com.tarvik.Gain\" processingMode=\"process\">\n"
                   "\t\t\t<Geometry x=\"" + std::to_string(40 + 130 * (k % 40)) + "\" y=\"" +
                   std::to_string(300 + 70 * (k / 40)) + "\" w=\"120\" h=\"60\"/>\n"
                   "\t\t\t<ChannelConfig numSampleIn=\"1\" numSampleOut=\"1\" numMidiIn=\"0\" numMidiOut=\"0\" "
                   "numFreqIn=\"0\" numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\" numDiscIn=\"0\" numDiscOut=\"0\"/>\n"
                   "\t\t</Nodlet>\n";
        // Each link feeds module k from the one before it, and module 0 from UID_15. One more link
        // after the loop joins the last module to UID_16, so n gains need n + 1 links.
        links += "\t\t<Link producerId=\"" + (k ? id(k - 1) : std::string("UID_15")) +
                 "\" producerChannel=\"0\" listenerId=\"" + id(k) + "\" listenerChannel=\"0\"/>\n";
    }
    links += "\t\t<Link producerId=\"" + id(gains - 1) + "\" producerChannel=\"0\" listenerId=\"UID_16\" "
             "listenerChannel=\"0\"/>\n";
    // The link is replaced first because it stands after the modules in the file, so the change in
    // length leaves the position in at valid. Inserting the modules first would move the link away
    // from its found position.
    patch.replace(link, cable.size(), links);
    patch.insert(at, modules);
    return patch;
}

// Select All and Delete over a chain of 5000 Gains while it plays on the
// JACK server: no block runs while the removal has no walk for what it
// removes (the process thread would pull the chain module by module, and
// its stack holds a few thousand of them at most), and the patch plays on.
TEST_F(NodletMainWindowPlayingTest, DeletingAChainOf5000ModulesWhilePlayingPlaysOn)
{
    DeviceManager* devices = DeviceManager::instance();
    test::LogCapture quiet;
    const std::string patch = withGainChain(5000);
    ASSERT_FALSE(patch.empty());
    const std::string path = folder / "chain.nodlet";
    // The temporary stream is closed at the end of this statement, so the whole patch is on disk
    // before openPatch reads it.
    std::ofstream(path, std::ios::binary) << patch;
    ASSERT_TRUE(window->openPatch(path));
    // 5000 Gains plus the seven modules the shipped patch brings itself. A smaller number would
    // mean that part of the chain was not loaded and the test would prove less than it claims.
    ASSERT_EQ(document->getRoot()->getChildMap().size(), 5007u);
    ASSERT_NO_FATAL_FAILURE(play(quiet));
    if (IsSkipped())
        return;
    // Blocks run on the device's thread, before and after the delete.
    auto blocksRun = [&] {
        // The start value is read anew in each call, so the second call needs 2048 further counts
        // after the delete and cannot be satisfied by progress made before it.
        const uint64_t from = devices->getProcessCount(instance.get());
        return waitUntil([&] { return devices->getProcessCount(instance.get()) >= from + 4 * 512; }, 10000);
    };
    ASSERT_TRUE(blocksRun());
    send(MenuIds::SelectAll);
    send(MenuIds::Delete);
    // Select All takes the shipped patch's own modules along with the chain, so the root ends up
    // empty. The device must keep running even with nothing left to pull.
    EXPECT_TRUE(document->getRoot()->getChildMap().empty());
    EXPECT_TRUE(devices->isPlaying(instance.get(), true));
    EXPECT_TRUE(blocksRun());
    send(1030);
}

// Places a module that cannot run offline inside a group, so the check has to look below the root
// and name the module by its path.
TEST_F(NodletMainWindowTest, OfflineRefusedWhileModulesCannotRunOffline)
{
    auto* group = new NodletGroup(document->getRoot());
    group->setUID("UID_mwt1");
    group->setInstanceName("Voice");
    document->getRoot()->addNodlet(group);
    auto* live = new test::TestModule("com.tarvik.test.Live");
    // The module is given no flags at all, and that is what makes the offline check object to it.
    live->flags(0).setUID("UID_mwt2");
    live->setInstanceName("Input");
    group->addNodlet(live);
    messages.shown.clear();
    window->checkOfflineCapable(true);
    ASSERT_FALSE(messages.shown.empty());
    const std::string prefix = "These nodlets can't run in offline mode. Please remove them from the graph.\n\n";
    EXPECT_EQ(messages.shown.back().substr(0, prefix.size()), prefix);
    // The module is listed as group name, dot, module name, one to a line, so a user can find it
    // in a nested patch.
    EXPECT_NE(messages.shown.back().find("Voice.Input\n"), std::string::npos);
    EXPECT_FALSE(window->isMenuItemChecked(1025));
    EXPECT_FALSE(instance->isOffline());
    // removeNodlet hands the group back to the caller, so it is deleted here.
    delete document->getRoot()->removeNodlet("UID_mwt1", false, false);
}

// Two things that happen on the window's tick: the timed copy of a modified patch, and texts that
// wait until the GUI can show them.
TEST_F(NodletMainWindowTest, AutosaveCopiesBesideThePatchAndPostedTextsShowOnce)
{
    const std::string path = savedAs("Set.nodlet");
    // The interval is in seconds and is written before auto-save is switched on, so the mode
    // starts with it.
    writeConfigIntValue("Application.autoSaveTime", 2);
    window->setAutoSave(true);
    EXPECT_EQ(title().substr(title().size() - 17), " (auto-save mode)");
    instance->setModifiedFlag(1);
    // 1500 ms is short of the 2 seconds, so no copy may exist yet; the next 600 ms bring the sum
    // to 2100 and the copy appears.
    window->refreshGUI(1500);
    EXPECT_FALSE(std::filesystem::exists(folder / "Set(Autosaved).nodlet"));
    window->refreshGUI(600);
    EXPECT_TRUE(std::filesystem::exists(folder / "Set(Autosaved).nodlet"));
    // The copy is no save: the document keeps its own file and still counts as modified, so the
    // user is still asked about the changes later.
    EXPECT_EQ(document->getPath(), path);
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    window->setAutoSave(false);
    writeConfigIntValue("Application.autoSaveTime", 300);

    // The text comes from another thread, as one from a processing thread would, and appears only
    // when refreshGUI runs on this one. join() makes sure it has been posted before that tick.
    std::thread([this] { window->postStatusText("Plug-in crashed"); }).join();
    window->refreshGUI(10);
    EXPECT_EQ(status(3), "Plug-in crashed");

    // A longer problem line widens the state field to hold it.
    const std::string line = "TestGain: effProcessReplacing crashed (signal 11); the plug-in is bypassed";
    window->postStatusText(line.c_str());
    window->refreshGUI(10);
    EXPECT_EQ(status(3), line);
    wxStatusBar* bar = window->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(3, field));
    EXPECT_GE(field.width, bar->GetTextExtent(wxString::FromUTF8(line)).x);
}

// A message still waiting when the main window closes (stacked at start-up
// and shown late on a slow machine) would stand alone once the window has
// gone, with nothing left to close it: none shows after the close.
TEST_F(NodletMainWindowTest, NoMessageShowsOnceTheWindowHasClosed)
{
    UserMessages application;
    std::vector<std::string> shown;
    // Collects the texts in place of opening dialogs; anything in shown at the end was presented,
    // which must not happen.
    application.setPresenter([&](const UserMessages::Alert& alert) {
        shown.push_back(alert.text);
        return true;
    });
    // Declared after application and shown, so it is destroyed before them and the former
    // messenger is back before the local one goes. That holds when an ASSERT leaves the test
    // early, too.
    struct Installed {
        UserMessenger* former;
        ~Installed() { UserMessenger::install(former); }
    } installed{UserMessenger::installed()};
    UserMessenger::install(&application);
    UserMessenger::message("Stacked at start-up", UserMessenger::Information);
    // Shows that the message is really waiting at this point; had it been dropped already, the
    // drain after the close would prove nothing.
    ASSERT_EQ(application.queue().size(), 1u);
    closeWindow();
    application.drain();
    UserMessenger::message("Forced after the close", UserMessenger::Information, UserMessenger::ButtonOK, true);
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(shown.empty()) << shown.front();
}

// The value -1 stands for a geometry that was never saved. The first half checks the default
// placement, the second that saving while maximized leaves the stored values as they were.
TEST_F(NodletMainWindowTest, FirstRunGeometryAndMaximizedSavesNothing)
{
    for (const char* key : {"TopFrame.x", "TopFrame.y", "TopFrame.w", "TopFrame.h"})
        writeConfigIntValue(key, -1);
    FrameGeometry::restore(window);
    pump(100);
    // Most of the display's work area, whole on it, below the top margin.
    const wxRect area = wxDisplay(0u).GetClientArea();
    // The expected size comes from the same planning function, given no saved geometry and this
    // display's size, so the test fits any screen; the checks below add limits that do not depend
    // on the plan.
    const FrameGeometry::Plan plan = FrameGeometry::planRestore(
        "TopFrame", {}, [](int, int) { return true; }, {0, 0, area.width, area.height});
    EXPECT_EQ(window->GetSize(), wxSize(plan.apply.w, plan.apply.h));
    EXPECT_GT(plan.apply.w, 800);
    EXPECT_GE(window->GetPosition().y, 50);
    EXPECT_LE(window->GetRect().GetBottom(), area.GetBottom());

    window->Maximize(true);
    pump(200);
    // A window manager may refuse to maximize or may be absent, so this part runs only when the
    // window really is maximized.
    if (window->IsMaximized()) {
        FrameGeometry::save(window);
        int32_t w = 0;
        readConfigIntValue("TopFrame.w", w);
        EXPECT_EQ(w, -1);
    }
}

// A window made larger than the display's work area (a default size at a
// high display scale) and never placed comes up whole on it.
TEST_F(NodletMainWindowTest, ARestoredWindowMadeLargerThanTheWorkAreaFitsIt)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    // The frame exceeds the work area in both directions on any display, as its size is derived
    // from that area.
    auto* big = new wxFrame(window, wxID_ANY, "Big", wxDefaultPosition, wxSize(area.width + 300, area.height + 200),
                            wxDEFAULT_FRAME_STYLE, "BigFrame");
    FrameGeometry::restore(big);
    EXPECT_LE(big->GetSize().x, area.width);
    EXPECT_LE(big->GetSize().y, area.height);
    EXPECT_TRUE(area.Contains(big->GetRect()));
    // wxWidgets deletes a frame through Destroy(), which lets events still pending for it finish
    // first; a plain delete could leave them with a dead window.
    big->Destroy();
}

} // namespace
} // namespace tarvik
