// The main of the start-up tests: the program's own start-up runs first, as
// Nodlet64 and Nodlet32 run it (the application object handed to the
// toolkit's entry, then its OnInit), and the tests look at what it started.
// Then the main window closes as the user closes it and the program exits.
// Listing the tests (test discovery at build time) starts nothing.
#include "app/NodletApp.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "engine/NodletInstance.h"
#include "platform/preferences/Settings.h"
#include "app/startup/ProgramStartup.h"
#include "widgets/GuiSetup.h"
#include "widgets/harness/GuiProblems.h"
#include "widgets/harness/GuiTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace tarvik::test {

bool ProgramStartup::started = false;

} // namespace tarvik::test

int main(int argc, char** argv)
{
    using namespace tarvik;
    ::testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    test::GuiProblems::install();
    GuiSetup::chooseBackend();
    auto* app = new NodletApp;
    wxApp::SetInstance(app);
    for (const auto& [key, value] : test::ProgramStartup::settings())
        writeConfigIntValue(key, value);
    // The program's own command line: no file to open.
    int programArgc = 1;
    char* programArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(programArgc, programArgv)) {
        std::fprintf(stderr, "the toolkit could not start (no display?)\n");
        return 1;
    }
    test::GuiProblems::installToolkitHooks();
    test::ProgramStartup::started = wxTheApp->CallOnInit();
    test::GuiTest::pump(200);

    int result = RUN_ALL_TESTS();

    if (auto* window = dynamic_cast<NodletMainWindow*>(wxTheApp->GetTopWindow())) {
        if (NodletInstance* instance = NodletApp::instance())
            instance->setModifiedFlag(0);
        window->onClose(false);
        test::GuiTest::pump(100);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
