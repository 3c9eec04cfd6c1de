/*
 * Runs one long scenario through the three OSC tool windows inside a live main window, with a real
 * UDP server and an outside program sending to it. Control goes from menu event to window to the
 * shared server, client and monitor objects, and what these receive becomes visible as the GUI
 * timer is ticked. The later steps build on the earlier ones: the server's port is needed for
 * sending, and the monitor has to be on before traffic can be checked in it. As the shared objects
 * and settings outlast the window, the fixture resets them before and after.
 */
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "app/osc/OSCClientGUI.h"
#include "app/osc/OSCGUI.h"
#include "app/osc/OSCMonitorGUI.h"
#include "app/osc/OSCWindows.h"
#include "document/NodletDocument.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "osc/client/OSCClient.h"
#include "osc/OSCMonitor.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/PoolTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "util/SettingNames.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable. It stands outside the namespaces
// because a declaration inside tarvik would name a different variable.
extern char** environ;

namespace tarvik {
namespace {

// Runs a program with its arguments (no shell); its exit status, -1 when it
// could not start.
int runOutsideProgram(const std::vector<std::string>& arguments)
{
    // The pointers refer to the strings in arguments, which outlive the child's start. The list
    // must hold at least the program's name, since argv[0] is used below.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument list is ended by a null pointer, as the spawn call takes no count.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The p variant looks the program up in PATH. It returns an error number directly, so anything
    // but 0 means there is no child to wait for.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal has no exit status and gives -1 as well, so a caller comparing
    // with 0 sees every failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The three OSC windows in the running main window: opened from their menu
// items and driven with synthesized clicks, with the liblo command-line
// sender standing for an outside OSC program.
class OSCToolWindowsTest : public test::RunningMainWindowTest {
protected:
    // The settings are written before the base builds the window, which therefore starts with the
    // server off and no client servers listed. A free port keeps tests that run side by side from
    // colliding.
    void SetUp() override
    {
        writeConfigStringValue(setting::OSC_servers, "");
        writeConfigIntValue(setting::OSC_server, 0);
        writeConfigIntValue(setting::OSC_serverPort, test::freeLoopbackUdpPort());
        RunningMainWindowTest::SetUp();
    }
    // Registers the windows at the point the base fixture provides for it; TearDown takes the
    // registrations away again.
    void installTools() override { installOSCWindows(); }
    void TearDown() override
    {
        // existing() avoids creating a monitor just to switch it off.
        if (OSCMonitor* monitor = OSCMonitor::existing())
            monitor->setEnabled(false);
        // The window goes before the objects its tool windows display are destroyed, so none of
        // them can refer to a dead server, client or monitor.
        closeWindow();
        // The registrations are static and would otherwise carry over into other tests' main
        // windows; an empty entry replaces each one.
        for (int id : {MenuIds::OSCServer, MenuIds::OSCClient, MenuIds::OSCMonitor})
            NodletMainWindow::registerToolWindow(id, {});
        RunningMainWindowTest::TearDown();
        OSCClient::destroy();
        OSCServer::destroy();
        OSCMonitor::destroy();
        writeConfigIntValue(setting::OSC_server, 0);
        writeConfigStringValue(setting::OSC_servers, "");
    }
    // The handler has finished when ProcessEvent returns; the pump afterwards gives the window
    // time to show or hide.
    void menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
        pump(100);
    }
    // Gives null both when no window is built for the id and when it is of another type, so
    // callers assert the result before using it.
    template <typename Window>
    Window* tool(int id)
    {
        return dynamic_cast<Window*>(window->parts().toolWindow(id));
    }
    // Pumps and ticks the GUI timer until the condition holds.
    bool tickUntil(const std::function<bool()>& condition)
    {
        // Received OSC data takes effect on the GUI timer, so the timer is fired by hand before
        // each look at the condition. Waiting without it could miss a change that has already
        // arrived.
        return waitUntil([&] {
            HostGUITimer::instance()->onTimer();
            return condition();
        });
    }
    // Counts all descendants and not just the first level, so a lost method inside a container
    // also changes the number.
    static size_t itemCount(wxTreeCtrl* tree, const wxTreeItemId& item)
    {
        return tree->GetChildrenCount(item, true);
    }

    test::LogCapture quiet;
    test::RecordingMessenger shown;
};

// Follows one parameter through all three windows: set from outside, seen by the monitor, then
// reported out through the client. The last part closes and reopens the windows to show that
// closing only hides them.
TEST_F(OSCToolWindowsTest, OpenedFromTheMenuTheyShowTheLiveOSCAndKeepItWhenReopened)
{
    auto* synth = new test::TestModule("com.tarvik.test.OSCSynth");
    synth->setInstanceName("Synth");
    Parameter* cutoff = synth->addReal("Cutoff", 0.25, 0.0, 1.0);
    document->getRoot()->addNodlet(synth);
    // The module is made known to the parameter pool before the server is switched on, so its tree
    // can offer Cutoff as soon as it is filled.
    ParameterPool::instance()->registerSource(synth);

    // Built hidden with the main window, one per menu item.
    for (int id : {MenuIds::OSCServer, MenuIds::OSCClient, MenuIds::OSCMonitor}) {
        ASSERT_NE(window->parts().toolWindow(id), nullptr) << id;
        EXPECT_FALSE(window->parts().toolWindow(id)->IsShown()) << id;
        EXPECT_TRUE(window->GetMenuBar()->IsEnabled(id)) << id;
    }

    // The server, switched on in its window.
    menu(MenuIds::OSCServer);
    auto* server = tool<OSCGUI>(MenuIds::OSCServer);
    ASSERT_TRUE(server && server->IsShown());
    EXPECT_EQ(server->tree()->GetChildrenCount(server->rootItem(), false), 0u);
    click(server->enableBox());
    // The server is taken as running once it has a bound port. That port is read back and used for
    // sending, so the test does not depend on the configured number being the one in use.
    ASSERT_TRUE(waitUntil([] { return OSCServer::instance()->getBoundPort() > 0; }));
    const int port = OSCServer::instance()->getBoundPort();
    EXPECT_TRUE(server->enableBox()->GetValue());
    ASSERT_TRUE(server->containerItem(synth->getUID()).IsOk());
    server->tree()->SelectItem(server->methodItem(synth->getUID(), "Cutoff"));
    pump(300); // the tick is drawn in steps
    EXPECT_EQ(std::string(server->addressLabel()->GetLabel().utf8_str()), "/Synth/Cutoff");
    server->tree()->SelectItem(server->methodItem("/", "play"));
    pump(20);
    EXPECT_EQ(std::string(server->addressLabel()->GetLabel().utf8_str()), "/play");
    EXPECT_TRUE(server->helpLabel()->GetLabelText().Contains("Starts/stops the audio engine."));
    screenshot(server, "OSCServerWindow");
    // Remembered for the comparison after reopening, when the tree must hold the same number of
    // items.
    const size_t serverItems = itemCount(server->tree(), server->rootItem());

    // The monitor, switched on, while an outside program sets the parameter.
    menu(MenuIds::OSCMonitor);
    auto* monitor = tool<OSCMonitorGUI>(MenuIds::OSCMonitor);
    ASSERT_TRUE(monitor && monitor->IsShown());
    click(monitor->enableBox());
    ASSERT_TRUE(waitUntil([] { return OSCMonitor::instance()->isEnabled(); }));
    ASSERT_EQ(runOutsideProgram({"oscsend", "127.0.0.1", std::to_string(port), "/Synth/Cutoff", "f", "0.75"}), 0);
    // 0.75 is exact in both float and double, so the value survives the trip through OSC's 32-bit
    // float and can be compared with ==.
    EXPECT_TRUE(tickUntil([&] {
        double value = 0;
        cutoff->getValue(value);
        return value == 0.75;
    }));
    TextBox* incoming = monitor->box(OSCMonitorView::Incoming);
    EXPECT_TRUE(tickUntil([&] { return incoming->GetValue().Contains("/Synth/Cutoff"); }));
    // No module has this address, so the message must turn up among the unprocessed ones. Sending
    // it still succeeds, because UDP gives the sender no answer.
    ASSERT_EQ(runOutsideProgram({"oscsend", "127.0.0.1", std::to_string(port), "/Nobody/Home", "i", "1"}), 0);
    EXPECT_TRUE(tickUntil(
        [&] { return monitor->box(OSCMonitorView::NonProcessed)->GetValue().Contains("/Nobody/Home"); }));

    // The client: a server added with Add and Apply.
    menu(MenuIds::OSCClient);
    auto* client = tool<OSCClientGUI>(MenuIds::OSCClient);
    ASSERT_TRUE(client && client->IsShown());
    click(client->addButton());
    ASSERT_TRUE(waitUntil([&] { return client->applyButton()->IsEnabled(); }));
    client->portBox()->ChangeValue(std::to_string(test::freeLoopbackUdpPort()));
    click(client->applyButton());
    // The row's data becomes positive once Apply has really created the server. Asking OSCClient
    // afterwards confirms that the entry exists beyond the list, and its id is needed for the
    // route below.
    ASSERT_TRUE(waitUntil([&] { return client->serverList()->GetItemData(0) > 0; }));
    std::vector<int32_t> ids;
    OSCClient::instance()->getServers(ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(shown.messages.empty());
    click(client->FindWindow(OSCClientGUI::EnableClientId));
    ASSERT_TRUE(waitUntil([] { return OSCClient::instance()->isRunning(); }));
    pump(300); // the tick is drawn in steps
    screenshot(client, "OSCClientWindow");

    // A routed module reports a change made here; the monitor shows it going
    // out.
    ASSERT_TRUE(OSCClient::instance()->addRoute(synth->getUID(), ids.front()));
    // Setting the value alone sends nothing here; the update fired next is what goes along the
    // route. 0.5 differs from the 0.75 received before, so the text found cannot stem from that
    // message.
    cutoff->setValue(0.5);
    synth->fireParameterUpdate(cutoff, true);
    EXPECT_TRUE(tickUntil(
        [&] { return monitor->box(OSCMonitorView::Outgoing)->GetValue().Contains("/Synth/Cutoff 0.5"); }));
    screenshot(monitor, "OSCMonitorWindow");
    // Taken after the last traffic, so that any difference after reopening comes from closing the
    // window and not from new messages.
    const wxString monitorText = incoming->GetValue() + monitor->box(OSCMonitorView::Outgoing)->GetValue();

    // Closed by their close boxes, then opened again from the menu: the same
    // content.
    for (int id : {MenuIds::OSCServer, MenuIds::OSCClient, MenuIds::OSCMonitor}) {
        // Inside this loop shown is the tool window and hides the fixture's recorder of the same
        // name.
        wxTopLevelWindow* shown = window->parts().toolWindow(id);
        shown->Close();
        pump(50);
        EXPECT_FALSE(shown->IsShown()) << id;
        EXPECT_EQ(window->parts().toolWindow(id), shown) << "hidden, not destroyed";
        menu(id);
        EXPECT_TRUE(shown->IsShown()) << id;
    }
    EXPECT_EQ(itemCount(server->tree(), server->rootItem()), serverItems);
    EXPECT_EQ(incoming->GetValue() + monitor->box(OSCMonitorView::Outgoing)->GetValue(), monitorText);
    EXPECT_TRUE(OSCMonitor::instance()->isEnabled());
    EXPECT_EQ(client->serverList()->GetItemCount(), 1);
    // The name was never typed in: it is the one Add gave the new entry, and it must still be
    // there after reopening.
    EXPECT_EQ(std::string(client->serverList()->GetItemText(0).utf8_str()), "New OSC Server");
    screenshot(monitor, "OSCMonitorWindowReopened");

    // The menu item hides a shown window.
    menu(MenuIds::OSCMonitor);
    EXPECT_FALSE(monitor->IsShown());
}

} // namespace
} // namespace tarvik
