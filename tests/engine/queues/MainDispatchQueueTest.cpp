/*
 * Checks the queue that holds commands until the GUI timer's next tick. post stores a record, and
 * OnIdle drains the queue and carries out each one, on the window reached through the target or on
 * the installed media pool. The fakes write one string per call, so tests compare whole sequences.
 * The later tests call OnIdle again from inside a command or an open message, as a dialog's event
 * loop would, to pin down what may run then and what has to wait.
 */
#include "engine/queues/DispatchTarget.h"
#include "engine/queues/MainDispatchQueue.h"
#include "engine/services/MainWindowLink.h"
#include "engine/services/MediaFiles.h"
#include "model/context/UserMessenger.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using test::LogCapture;

struct FakeWindow : MainWindowLink {
    void onPlayKey() override { calls.push_back("playKey"); }
    bool onClose(bool) override { return true; }
    WindowHandle* getWindowHandle() override { return nullptr; }
    void getScreenRect(int& x, int& y, int& w, int& h) override { x = y = w = h = 0; }
    void openFile(const std::string& p) override
    {
        // Recorded before the hook runs, so whatever the hook causes appears after this entry.
        calls.push_back("open " + p);
        if (onOpen)
            onOpen();
    }
    void importFile(const std::string& p) override { calls.push_back("import " + p); }
    void saveFile(const std::string& p, bool copy) override
    {
        calls.push_back((copy ? "copy " : "save ") + p);
    }
    void togglePlay() override { calls.push_back("toggle"); }
    void checkOfflineCapable(bool on) override { calls.push_back(on ? "offline on" : "offline off"); }
    std::vector<std::string> calls;
    std::function<void()> onOpen;
};

// A null window stands for no open window and an empty path for no document. Tests change both
// between posting and draining.
struct FakeTarget : DispatchTarget {
    MainWindowLink* getMainWindowLink() override { return window; }
    std::string getDocumentPath() override { return path; }
    MainWindowLink* window = nullptr;
    std::string path;
};

struct FakePool : MediaFiles {
    int loadFile(const std::string& p) override
    {
        calls.push_back("load " + p);
        return 0;
    }
    void removeFile(const std::string& n) override { calls.push_back("remove " + n); }
    std::vector<std::string> calls;
};

class MainDispatchQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue = MainDispatchQueue::instance();
        target.window = &window;
        target.path = "/patches/a.nodlet";
        queue->setTarget(&target);
        MediaFiles::install(&pool);
    }
    void TearDown() override
    {
        // The pool and the queue are reached globally but point at members of this fixture, so
        // both links are cut before those members are destroyed.
        MediaFiles::install(nullptr);
        MainDispatchQueue::destroy();
    }
    MainDispatchQueue* queue = nullptr;
    FakeWindow window;
    FakeTarget target;
    FakePool pool;
};

TEST_F(MainDispatchQueueTest, PerformsEveryKindInPostingOrder)
{
    queue->post({DispatchRecord::LoadMedia, "/m/kick.wav"});
    queue->post({DispatchRecord::OpenPatch, "/p/x.nodlet"});
    queue->post({DispatchRecord::UnloadMedia, "kick"});
    queue->post({DispatchRecord::PlayToggle, ""});
    queue->post({DispatchRecord::ImportPatch, "/p/y.nodlet"});
    // The target has a document path, so Save writes to that path and the payload is not used.
    queue->post({DispatchRecord::Save, "/ignored.nodlet"});
    queue->post({DispatchRecord::SaveAs, "/p/z.nodlet"});
    queue->post({DispatchRecord::SaveCopy, "/p/c.nodlet"});
    DispatchRecord on(DispatchRecord::Offline, "");
    // The offline state travels in the first payload byte. The record posted after this one has an
    // empty, zero-filled payload and therefore means off.
    on.payload[0] = 1;
    queue->post(on);
    queue->post({DispatchRecord::Offline, ""});
    // Posting alone must not perform anything, even on the GUI thread.
    EXPECT_TRUE(window.calls.empty());

    queue->OnIdle(0);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"open /p/x.nodlet", "toggle", "import /p/y.nodlet",
                                                     "save /patches/a.nodlet", "save /p/z.nodlet",
                                                     "copy /p/c.nodlet", "offline on", "offline off"}));
    EXPECT_EQ(pool.calls, (std::vector<std::string>{"load /m/kick.wav", "remove kick"}));
}

TEST_F(MainDispatchQueueTest, SaveOfUntitledPatchUsesPayloadOrNothing)
{
    target.path = MainDispatchQueue::kUntitled;
    queue->post({DispatchRecord::Save, "/p/new.nodlet"});
    queue->post({DispatchRecord::Save, ""});
    // The path is read when the record is carried out, not when it is posted. With no document
    // even the Save that has a payload does nothing.
    target.path.clear();  // no document
    queue->OnIdle(0);
    // Both records run in one drain, after the path was cleared.
    EXPECT_TRUE(window.calls.empty());

    target.path = MainDispatchQueue::kUntitled;
    queue->post({DispatchRecord::Save, "/p/new.nodlet"});
    queue->post({DispatchRecord::Save, ""});
    queue->OnIdle(0);
    // For an untitled patch the payload supplies the path; the second Save has none and is
    // skipped.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"save /p/new.nodlet"}));
}

TEST_F(MainDispatchQueueTest, UnknownKindsAndMissingWindowAreLogged)
{
    LogCapture log;
    target.window = nullptr;
    queue->post({9, ""});
    queue->post({-1, ""});
    queue->post({DispatchRecord::OpenPatch, "/p/x.nodlet"});
    queue->post({DispatchRecord::Offline, ""});
    queue->OnIdle(0);
    std::vector<std::string> errors;
    for (const auto& l : log.lines())
        if (l.level == Log::Level::Error)
            errors.push_back(l.text);
    // Four records give three errors: Offline without a window passes silently. The unknown kinds
    // do not stop the records behind them.
    EXPECT_EQ(errors, (std::vector<std::string>{"Unknown event! (9)", "Unknown event! (-1)",
                                                "No instance? or no window?"}));
}

TEST_F(MainDispatchQueueTest, CommandThatRunsAModalLoopDoesNotNestTheDrain)
{
    // The open command spins the event loop (as a modal dialog would): the
    // timer fires again inside it, and another thread posts meanwhile.
    window.onOpen = [&] {
        // The join ensures the late record is queued before the nested tick, so its absence from
        // the first result is not a matter of timing.
        std::thread([&] { queue->post({DispatchRecord::ImportPatch, "/late"}); }).join();
        queue->OnIdle(0);
    };
    queue->post({DispatchRecord::OpenPatch, "/first"});
    queue->post({DispatchRecord::PlayToggle, ""});
    queue->OnIdle(0);
    // The nested OnIdle ran neither the waiting toggle nor the late import. The outer drain then
    // finished the records it began with and left the import for the next tick.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"open /first", "toggle"}));
    window.onOpen = nullptr;
    queue->OnIdle(0);
    EXPECT_EQ(window.calls.back(), "import /late");
}

// Shows each message as a modal alert would: while it is up the GUI timer
// keeps ticking and the receive thread keeps posting.
struct ModalMessenger : UserMessenger {
    bool showMessage(const std::string& text, Kind, int flags, bool) override
    {
        calls.push_back("up " + text);
        if (whileUp)
            whileUp();
        calls.push_back("closed " + text);
        // Answers as if the user cancelled whenever a Cancel button is offered, and true
        // otherwise.
        return (flags & ButtonCancel) == 0;
    }
    void showAlert(const std::string& message, const std::string&, Kind kind) override
    {
        showMessage(message, kind, ButtonOK, false);
    }
    std::vector<std::string>& calls;
    std::function<void()> whileUp;
    explicit ModalMessenger(std::vector<std::string>& into) : calls(into) {}
};

TEST_F(MainDispatchQueueTest, FailedCommandsAlertDoesNotHoldTheCommandsAfterIt)
{
    // Messages go into the window's own list, so alerts and commands can be compared as one
    // sequence.
    ModalMessenger messenger(window.calls);
    UserMessenger::install(&messenger);
    bool asked = false;
    window.onOpen = [&] {
        UserMessenger::message("The specified file cannot be found", UserMessenger::Error);
        // A question's answer is needed by its caller: it is asked at once.
        asked = !UserMessenger::message("Go on?", UserMessenger::Warning, UserMessenger::ButtonCancel);
    };
    messenger.whileUp = [&] {
        // The hook also runs for the question, which is up while the open command is still
        // running. Just the plain error alert should post and tick.
        if (window.calls.back() != "up The specified file cannot be found")
            return;
        std::thread([&] { queue->post({DispatchRecord::PlayToggle, ""}); }).join();
        // This nested tick does run the toggle, because the error alert is put off until the drain
        // is over. Shown inside the command, it would block the toggle until it was closed.
        queue->OnIdle(0);
    };
    queue->post({DispatchRecord::OpenPatch, "/missing.nodlet"});
    queue->OnIdle(0);
    // The messenger is a local of this test, so it must be uninstalled before it goes out of
    // scope.
    UserMessenger::install(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"open /missing.nodlet", "up Go on?", "closed Go on?",
                                                     "up The specified file cannot be found", "toggle",
                                                     "closed The specified file cannot be found"}));
}

TEST(DispatchRecordTest, PayloadIsBoundedAndZeroFilled)
{
    std::string longText(5000, 'a');
    DispatchRecord r(DispatchRecord::OpenPatch, longText);
    // 5000 characters are cut to 2047, which leaves index 2047 for the terminator.
    EXPECT_EQ(r.text().size(), 2047u);
    EXPECT_EQ(r.payload[2047], '\0');
    r.setText("ab");
    EXPECT_EQ(r.text(), "ab");
    // The terminator of "ab" is at index 2. A zero at index 3, where an 'a' stood before, shows
    // that setText clears what lies beyond the new text too.
    EXPECT_EQ(r.payload[3], '\0');
}

} // namespace
} // namespace tarvik
