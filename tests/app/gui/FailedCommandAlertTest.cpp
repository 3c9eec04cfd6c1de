// A command from the main dispatch queue that fails shows its alert, and
// the commands sent while it is up are carried out at once: the GUI timer
// ticks here as the program ticks it, from a GLib timeout, whose source is
// not dispatched again while its own dispatch runs a modal loop.
#include "app/MessageWindow.h"
#include "app/UserMessages.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/queues/DispatchTarget.h"
#include "engine/queues/MainDispatchQueue.h"
#include "engine/services/MainWindowLink.h"
#include "model/context/UserMessenger.h"
#include "widgets/harness/GuiTest.h"

#include <wx/dialog.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

namespace tarvik {
namespace {

// The main window's side of the commands: opening fails as for a missing
// file; the play toggle notes whether an alert was up.
struct FailingWindow : MainWindowLink, DispatchTarget {
    void onPlayKey() override {}
    bool onClose(bool) override { return true; }
    WindowHandle* getWindowHandle() override { return nullptr; }
    void getScreenRect(int& x, int& y, int& w, int& h) override { x = y = w = h = 0; }
    void openFile(const std::string&) override
    {
        UserMessenger::message("The specified file cannot be found", UserMessenger::Error);
    }
    void importFile(const std::string&) override {}
    void saveFile(const std::string&, bool) override {}
    void togglePlay() override
    {
        ++toggles;
        toggledUnderAlert = innermostModalDialog() != nullptr;
        endModalDialogs();
    }
    void checkOfflineCapable(bool) override {}
    MainWindowLink* getMainWindowLink() override { return this; }
    std::string getDocumentPath() override { return "/patches/a.nodlet"; }
    int toggles = 0;
    bool toggledUnderAlert = false;
};

gboolean guiTick(gpointer)
{
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->onTimer();
    return G_SOURCE_CONTINUE;
}

class FailedCommandAlertTest : public test::GuiTest {};

TEST_F(FailedCommandAlertTest, AStopSentUnderAFailedOpensAlertIsCarriedOutAtOnce)
{
    HostGUITimer* timer = HostGUITimer::instance();
    if (!timer->getGuiIdleList())
        timer->setup();
    MainDispatchQueue* queue = MainDispatchQueue::instance();
    timer->addGuiIdleListener(queue);
    FailingWindow window;
    queue->setTarget(&window);
    UserMessages messages;
    messages.setPresenter(&showMessageWindow);
    messages.setDeferrer(&showFromEventLoop);
    messages.setGuiReady();
    UserMessenger::install(&messages);
    const guint source = g_timeout_add(guint(HostGUITimer::kTickSeconds * 1000), &guiTick, nullptr);

    // The stop comes from the receive thread while the alert is up.
    bool alertSeen = false;
    onNextDialog([&](wxDialog*) {
        alertSeen = true;
        std::thread([queue] { queue->post({DispatchRecord::PlayToggle, ""}); }).join();
    });
    queue->post({DispatchRecord::OpenPatch, "/patches/missing.nodlet"});
    EXPECT_TRUE(waitUntil([&] { return window.toggles > 0; }, 9000));
    EXPECT_TRUE(alertSeen);
    EXPECT_TRUE(window.toggledUnderAlert) << "the stop waited until the alert had gone";
    endModalDialogs();
    pump(50);

    g_source_remove(source);
    UserMessenger::install(nullptr);
    queue->setTarget(nullptr);
    MainDispatchQueue::destroy();
    HostGUITimer::destroy();
}

} // namespace
} // namespace tarvik
