/*
 * Runs the real main window with the program's own question, file chooser and problem-status hooks
 * in place, and checks that what the lower layers ask or report reaches the user through them. The
 * fixture brings the window up before it installs the hooks and takes the hooks out before the
 * window closes. The tests check the installed hooks, answer the dialogs raised by a patch with a
 * lost media file, and read plugin problems back from the status bar. Hooks, status line and top
 * window are global, so a test that changes them has to leave them fit for teardown.
 */
#include "app/NodletApp.h"
#include "app/mainwindow/ProblemStatusLine.h"
#include "app/mainwindow/RunningMainWindowTest.h"
#include "document/UserQuestions.h"
#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "hosts/common/PluginFileChooser.h"
#include "hosts/common/ProblemReporter.h"
#include "platform/preferences/Settings.h"
#include "support/RealMediaPool.h"
#include "widgets/harness/ModalAnswers.h"
#include "widgets/questions/ToolkitFileChooser.h"
#include "widgets/questions/ToolkitQuestions.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <thread>
#include <vector>

namespace tarvik {
namespace {

// The dialogs start-up installs for the lower layers, with the program's
// main window up.
class ProgramDialogsTest : public test::RunningMainWindowTest {
protected:
    void SetUp() override
    {
        // The window has to exist first: both the status line and wxTheApp are handed its pointer
        // below.
        RunningMainWindowTest::SetUp();
        NodletApp::installDialogSeams();
        ProblemStatusLine::attach(window);
        wxTheApp->SetTopWindow(window);
    }
    void TearDown() override
    {
        // The hooks go while the window is still up. The base TearDown then closes it, and since
        // nothing here detaches the status line, the check after it proves that closing the window
        // does.
        NodletApp::uninstallDialogSeams();
        wxTheApp->SetTopWindow(nullptr);
        RunningMainWindowTest::TearDown();
        EXPECT_EQ(ProblemStatusLine::attached(), nullptr) << "the main window forgets itself when it goes";
    }
    std::string status()
    {
        // The status text is brought up to date by a refresh, so reading the bar without one could
        // return the text from before the report. Field 3 is the fourth, as fields count from 0.
        window->refreshGUI(16.0);
        return window->GetStatusBar()->GetStatusText(3).utf8_string();
    }
};

TEST_F(ProgramDialogsTest, StartUpInstallsTheProgramsOwnDialogs)
{
    EXPECT_NE(dynamic_cast<ToolkitQuestions*>(UserQuestions::installed()), nullptr);
    EXPECT_NE(dynamic_cast<ToolkitFileChooser*>(PluginFileChooser::installed()), nullptr);
    // TearDown uninstalls once more after this, so uninstalling twice in a row has to be harmless.
    NodletApp::uninstallDialogSeams();
    EXPECT_EQ(UserQuestions::installed(), nullptr);
    EXPECT_EQ(PluginFileChooser::installed(), nullptr);
}

// A patch opened in the main window names a media file that has moved: the
// user is asked, browses for it, and the file is loaded from where it is
// now; that folder is where the next missing file is looked for.
TEST_F(ProgramDialogsTest, AMissingMediaFileIsAskedForAndFound)
{
    ASSERT_TRUE(test::openRealMediaPool());
    // Emptied first, so that the folder found in this setting at the end can only have been stored
    // by this run.
    writeConfigStringValue("Application.mediaDir", "");
    const std::string moved = folder.write("samples/kick.wav", "");
    // 441 samples at 44100 a second make 10 ms of sound, enough for a real file that the pool can
    // load.
    std::vector<float> samples(441, 0.25f);
    PxAudioFile file(moved);
    ASSERT_TRUE(file.openForWrite(44100, 32, 1, 0) && file.write(samples.data(), int64_t(samples.size())) &&
                file.closeHandle());
    // Same file name in a folder that is never created, so loading from the stored path has to
    // fail.
    const std::string gone = folder.path() + "/gone/kick.wav";
    const std::string patch = folder.write("song.nodlet",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n<MediaPool>\n"
        "<MediaEntry filename =\"" + gone + "\" />\n</MediaPool>\n"
        "<NodletGroup id=\"UID_1\" displayName=\"Song\">\n</NodletGroup>\n</BoardLayout>\n");
    {
        test::ModalAnswers dialogs;
        // Answers are queued in the order the dialogs come up: Yes to the question, then the path
        // for the file chooser.
        dialogs.answer(wxID_YES);
        dialogs.answer(wxID_OK, {moved});
        EXPECT_TRUE(window->openPatch(patch));
        ASSERT_EQ(dialogs.seen.size(), 2u);
        EXPECT_EQ(dialogs.seen[0].kind, test::ModalAnswers::Message);
        EXPECT_EQ(dialogs.seen[0].message, "Cannot find some Mediapool files. Browse for them?");
        EXPECT_EQ(dialogs.seen[1].kind, test::ModalAnswers::File);
        EXPECT_EQ(dialogs.seen[1].message, "Locate media file: kick.wav");
        EXPECT_EQ(dialogs.seen[1].name, "filedlg");
    }
    MediaPool& pool = *MediaPool::instance();
    // Neither path counts as missing now: the new one is loaded, and the old one no longer waits
    // to be found.
    EXPECT_FALSE(pool.isMissing(moved));
    EXPECT_FALSE(pool.isMissing(gone));
    EXPECT_GE(pool.getRefCount(moved), 0) << "the moved file is in the pool";
    std::string mediaDir;
    readConfigStringValue("Application.mediaDir", mediaDir);
    EXPECT_EQ(mediaDir, folder.path() + "/samples");
    writeConfigStringValue("Application.mediaDir", "");
    test::closeRealMediaPool();
}

TEST_F(ProgramDialogsTest, ShownPluginProblemsBecomeTheStatusTextWhileTheMainWindowIsOnTop)
{
    ProblemReporter reporter("VST: ");
    reporter.setName("TestGain");
    reporter.report(false, "mysteriously resized from (l:0 r:10 t:0 b:10) to (l:0 r:20 t:0 b:10)");
    EXPECT_EQ(status().find("mysteriously"), std::string::npos) << "a problem not shown stays in the log";
    reporter.report(true, "crashed on effSetProgram with 0 1 0 0");
    EXPECT_EQ(status(), "VST: TestGain crashed on effSetProgram with 0 1 0 0");
    // From a thread of its own (a parameter set over OSC, say).
    std::thread([&] { reporter.report(true, "crashed on effGetTailSize with 0 0 0 0"); }).join();
    // The join has ended the report before the status is read here, so the check does not race
    // with the thread.
    EXPECT_EQ(status(), "VST: TestGain crashed on effGetTailSize with 0 0 0 0");

    wxFrame other(nullptr, wxID_ANY, "other");
    wxTheApp->SetTopWindow(&other);
    reporter.report(true, "crashed on effEditIdle with 0 0 0 0");
    EXPECT_EQ(status(), "VST: TestGain crashed on effGetTailSize with 0 0 0 0")
        << "with another window on top the problem is only logged";
    // The other frame lives on the stack and dies at the end of this test, so the application must
    // stop pointing at it before then.
    wxTheApp->SetTopWindow(window);
}

} // namespace
} // namespace tarvik
