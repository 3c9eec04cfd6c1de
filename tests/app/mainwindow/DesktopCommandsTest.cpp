/*
 * Puts a real main window on a scratch document and checks how it answers a file opened from the
 * desktop, the About command and the version check. SetUp installs a recording messenger first, so
 * what the user would be told lands in messages. send() hands a menu event straight to the
 * window's handler, while questions and dialogs are answered by hooks set beforehand, so the tests
 * run unattended. TearDown closes the window before it releases the instance the window was built
 * on, and puts the previous messenger back last.
 */
#include "app/about/AboutCommands.h"
#include "app/about/AboutDialog.h"
#include "app/about/VersionCheck.h"
#include "app/desktop/DocumentOpener.h"
#include "app/desktop/MainWindowOpenTarget.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"
#include "document/NodletDocument.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"
#include "editor/support/EditedInstance.h"
#include "support/ShownTexts.h"

#include <wx/menu.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvik {
namespace {

 // What the desktop and the Help menu ask of a real main window.
class MainWindowDesktopTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        previousMessenger = UserMessenger::installed();
        UserMessenger::install(&messages);
        HostGUITimer::instance()->setup();
        test::LogCapture quiet;
        instance = test::makeEditedInstance(document, folder);
        window = new NodletMainWindow(instance.get(), "Tarvik Nodlet");
        installAboutCommands(*window);
        window->buildGUI();
        window->Show(true);
        pump(50);
    }
    void TearDown() override
    {
        // With the flag cleared, closing finds no unsaved changes to ask about.
        instance->setModifiedFlag(0);
        window->onClose(false);
        pump(50);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
        UserMessenger::install(previousMessenger);
    }
    void send(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
    }

    test::ShownTexts messages;
    UserMessenger* previousMessenger = nullptr;
    test::ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletMainWindow* window = nullptr;
};

TEST_F(MainWindowDesktopTest, UnsavedChangesAreAskedAboutFirst)
{
    test::LogCapture quiet;
    ASSERT_TRUE(window->savePatch(folder / "current.nodlet", false));
    namespace fs = std::filesystem;
    // The copy also has its extension in upper case, so the second open below shows that the
    // opener takes it in that spelling.
    fs::copy_file(folder / "current.nodlet", folder / "X.NODLET");
    instance->setModifiedFlag(1);

    MainWindowOpenTarget target(window);
    // With start-up done the opener goes to the target at once; pending stays empty, as the last
    // check confirms.
    bool startupDone = true;
    std::string pending;
    int questions = 0;
    // Cancel has to leave everything as it was: the old path and the modified flag still at 1.
    window->questionHook = [&](const std::string&) {
        ++questions;
        return int(wxID_CANCEL);
    };
    DocumentOpener::open(folder / "X.NODLET", target, startupDone, pending);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(document->getPath(), folder / "current.nodlet");
    EXPECT_EQ(instance->getModifiedFlag(), 1);

    // No drops the changes and lets the open go on, which also resets the flag. The counter runs
    // on from the first hook, hence 2.
    window->questionHook = [&](const std::string&) {
        ++questions;
        return int(wxID_NO);
    };
    DocumentOpener::open(folder / "X.NODLET", target, startupDone, pending);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(document->getPath(), folder / "X.NODLET");
    EXPECT_EQ(instance->getModifiedFlag(), 0);
    EXPECT_TRUE(pending.empty());
}

TEST_F(MainWindowDesktopTest, AboutShowsTheAboutBox)
{
    ASSERT_TRUE(window->GetMenuBar()->IsEnabled(MenuIds::About));
    bool shown = false;
    // The handler must be in place before the command is sent, because shown is read as soon as
    // send() returns.
    onNextDialog([&](wxDialog* dialog) {
        shown = dynamic_cast<AboutDialog*>(dialog) != nullptr;
        EXPECT_EQ(dialog->GetParent(), window);
        click(dialog->FindWindow(5100));
    });
    send(MenuIds::About);
    EXPECT_TRUE(shown);
}

TEST_F(MainWindowDesktopTest, VersionCheckAsksTheServerOfTheSettings)
{
    ASSERT_TRUE(window->GetMenuBar()->IsEnabled(MenuIds::VersionCheck));
    test::LoopbackHttpServer server;
    server.replies["/versions/nodletosx"] = {200, "0.9766", "", 0, false};

    // No address: no request, and the user hears why nothing was asked.
    writeConfigStringValue(VersionCheck::kServerKey, "");
    send(MenuIds::VersionCheck);
    EXPECT_EQ(server.requests, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    // Emptied so that the comparison at the end sees the second check's message alone.
    messages.shown.clear();

    const std::string url = server.url("");
    writeConfigStringValue(VersionCheck::kServerKey, url);
    send(MenuIds::VersionCheck);
    // The setting is emptied again so that it does not keep the address of a server that ends with
    // this test.
    writeConfigStringValue(VersionCheck::kServerKey, "");
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Version Check\nThis is the latest version"});
}

} // namespace
} // namespace tarvik
