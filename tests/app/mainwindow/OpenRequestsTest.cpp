/*
 * Hands a second patch file to a running main window through DocumentOpener and checks that the
 * answer to the unsaved-changes question decides which patch stays open. SetUp starts the timer
 * before the instance and window that run on top of it, and TearDown takes them down in reverse.
 */
#include "app/desktop/DocumentOpener.h"
#include "app/desktop/MainWindowOpenTarget.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "document/NodletDocument.h"
#include "editor/commands/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvik {
namespace {

// Files handed over by the desktop reach a real main window.
class OpenRequestsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        InstanceServices services;
        services.makeCommandProcessor = [] { return std::make_unique<EditHistory>(); };
        // The instance receives the document as a unique_ptr, so the member set here is only a
        // borrowed pointer and must not be used once the instance is reset.
        services.makeDocument = [this](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
            auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
            document = made.get();
            return made;
        };
        instance = std::make_unique<NodletInstance>(services);
        instance->init(44100, 512, "", false);
        const std::string untitled = "Untitled";
        test::LogCapture quiet;
        document->openDocument(folder / "none.nodlet", &untitled);
        window = new NodletMainWindow(instance.get(), "Tarvik Nodlet");
        window->buildGUI();
        window->Show(true);
        pump(50);
    }
    void TearDown() override
    {
        // Nothing may be asked from here on: the test's questionHook captures locals of the test
        // body, which have already gone out of scope.
        instance->setModifiedFlag(0);
        window->onClose(false);
        pump(50);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
    }

    test::ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletMainWindow* window = nullptr;
};

TEST_F(OpenRequestsTest, UnsavedChangesAreAskedAboutFirst)
{
    test::LogCapture quiet;
    ASSERT_TRUE(window->savePatch(folder / "current.nodlet", false));
    namespace fs = std::filesystem;
    // The copy has the same content under another name, so the document's path alone tells which
    // file is open. Its upper-case extension must be accepted too.
    fs::copy_file(folder / "current.nodlet", folder / "X.NODLET");
    instance->setModifiedFlag(1);

    MainWindowOpenTarget target(window);
    bool startupDone = true;
    std::string pending;
    int questions = 0;
    window->questionHook = [&](const std::string&) {
        ++questions;
        return int(wxID_CANCEL);
    };
    DocumentOpener::open(folder / "X.NODLET", target, startupDone, pending);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(document->getPath(), folder / "current.nodlet");
    EXPECT_EQ(instance->getModifiedFlag(), 1);

    // The counter carries on from 1, so a total of 2 means this second request asked exactly once.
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

} // namespace
} // namespace tarvik
