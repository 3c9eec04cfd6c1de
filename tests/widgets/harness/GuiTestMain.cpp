// The main of GUI test binaries: starts the toolkit on the display that
// run-gui-test provides, loads the default skin and runs the tests. Listing
// the tests (test discovery at build time) needs no display.
#include "widgets/GuiSetup.h"
#include "widgets/harness/GuiProblems.h"
#include "widgets/skin/Skin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Fails the run when problems arrive outside any GuiTest (they are printed
// as they come).
class LeftoverProblems : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        leftovers += tarvik::test::GuiProblems::take().size();
    }
    size_t leftovers = 0;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    tarvik::test::GuiProblems::install();
    tarvik::GuiSetup::chooseBackend();
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the toolkit could not start (no display?)\n");
        return 1;
    }
    tarvik::test::GuiProblems::installToolkitHooks();
    tarvik::GuiSetup::init();
    tarvik::Skin::instance()->load("default");

    auto* leftovers = new LeftoverProblems;
    ::testing::UnitTest::GetInstance()->listeners().Append(leftovers);
    int result = RUN_ALL_TESTS();
    if (leftovers->leftovers > 0 && result == 0) {
        std::fprintf(stderr, "GUI problems were recorded outside the tests\n");
        result = 1;
    }
    tarvik::Skin::destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
