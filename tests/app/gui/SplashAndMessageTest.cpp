#include "app/MessageWindow.h"
#include "app/SplashScreen.h"
#include "app/StartupTexts.h"
#include "app/mainwindow/StackedMessages.h"
#include "editor/commands/history/WxClipboard.h"
#include "engine/idle/HostGUITimer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/ResourceFolders.h"
#include "widgets/dialogs/MessageDialog.h"
#include "widgets/harness/CloseRequests.h"
#include "widgets/harness/GuiTest.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tarvik {
namespace {

class SplashTest : public test::GuiTest {};

// The version text's white pixels end 10 pixels inside the right edge and
// 30 inside the bottom edge of the picture.
TEST_F(SplashTest, VersionTextSitsInTheLowerRightCorner)
{
    const std::string path = ResourceFolders::resourcesFolder() + "/splash.png";
    const std::string text = StartupTexts::splashText(StartupTexts::buildDate(), StartupTexts::is64Bit(), true);
    wxBitmap bitmap = prepareSplashBitmap(path, text, 1.0);
    ASSERT_TRUE(bitmap.IsOk());
    const wxImage image = bitmap.ConvertToImage();
    int right = -1, bottom = -1, left = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    EXPECT_LE(right, image.GetWidth() - 11);
    EXPECT_GE(right, image.GetWidth() - 20);
    EXPECT_LE(bottom, image.GetHeight() - 31);
    EXPECT_GE(bottom, image.GetHeight() - 40);
    EXPECT_GT(left, 0);

    auto* splash = new wxwxSplashScreen(bitmap);
    pump(100);
    const double scale = splash->getScale();
    EXPECT_EQ(splash->GetClientSize(), wxSize(int(bitmap.GetWidth() / scale), int(bitmap.GetHeight() / scale)));
    EXPECT_FALSE(screenshot(splash, std::string(StartupTexts::is64Bit() ? "splash-64" : "splash-32") + "-x" +
                                        std::to_string(int(scale)))
                     .empty());
    splash->Destroy();
    pump(50);
}

TEST_F(SplashTest, MissingOrBrokenPictureShowsNoSplash)
{
    test::ScratchFolder folder;
    test::LogCapture log;
    EXPECT_FALSE(prepareSplashBitmap(folder / "none.png", "x", 1.0).IsOk());
    EXPECT_TRUE(log.lines().empty());
    const std::string broken = folder.write("splash.png", "not a picture");
    wxLogNull quiet;
    EXPECT_FALSE(prepareSplashBitmap(broken, "x", 1.0).IsOk());
    EXPECT_TRUE(log.has("loading through stream failed! for: " + broken));
}

TEST_F(SplashTest, LeftOrRightPressOrKeyClosesMiddlePressLeavesIt)
{
    const std::string path = ResourceFolders::resourcesFolder() + "/splash.png";
    wxBitmap bitmap = prepareSplashBitmap(path, "text", 1.0);
    ASSERT_TRUE(bitmap.IsOk());
    struct Case {
        const char* name;
        wxEventType type;
        bool closes;
    };
    const Case cases[] = {
        {"middle", wxEVT_MIDDLE_DOWN, false}, {"motion", wxEVT_MOTION, false},
        {"left", wxEVT_LEFT_DOWN, true},      {"right", wxEVT_RIGHT_DOWN, true},
        {"key", wxEVT_CHAR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxWindowRef splash(new wxwxSplashScreen(bitmap));
        pump(20);
        wxWindow* child = static_cast<wxwxSplashScreen*>(splash.get())->getWindow();
        if (c.type == wxEVT_CHAR) {
            wxKeyEvent key(wxEVT_CHAR);
            key.m_keyCode = 'a';
            child->GetEventHandler()->ProcessEvent(key);
        } else {
            wxMouseEvent mouse(c.type);
            child->GetEventHandler()->ProcessEvent(mouse);
        }
        pump(50);
        EXPECT_EQ(splash.get() == nullptr, c.closes);
        if (splash)
            splash->Destroy();
        pump(20);
    }
}

// The alert is the handle of its record, which presses "OK" after five
// seconds of ticks, but never answers a question with "Cancel" for the user.
TEST_F(SplashTest, AlertPressesOKItselfAfterFiveSecondsOfTicksUnlessItAsks)
{
    HostGUITimer* timer = HostGUITimer::instance();
    if (!timer->getGuiIdleList())
        timer->setup();
    struct Case {
        UserMessages::Style style;
        bool withCancel;
        bool pressed;
    } cases[] = {
        {UserMessages::Critical, true, false},
        {UserMessages::Critical, false, true},
        {UserMessages::Information, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " cancel " << c.withCancel);
        bool seen = false;
        onNextDialog([&](wxDialog* dialog) {
            seen = true;
            EXPECT_EQ(wxWindow::FindWindowById(wxID_CANCEL, dialog) != nullptr, c.withCancel);
            EXPECT_NE(dynamic_cast<nodlet::MessageDialog::Alert*>(dialog), nullptr);
            // The kind's picture inside, the program's on the window.
            EXPECT_TRUE(dialog->GetIcons().GetIcon(wxSize(48, 48), wxIconBundle::FALLBACK_NONE).IsOk());
            if (c.withCancel)
                screenshot(dialog, "message-alert");
            auto* ticked = dynamic_cast<GuiIdleListener*>(dialog);
            ASSERT_NE(ticked, nullptr);
            // Its own clock adds the little real time that passes meanwhile.
            ticked->OnIdle(4000.0);
            pump(20);
            EXPECT_TRUE(dialog->IsModal());
            ticked->OnIdle(1000.0);
            pump(20);
            EXPECT_EQ(dialog->IsModal(), !c.pressed);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        UserMessages::Alert alert{"Tarvik Nodlet", "Three files could not be read.", c.style, c.withCancel};
        EXPECT_EQ(showMessageWindow(alert), c.pressed);
        EXPECT_TRUE(seen);
    }
    HostGUITimer::destroy();
}

TEST_F(SplashTest, ALongMessageIsWrappedToFitTheScreen)
{
    // A long path has no space to break at; the old parse error text had many.
    const std::string path = "/home/newcomer/Music/Projects/" + std::string(60, 'x') + "/Recordings/2026/" +
                             std::string(40, 'y') + "/take-one.wav";
    const std::string text = "Cannot open " + path + ": the file is too large\n\n" + std::string(300, 'z');
    const int screen = wxDisplay(0u).GetClientArea().width;
    onNextDialog([&](wxDialog* dialog) {
        screenshot(dialog, "message-long-path");
        EXPECT_LE(dialog->GetSize().x, std::min(screen, 640));
        wxStaticText* body = nullptr;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel().Contains("take-one"))
                body = label;
        ASSERT_NE(body, nullptr);
        EXPECT_LE(body->GetSize().x, 424);  // the 420 of its text and the label's own edge
        // Every character but the spaces broken at is still there.
        auto bare = [](wxString t) {
            t.Replace("\n", "");
            t.Replace(" ", "");
            return t;
        };
        EXPECT_EQ(bare(body->GetLabel()), bare(wxString::FromUTF8(text)));
        EXPECT_TRUE(body->GetLabel().Contains("/take-one.wav: the file"));
        dialog->EndModal(wxID_OK);
    });
    EXPECT_TRUE(showMessageWindow(UserMessages::Alert{"Tarvik Nodlet", text, UserMessages::Critical, false}));
}

// Nothing ticks the GUI timer here, as nothing does while an alert runs
// inside one of its ticks (the device's notice that its server went away).
TEST_F(SplashTest, AlertClosesItselfAfterFiveSecondsWithoutGuiTimerTicks)
{
    HostGUITimer* timer = HostGUITimer::instance();
    if (!timer->getGuiIdleList())
        timer->setup();
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) { endModalDialogs(); });
    watchdog.StartOnce(9000);
    const auto start = std::chrono::steady_clock::now();
    UserMessages::Alert alert{"Tarvik Nodlet", "The audio device stopped.", UserMessages::Critical, false};
    EXPECT_TRUE(showMessageWindow(alert)) << "ended by the watchdog, not by itself";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 4.9);
    EXPECT_LT(seconds, 8.5);
    watchdog.Stop();
    HostGUITimer::destroy();
}

// The toolkit drops a close request for another window under a modal
// alert's grab; it reaches the handler instead, which here ends the alert.
TEST_F(SplashTest, CloseRequestForAnotherWindowWhileAnAlertIsUpReachesTheHandler)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tarvik Nodlet main");
    frame->Show();
    ASSERT_TRUE(waitUntil([&] { return frame->IsShownOnScreen(); }));
    pump(100);
    wxWindow* asked = nullptr;
    onCloseRequestWhileAlertUp([&](wxWindow* window) {
        asked = window;
        endModalDialogs();
    });
    onNextDialog([&](wxDialog* dialog) {
        test::askToClose(frame);
        waitUntil([&] { return !dialog->IsModal(); }, 1000);
        if (dialog->IsModal())
            dialog->EndModal(wxID_ABORT);
    });
    UserMessages::Alert alert{"Tarvik Nodlet", "The audio device stopped.", UserMessages::Critical, false};
    EXPECT_FALSE(showMessageWindow(alert));
    EXPECT_EQ(asked, frame);
    EXPECT_TRUE(frame->IsShown()) << "the toolkit closed it itself";
    onCloseRequestWhileAlertUp(nullptr);
    frame->Destroy();
    pump(50);
}

// A yield of the toolkit's own (the edit menus ask the clipboard whether it
// offers text, while a patch opens under the start-up messages) puts the
// toolkit's event handling back as it was: a close request for the main
// window after it reaches the handler all the same, not the alert's grab.
TEST_F(SplashTest, CloseRequestWhileAnAlertIsUpReachesTheHandlerAfterTheToolkitYielded)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "Tarvik Nodlet main");
    main->Show();
    ASSERT_TRUE(waitUntil([&] { return main->IsShownOnScreen(); }));
    pump(100);
    wxWindow* asked = nullptr;
    onCloseRequestWhileAlertUp([&](wxWindow* window) {
        asked = window;
        endModalDialogs();
    });
    bool endedByTest = false;
    onNextDialog([&](wxDialog* dialog) {
        WxClipboard().hasText();
        test::askToClose(main);
        waitUntil([&] { return !dialog->IsModal(); }, 2000);
        if (dialog->IsModal()) {
            endedByTest = true;
            dialog->EndModal(wxID_ABORT);
        }
    });
    UserMessages::Alert alert{"Tarvik Nodlet", "1 Audio Unit(s) found", UserMessages::Information, false};
    EXPECT_FALSE(showMessageWindow(alert));
    EXPECT_EQ(asked, main) << "the close request was lost";
    EXPECT_FALSE(endedByTest);
    EXPECT_TRUE(main->IsShown()) << "the toolkit closed it itself";
    onCloseRequestWhileAlertUp(nullptr);
    main->Destroy();
    pump(50);
}

// The device's notice runs inside a GUI tick, so the ticks that carry out a
// close request wait until it has gone; the start-up messages and then the
// tip came above it. A close request that arrives while the first of them
// is up ends it, those shown after it and the notice, each at once
// (cancelled, neither pressed after five seconds nor left up).
TEST_F(SplashTest, CloseRequestWhileAlertsAreUpEndsThemAndTheOnesShownAfterIt)
{
    HostGUITimer* timer = HostGUITimer::instance();
    if (!timer->getGuiIdleList())
        timer->setup();
    auto* main = new wxFrame(nullptr, wxID_ANY, "Tarvik Nodlet main");
    main->Show();
    ASSERT_TRUE(waitUntil([&] { return main->IsShownOnScreen(); }));
    pump(100);
    std::vector<wxWindow*> asked;
    onCloseRequestWhileAlertUp([&](wxWindow* window) {
        asked.push_back(window);
        endModalDialogsWhile([] { return true; });
    });
    // What is still up after 8 s is ended here, and the test fails.
    int leftUp = 0;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxDialog* dialog = innermostModalDialog(); dialog && dialog->IsModal()) {
            ++leftUp;
            dialog->EndModal(wxID_ABORT);
            watchdog.Start(200);
        }
    });
    watchdog.Start(8000);
    std::vector<bool> above;
    int tip = 0;
    onNextDialog([&](wxDialog*) {
        test::askToClose(main);
        above.push_back(showMessageWindow(UserMessages::Alert{"Tarvik Nodlet", "1 Audio Unit(s) found",
                                                              UserMessages::Information, false}));
        above.push_back(showMessageWindow(UserMessages::Alert{"Tarvik Nodlet", "0 groups found",
                                                              UserMessages::Information, false}));
        wxDialog tipOfTheDay(nullptr, wxID_ANY, "Tip of the Day");
        tip = tipOfTheDay.ShowModal();
    });
    const bool notice = showMessageWindow(UserMessages::Alert{
        "Tarvik Nodlet", "The audio device stopped: its audio server has gone away.", UserMessages::Critical, false});
    watchdog.Stop();
    endModalDialogsWhile(nullptr);
    onCloseRequestWhileAlertUp(nullptr);
    EXPECT_EQ(asked, std::vector<wxWindow*>{main});
    EXPECT_EQ(above, (std::vector<bool>{false, false}));
    EXPECT_EQ(tip, wxID_CANCEL);
    EXPECT_FALSE(notice);
    EXPECT_EQ(leftUp, 0);
    EXPECT_TRUE(main->IsShown()) << "the toolkit closed it itself";
    main->Destroy();
    pump(50);
    HostGUITimer::destroy();
}

// The messages stacked at start-up do not come above a dialog that is up
// (the notice shown inside a GUI tick): they wait until it has gone.
TEST_F(SplashTest, StartupMessagesWaitUntilTheAlertThatIsUpHasGone)
{
    ASSERT_FALSE(StackedMessages::shown());
    bool shownWhileUp = true;
    onNextDialog([&](wxDialog* dialog) {
        StackedMessages::schedule(frame);
        pump(300);
        shownWhileUp = StackedMessages::shown();
        dialog->EndModal(wxID_OK);
    });
    EXPECT_TRUE(showMessageWindow(UserMessages::Alert{"Tarvik Nodlet", "The audio device stopped.",
                                                      UserMessages::Critical, false}));
    EXPECT_FALSE(shownWhileUp);
    EXPECT_TRUE(waitUntil([] { return StackedMessages::shown(); }));
}

} // namespace
} // namespace tarvik
