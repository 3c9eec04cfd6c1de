/*
 * Opens the OSC client, server and monitor windows on a test frame, works them with the events a
 * user's clicks would send, and compares what they show with what the OSC singletons and the
 * stored settings hold. Settings are reset before a test and the singletons destroyed after it, so
 * a window starts from what the test itself wrote. Patch modules are built under one root group
 * and registered with the ParameterPool, from where they reach the server's tree. Events are
 * handled before the helper returns; deferred work such as destroying a frame needs a pump.
 * Monitor lines need a call of OnIdle before they show.
 */
#include "app/osc/OSCClientGUI.h"
#include "app/osc/OSCGUI.h"
#include "app/osc/OSCMonitorGUI.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "osc/client/OSCClient.h"
#include "osc/OSCMonitor.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/PoolTestSupport.h"
#include "support/TestModule.h"
#include "util/SettingNames.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>


#include <wx/display.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// Gives labels and box texts as UTF-8 bytes, so that they compare with plain string literals
// whatever the locale is.
std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

class OSCWindowsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Stored settings can outlast a test, so servers, switches and port are put back before a
        // window or singleton reads them. The port of 0 is what the server window's box shows at
        // first.
        writeConfigStringValue(setting::OSC_servers, "");
        writeConfigIntValue(setting::OSC_client, 0);
        writeConfigIntValue(setting::OSC_server, 0);
        writeConfigIntValue(setting::OSC_serverPort, 0);
        writeConfigIntValue("Application.floatOnparent", 0);
    }
    void TearDown() override
    {
        // The windows go first: they leave the singletons on the way.
        for (wxFrame* window : windows)
            window->Destroy();
        // Destroy() on a frame only schedules its deletion; the pump lets it happen while the
        // singletons the windows leave are still there. The patch goes next, before the
        // ParameterPool its modules were registered with.
        pump(20);
        root.reset();
        OSCClient::destroy();
        OSCServer::destroy();
        OSCMonitor::destroy();
        ParameterPool::destroy();
        writeConfigStringValue(setting::OSC_servers, "");
        GuiTest::TearDown();
    }
    // Makes a window on the test frame, shows it and notes it for TearDown. A test that destroys
    // such a window itself must take it out of the list first, or it would be destroyed twice.
    template <typename Window>
    Window* open()
    {
        auto* window = new Window(frame);
        windows.push_back(window);
        window->Show();
        pump(30);
        return window;
    }
    // Hands a menu command straight to the window's handler, without the event queue, so its
    // effect can be checked as soon as this returns.
    static void command(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // Ticks or clears the box the way a click does.
    static void tick(CheckBox* box, bool on)
    {
        // SetValue changes the box without sending an event, so the click's event is built by
        // hand. The box is set first, so a handler finds the same state in the box and in the
        // event.
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    static void selectRow(OSCClientGUI* window, long row)
    {
        window->serverList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        pump(10);
        // Where selecting the row from code has not reached the window, the list's own event is
        // sent by hand, so the window follows the selection either way.
        if (window->selectedRow() != row) {
            wxListEvent event(wxEVT_LIST_ITEM_SELECTED, OSCClientGUI::ServerListId);
            event.m_itemIndex = row;
            event.SetEventObject(window->serverList());
            window->serverList()->GetEventHandler()->ProcessEvent(event);
        }
    }
    static void fill(OSCClientGUI* window, const std::string& name, const std::string& address,
                     const std::string& port)
    {
        // ChangeValue sends no text event, unlike SetValue, so filling the boxes has no effect on
        // the client until a command is sent.
        window->nameBox()->ChangeValue(wxString::FromUTF8(name));
        window->addressBox()->ChangeValue(wxString::FromUTF8(address));
        window->portBox()->ChangeValue(wxString::FromUTF8(port));
    }
    // Gives a row as its name, "#" and its item data, which is the server's id. A row that has not
    // been saved yet carries -1, as in "New OSC Server#-1".
    static std::vector<std::string> rows(OSCClientGUI* window)
    {
        std::vector<std::string> out;
        for (long i = 0; i < window->serverList()->GetItemCount(); ++i)
            out.push_back(utf8(window->serverList()->GetItemText(i)) + "#" +
                          std::to_string(static_cast<long>(window->serverList()->GetItemData(i))));
        return out;
    }
    // Asks the client and not the window, so a test can tell a server that exists from a row that
    // is merely listed.
    static std::vector<int32_t> serverIds()
    {
        std::vector<int32_t> ids;
        OSCClient::instance()->getServers(ids);
        return ids;
    }

    // The patch: a root group with modules a test adds.
    NodletGroup* group(NodletGroup* parent, const std::string& name)
    {
        // A null parent makes the root, which the fixture's unique_ptr owns; another group is
        // added to its parent after init. Groups are not registered with the ParameterPool here,
        // so a test that needs them in the server's tree calls registerGroup.
        auto* made = new NodletGroup(parent);
        made->setInstanceName(name);
        made->init(&context, &dsp);
        if (parent)
            parent->addNodlet(made);
        return made;
    }
    // Adds a module with one parameter, "Level", at 0.5 in the range 0 to 1. The name is set and
    // the parameter added before registerSource, so an open server window can place the finished
    // module at once.
    test::TestModule* module(NodletGroup* parent, const std::string& name)
    {
        auto* made = new test::TestModule("com.tarvik.test.OSCWindowModule");
        made->setInstanceName(name);
        made->init(&context, &dsp);
        made->addReal("Level", 0.5, 0.0, 1.0);
        parent->addNodlet(made);
        ParameterPool::instance()->registerSource(made);
        return made;
    }
    // Labels of the children of an item ("+" marks one with children).
    std::vector<std::string> children(OSCGUI* window, const wxTreeItemId& item)
    {
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        wxTreeCtrl* tree = window->tree();
        // GetNextChild continues from the cookie that GetFirstChild set, so both calls have to
        // share it. The labels come out in tree order, which the tests rely on.
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            out.push_back((tree->ItemHasChildren(child) ? "+" : "") + utf8(tree->GetItemText(child)));
        return out;
    }
    // Keeps the labels marked "+" and drops the mark, so methods, which have no children, fall
    // out. The order stays that of the tree.
    std::vector<std::string> containers(OSCGUI* window, const wxTreeItemId& item)
    {
        std::vector<std::string> out;
        for (const std::string& label : children(window, item))
            if (label[0] == '+')
                out.push_back(label.substr(1));
        return out;
    }

    test::LogCapture quiet;
    // Records the refusal messages, with the server's name on the first line and the reason on the
    // second. They pile up until a test clears them, so a test that compares the whole list clears
    // it first.
    test::RecordingMessenger shown;
    std::vector<wxFrame*> windows;
    // Members are set up in the order they are declared: the context takes the address of dsp, and
    // root's initializer runs group(), which uses both. Moving root above them would use objects
    // not yet constructed.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    test::FakeNodletContext context{&dsp};
    std::unique_ptr<NodletGroup> root{group(nullptr, "Root")};
};

// OSC client window

TEST_F(OSCWindowsTest, ClientAddsAServerWithTheDefaultsAndRefusesBadFields)
{
    auto* window = open<OSCClientGUI>();
    // With no row selected there is nothing to delete, apply or edit, so the controls start
    // disabled.
    EXPECT_FALSE(window->deleteButton()->IsEnabled());
    EXPECT_FALSE(window->applyButton()->IsEnabled());
    EXPECT_FALSE(window->nameBox()->IsEnabled());

    // Add then Delete leaves the client as it was.
    command(window, OSCClientGUI::AddId);
    // Add makes a row with id -1 and nothing in the client; the server comes into being with
    // Apply. Deleting such a row therefore removes it from the list alone.
    EXPECT_EQ(rows(window), (std::vector<std::string>{"New OSC Server#-1"}));
    command(window, OSCClientGUI::DeleteId);
    EXPECT_TRUE(rows(window).empty());
    EXPECT_TRUE(serverIds().empty());
    EXPECT_FALSE(window->applyButton()->IsEnabled());

    command(window, OSCClientGUI::AddId);
    EXPECT_EQ(utf8(window->nameBox()->GetValue()), "New OSC Server");
    EXPECT_EQ(utf8(window->addressBox()->GetValue()), "127.0.0.1");
    EXPECT_EQ(utf8(window->portBox()->GetValue()), "5000");
    EXPECT_TRUE(window->applyButton()->IsEnabled());
    EXPECT_TRUE(window->deleteButton()->IsEnabled());

    // Ports that are no number or no port are refused before the client.
    for (const char* port : {"50a", "", "  ", "-1", "0", "70000", "5000 "}) {
        // Cleared on every pass, because the comparison is with the whole list: a second message
        // for one Apply would fail too. "50a" and "5000 " would get through a parser that stops at
        // the first character that is no digit, while 0 and 70000 lie outside 1 to 65535.
        shown.messages.clear();
        window->portBox()->ChangeValue(port);
        command(window, OSCClientGUI::ApplyId);
        EXPECT_EQ(shown.messages, (std::vector<std::string>{"New OSC Server\nPort is not a number"})) << port;
        EXPECT_TRUE(serverIds().empty()) << port;
    }
    shown.messages.clear();
    // The port is valid this time, so the refusal comes from the empty address and has other
    // words. The row keeps its old name and its -1, since a refused Apply does not touch the list.
    fill(window, "Nowhere", "", "5000");
    command(window, OSCClientGUI::ApplyId);
    EXPECT_EQ(shown.messages, (std::vector<std::string>{"Nowhere\nInvalid fields, cannot add OSC Server"}));
    EXPECT_EQ(rows(window), (std::vector<std::string>{"New OSC Server#-1"}));

    shown.messages.clear();
    fill(window, "New OSC Server", "127.0.0.1", "5000");
    command(window, OSCClientGUI::ApplyId);
    EXPECT_TRUE(shown.messages.empty());
    ASSERT_EQ(serverIds().size(), 1u);
    // The client hands out the id when it takes the server. The row's data then changes from -1 to
    // it, which is how later commands find the server.
    const int32_t id = serverIds().front();
    std::string name, address;
    int32_t port = 0;
    ASSERT_TRUE(OSCClient::instance()->getServer(id, name, address, port));
    EXPECT_EQ(name + " " + address + " " + std::to_string(port), "New OSC Server 127.0.0.1 5000");
    EXPECT_EQ(rows(window), (std::vector<std::string>{"New OSC Server#" + std::to_string(id)}));
    // The saved row stays selected, so the next Apply edits this server and does not add another.
    EXPECT_EQ(window->selectedRow(), 0);

    // A saved row that is refused keeps its server as it was.
    fill(window, "Renamed", "", "6000");
    command(window, OSCClientGUI::ApplyId);
    // The message says "edit" and not "add" because the row already has an id.
    EXPECT_EQ(shown.messages.back(), "Renamed\nInvalid fields, cannot edit OSC Server");
    ASSERT_TRUE(OSCClient::instance()->getServer(id, name, address, port));
    EXPECT_EQ(name + " " + address + " " + std::to_string(port), "New OSC Server 127.0.0.1 5000");
    fill(window, "Renamed", "127.0.0.1", "6000");
    command(window, OSCClientGUI::ApplyId);
    ASSERT_TRUE(OSCClient::instance()->getServer(id, name, address, port));
    EXPECT_EQ(name + " " + std::to_string(port), "Renamed 6000");
    EXPECT_EQ(rows(window), (std::vector<std::string>{"Renamed#" + std::to_string(id)}));

    // A second server takes the next free id; both survive a new start.
    command(window, OSCClientGUI::AddId);
    // Add has filled the boxes with the defaults, so Apply can follow directly.
    command(window, OSCClientGUI::ApplyId);
    EXPECT_EQ(serverIds(), (std::vector<int32_t>{id, id + 1}));
    std::string saved;
    // Read while the window is still open: the list is stored as servers are applied, not when the
    // window or the client goes.
    readConfigStringValue(setting::OSC_servers, saved);
    EXPECT_EQ(OSCClient::parseServers(saved).size(), 2u);
}

TEST_F(OSCWindowsTest, ClientListsServersInIdOrderAndFollowsTheClient)
{
    // Stored in the order 3, 1, 2 and before the window opens, so rows in the order 1, 2, 3 prove
    // that they were sorted by id.
    writeConfigStringValue(setting::OSC_servers,
                           OSCClient::formatServers({{3, "Three", "127.0.0.1", 9003},
                                                     {1, "One", "127.0.0.1", 9001},
                                                     {2, "Two", "127.0.0.1", 9002}}));
    auto* window = open<OSCClientGUI>();
    EXPECT_EQ(rows(window), (std::vector<std::string>{"One#1", "Two#2", "Three#3"}));
    selectRow(window, 2);
    EXPECT_EQ(utf8(window->nameBox()->GetValue()), "Three");
    EXPECT_EQ(utf8(window->portBox()->GetValue()), "9003");

    // A patch that brings a server (no origin window) adds a row at the end;
    // servers removed elsewhere leave, and the rows after them still map.
    int32_t id = 0;
    ASSERT_TRUE(OSCClient::instance()->addServer("From Patch", "127.0.0.1", 9004, id, nullptr));
    // The new id is 4, one above the highest in use.
    EXPECT_EQ(rows(window).back(), "From Patch#4");
    ASSERT_TRUE(OSCClient::instance()->removeServer(2, nullptr));
    EXPECT_EQ(rows(window), (std::vector<std::string>{"One#1", "Three#3", "From Patch#4"}));
    // "Three" was at row 2. With "Two" gone from row 1 it moves up to row 1, and the selection has
    // to follow the server, not the row number.
    EXPECT_EQ(window->selectedRow(), 1) << "the selected row moved up with its server";
    ASSERT_TRUE(OSCClient::instance()->editServer(4, "Patch Server", "127.0.0.1", 9004, nullptr));
    EXPECT_EQ(rows(window).back(), "Patch Server#4");

    // Deleting the selected saved row removes its server.
    command(window, OSCClientGUI::DeleteId);
    // Delete takes the id from the selected row's data. Row 1 is now "Three", so 3 goes and 1 and
    // 4 stay; an index left over from before the removal would have hit "From Patch", now at row
    // 2.
    EXPECT_EQ(serverIds(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(rows(window), (std::vector<std::string>{"One#1", "Patch Server#4"}));
    // A selected row of -1 means none, and the fields are then emptied and disabled, so no text of
    // the deleted server can be applied.
    EXPECT_EQ(window->selectedRow(), -1);
    EXPECT_FALSE(window->nameBox()->IsEnabled());
    EXPECT_TRUE(window->nameBox()->GetValue().empty());
}

// A destination's fields are saved with the routes to it: editing it in the
// window, or deleting it, marks the patch of each module routed there; an
// Apply that changes nothing, or a destination nothing is routed to, marks
// nothing.
TEST_F(OSCWindowsTest, ClientEditsOfARoutedServerMarkItsPatchModified)
{
    writeConfigStringValue(setting::OSC_servers, OSCClient::formatServers({{1, "Desk", "127.0.0.1", 9001},
                                                                           {2, "Spare", "127.0.0.1", 9002}}));
    auto* window = open<OSCClientGUI>();
    test::TestModule* a = module(root.get(), "A");
    // Server 1 now has a route from this module, and server 2 has none; the steps below rest on
    // that difference.
    ASSERT_TRUE(OSCClient::instance()->addRoute(a->getUID(), 1));
    struct Step {
        const char* what;
        long row;
        const char* port;  // typed before the command, or none
        int id;
        bool marks;
    };
    // The steps build on one another: the first finds the fields as saved, the second leaves port
    // 9005 behind, and Delete has to come last because it takes the routed server away.
    const Step steps[] = {
        {"Apply unchanged", 0, nullptr, OSCClientGUI::ApplyId, false},
        {"Apply a new port", 0, "9005", OSCClientGUI::ApplyId, true},
        {"Apply to a server nothing is routed to", 1, "9006", OSCClientGUI::ApplyId, false},
        {"Delete", 0, nullptr, OSCClientGUI::DeleteId, true},
    };
    for (const Step& step : steps) {
        // Selecting a row loads its saved fields into the boxes, so a new port has to be typed
        // after it.
        selectRow(window, step.row);
        if (step.port)
            window->portBox()->ChangeValue(step.port);
        // Cleared just before the command, so that events from building the patch or from earlier
        // steps are not counted. One Modified event is expected, not one or more.
        context.events.clear();
        command(window, step.id);
        const std::vector<unsigned> kinds = context.kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), unsigned(InstanceEvent::Modified)), step.marks ? 1 : 0)
            << step.what;
    }
    EXPECT_EQ(serverIds(), std::vector<int32_t>{2});
}

TEST_F(OSCWindowsTest, ClientSwitchesStartAndStopSendingAndAreStored)
{
    auto* window = open<OSCClientGUI>();
    OSCClient* client = OSCClient::instance();
    struct Case {
        int id;
        const char* key;
    };
    // The keys are spelled out as they stand in the settings, so a change to a key's text, which
    // would lose the values users have stored, fails here.
    for (const Case& c : {Case{OSCClientGUI::EnableClientId, "OSC.client"},
                          Case{OSCClientGUI::NormalizeId, "OSC.normalizeParameterValuesOut"},
                          Case{OSCClientGUI::UpdateOnLoadId, "OSC.updateOnLoad"}}) {
        auto* box = dynamic_cast<CheckBox*>(window->FindWindow(c.id));
        ASSERT_NE(box, nullptr) << c.key;
        EXPECT_FALSE(box->GetValue()) << c.key;
        // On and then off, so both directions are stored. The value read starts at -1, which tells
        // a key that was never written from a stored 0.
        for (bool on : {true, false}) {
            tick(box, on);
            int32_t stored = -1;
            readConfigIntValue(c.key, stored);
            EXPECT_EQ(stored, on ? 1 : 0) << c.key;
            // These two switches also act on the running client and are checked there; the one for
            // updating on load is checked by its stored value alone.
            if (c.id == OSCClientGUI::EnableClientId) {
                EXPECT_EQ(client->isRunning(), on);
            }
            if (c.id == OSCClientGUI::NormalizeId) {
                EXPECT_EQ(client->getNormalizeOut(), on);
            }
        }
    }
}

// OSC server window

TEST_F(OSCWindowsTest, ServerTreeShowsTheAddressSpaceOnlyWhileTheServerRuns)
{
    NodletGroup* voice = group(root.get(), "Voice");
    test::TestModule* osc = module(voice, "Osc");
    module(root.get(), "Mixer");
    // The modules registered themselves as they were made, but the group "Voice" did not. This is
    // done once the patch is complete, so its container can show.
    ParameterPool::instance()->registerGroup(root.get(), true);

    auto* window = open<OSCGUI>();
    const wxTreeItemId top = window->rootItem();
    EXPECT_EQ(utf8(window->tree()->GetItemText(top)), "Address Space");
    EXPECT_TRUE(children(window, top).empty());
    EXPECT_EQ(utf8(window->portBox()->GetValue()), "0");

    // The tree is filled and emptied twice, so that anything the first round leaves behind shows
    // up in the second as a doubled label or a wrong count.
    for (int round = 0; round < 2; ++round) {
        tick(window->enableBox(), true);
        ASSERT_TRUE(OSCServer::instance()->isStarted());
        // This local list hides the fixture's message recorder of the same name for the rest of
        // the loop body.
        const std::vector<std::string> shown = children(window, top);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "play"), shown.end());
        EXPECT_EQ(containers(window, top), (std::vector<std::string>{"Mixer", "Preferences", "Voice"})) << round;
        EXPECT_EQ(containers(window, window->containerItem("/Preferences")), (std::vector<std::string>{"DSP"}));
        EXPECT_FALSE(children(window, window->containerItem("/Preferences/DSP")).empty());
        // Containers of the patch are looked up by the module's UID, which does not change with
        // its name; the program's own, like "/Preferences/DSP", are looked up by their path.
        const std::vector<std::string> oscItems = children(window, window->containerItem(osc->getUID()));
        EXPECT_EQ(std::count(oscItems.begin(), oscItems.end(), "Level"), 1) << round;
        EXPECT_EQ(containers(window, window->containerItem(voice->getUID())), (std::vector<std::string>{"Osc"}));

        // A method of a module in a group, then the root itself.
        window->tree()->SelectItem(window->methodItem(osc->getUID(), "Level"));
        pump(10);
        // The address is put together from the names on the way down: group "Voice", module "Osc",
        // parameter "Level". The root group's own name is not part of it.
        EXPECT_EQ(utf8(window->addressLabel()->GetLabel()), "/Voice/Osc/Level");
        window->tree()->SelectItem(top);
        pump(10);
        EXPECT_EQ(utf8(window->addressLabel()->GetLabel()), "/");
        // Selecting the root has to clear the help of whatever method was selected before it.
        EXPECT_EQ(utf8(window->helpLabel()->GetLabel()), "");
        window->tree()->SelectItem(window->methodItem("/", "play"));
        pump(10);
        EXPECT_EQ(utf8(window->addressLabel()->GetLabel()), "/play");
        EXPECT_FALSE(window->helpLabel()->GetLabel().empty());

        tick(window->enableBox(), false);
        EXPECT_FALSE(OSCServer::instance()->isStarted());
        EXPECT_TRUE(children(window, top).empty());
        // The map from containers and methods to tree items has to empty with the tree; an entry
        // left over would refer to an item that is gone.
        EXPECT_EQ(window->mappedItemCount(), 0u);
        EXPECT_TRUE(window->addressLabel()->GetLabel().empty());
        int32_t stored = -1;
        readConfigIntValue(setting::OSC_server, stored);
        EXPECT_EQ(stored, 0);
    }
}

TEST_F(OSCWindowsTest, ServerTreeFollowsModulesAsTheyComeGoAndAreRenamed)
{
    // The server runs before the window opens, so the window has to take the ticked box and the
    // tree from the server's present state, without a start to react to.
    writeConfigIntValue(setting::OSC_server, 1);
    OSCServer::instance()->start();
    auto* window = open<OSCGUI>();
    EXPECT_TRUE(window->enableBox()->GetValue());
    const wxTreeItemId top = window->rootItem();
    // "Preferences" is the one container so far, so the children less one are the methods. As they
    // come first, that number is also the index of the first container: with 5 children, 4 methods
    // fill places 0 to 3 and the container is at 4.
    const size_t rootMethods = children(window, top).size() - 1;

    module(root.get(), "B");
    module(root.get(), "D");
    test::TestModule* c = module(root.get(), "C");
    // Added in the order B, D, C: each goes to its place by name, with "C" between the two that
    // were there before it.
    EXPECT_EQ(containers(window, top), (std::vector<std::string>{"B", "C", "D", "Preferences"}));
    // The methods still come first.
    EXPECT_EQ(children(window, top).at(rootMethods), "+B");

    // A rename relabels in place.
    c->rename("Zed");
    // "Zed" stays between "B" and "D" although it sorts after both: a rename changes the label and
    // leaves the item where it is.
    EXPECT_EQ(containers(window, top), (std::vector<std::string>{"B", "Zed", "D", "Preferences"}));

    // Deleting a group takes every container inside it, at every depth.
    const size_t mappedBefore = window->mappedItemCount();
    NodletGroup* outer = group(root.get(), "Outer");
    NodletGroup* inner = group(outer, "Inner");
    test::TestModule* deep = module(inner, "Deep");
    module(outer, "Near");
    ParameterPool::instance()->registerGroup(root.get(), true);
    ASSERT_TRUE(window->containerItem(deep->getUID()).IsOk());
    EXPECT_EQ(containers(window, window->containerItem(outer->getUID())), (std::vector<std::string>{"Inner", "Near"}));
    // The UIDs are copied because deleting the outer group frees the inner one and the module in
    // it, and the pointers are no use after that.
    const std::string deepUID = deep->getUID();
    const std::string innerUID = inner->getUID();
    // removeNodlet takes the group out of the patch and returns it, and the caller has to delete
    // it.
    delete root->removeNodlet(outer->getUID(), true, false);
    pump(10);
    for (const std::string& uid : {deepUID, innerUID})
        EXPECT_FALSE(window->containerItem(uid).IsOk()) << uid;
    EXPECT_EQ(containers(window, top), (std::vector<std::string>{"B", "Zed", "D", "Preferences"}));
    // Back to the count taken before "Outer" was made, so no item of the removed branch, container
    // or method, is still mapped.
    EXPECT_EQ(window->mappedItemCount(), mappedBefore);
}

// Counts the tree items the window looks at to place one container, first among 40 siblings and
// then among 400. The two counts have to be equal, so the place is found without going through the
// siblings.
TEST_F(OSCWindowsTest, ServerPlacesAContainerWithoutWalkingItsSiblings)
{
    writeConfigIntValue(setting::OSC_server, 1);
    OSCServer::instance()->start();
    auto* window = open<OSCGUI>();
    const wxTreeItemId top = window->rootItem();
    // Four digits with leading zeros make the order of the names as text the same as the order of
    // the numbers.
    const auto name = [](int number) { return wxString::Format("M%04d", number).ToStdString(); };
    std::vector<std::string> expected{"Preferences"};
    std::vector<size_t> lookedAt;
    int added = 0;
    test::TestModule* lowest = nullptr;
    // The count of added modules runs on through both rounds. The first makes M9000, M8998 and so
    // on down to M8922, the second goes on to M8202, which gives 400 in all.
    for (int siblings : {40, 400}) {
        // From the last name down, so that each goes before all the others.
        for (; added < siblings; ++added) {
            lowest = module(root.get(), name(9000 - 2 * added));
            // Each new name is smaller than those before it, so the front is its sorted place,
            // with "Preferences" staying last.
            expected.insert(expected.begin(), name(9000 - 2 * added));
        }
        const size_t before = window->itemsLookedAt();
        // The added names are even and this one is odd, so it cannot clash, and it falls in the
        // middle: with 40 siblings it is M8961, with 20 above and 20 below; with 400 it is M8601,
        // with 200 on either side.
        test::TestModule* middle = module(root.get(), name(9001 - siblings));
        // The counter keeps growing while the window lives, so the cost of this one module is the
        // difference.
        lookedAt.push_back(window->itemsLookedAt() - before);
        std::vector<std::string> withMiddle = expected;
        // upper_bound needs a sorted list, which holds here because the names were put in from the
        // highest down and "M" sorts before "Preferences".
        withMiddle.insert(std::upper_bound(withMiddle.begin(), withMiddle.end(), name(9001 - siblings)),
                          name(9001 - siblings));
        EXPECT_EQ(containers(window, top), withMiddle) << siblings;
        // Its removal leaves the others in place.
        const std::string uid = middle->getUID();
        delete root->removeNodlet(uid, true, false);
        pump(10);
        EXPECT_FALSE(window->containerItem(uid).IsOk());
        EXPECT_EQ(containers(window, top), expected) << siblings;
    }
    EXPECT_EQ(lookedAt[0], lookedAt[1]);

    // A rename leaves the names out of order; the next container still goes
    // before the first greater name that comes in the tree.
    lowest->rename("Z");
    // "Z" is what M8202 became, and it still stands first in the tree. It is the first name
    // greater than "M9999", so the new container goes in front of it, at place 0, and not behind
    // M9000, where sorted names would have put it.
    module(root.get(), "M9999");
    const std::vector<std::string> shown = containers(window, top);
    EXPECT_EQ(shown.front(), "M9999");
    EXPECT_EQ(shown.at(1), "Z");
}

TEST_F(OSCWindowsTest, ServerPortAppliesOnlyWholeNumbersAndRestartsARunningServer)
{
    auto* window = open<OSCGUI>();
    OSCServer* server = OSCServer::instance();
    const int port = test::freeLoopbackUdpPort();
    // Gives -1 when no port is stored, so a missing setting is not taken for port 0.
    auto storedPort = [] {
        int32_t value = -1;
        readConfigIntValue(setting::OSC_serverPort, value);
        return value;
    };
    // Stopped: only the setting changes; refused texts change nothing.
    for (const char* text : {"40a", "", " "}) {
        window->portBox()->ChangeValue(text);
        command(window, OSCGUI::ApplyPortId);
        // The port is still 0 from SetUp: a refused text is not stored, not even its leading
        // digits, as the 40 of "40a".
        EXPECT_EQ(storedPort(), 0) << text;
    }
    window->portBox()->ChangeValue(std::to_string(port));
    command(window, OSCGUI::ApplyPortId);
    EXPECT_EQ(storedPort(), port);
    // Applying a port stores it but does not start a server that is stopped; the box does that.
    EXPECT_FALSE(server->isStarted());

    tick(window->enableBox(), true);
    // Polled until the server reports the stored port as bound, so the check does not depend on
    // how soon the start is complete.
    ASSERT_TRUE(waitUntil([&] { return server->getBoundPort() == port; }));
    const int next = test::freeLoopbackUdpPort();
    window->portBox()->ChangeValue(std::to_string(next));
    // Return in the port box has to do what the Apply button does. The server is running now, so
    // it must also move from the first port to the next without the box being ticked again.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, OSCGUI::PortId);
    enter.SetEventObject(window->portBox());
    window->portBox()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(storedPort(), next);
    EXPECT_TRUE(waitUntil([&] { return server->getBoundPort() == next; }));
    EXPECT_EQ(utf8(window->portBox()->GetValue()), std::to_string(next));
}

TEST_F(OSCWindowsTest, ServerRefusesAPortItCannotBindAndKeepsTheWorkingOne)
{
    // Another program listens on this port.
    const int busyFd = socket(AF_INET, SOCK_DGRAM, 0);
    // The address is zeroed, so its port is 0 and the system picks a free one on bind; getsockname
    // then tells which. UDP has no listen step: a bound socket is enough to keep the port busy.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(busyFd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    getsockname(busyFd, reinterpret_cast<sockaddr*>(&local), &length);
    const int busy = ntohs(local.sin_port);

    auto* window = open<OSCGUI>();
    OSCServer* server = OSCServer::instance();
    auto stored = [](const std::string& key) {
        int32_t value = -1;
        readConfigIntValue(key, value);
        return value;
    };
    // Reads the label anew on each call, so the same helper serves before and after an apply.
    auto status = [&] { return utf8(window->statusLabel()->GetLabel()); };
    auto apply = [&](const std::string& text) {
        window->portBox()->ChangeValue(wxString::FromUTF8(text));
        command(window, OSCGUI::ApplyPortId);
    };
    const std::string inUse = "Port " + std::to_string(busy) + " is in use by another program.";

    // The server is stopped, so the busy port is accepted and stored; the failure comes when
    // ticking the box tries to bind it.
    apply(std::to_string(busy));
    tick(window->enableBox(), true);
    // A failed start has to undo the click: box cleared, setting stored as 0 and tree left empty,
    // so the next run does not begin with a server that is said to be on.
    EXPECT_FALSE(window->enableBox()->GetValue());
    EXPECT_FALSE(server->isStarted());
    EXPECT_EQ(stored(setting::OSC_server), 0);
    EXPECT_FALSE(window->tree()->ItemHasChildren(window->rootItem()));
    EXPECT_EQ(status(), inUse);

    const int working = test::freeLoopbackUdpPort();
    // The same window recovers from the failed start: a free port and a new tick are enough, and
    // the message about the busy port gives way to the listening one.
    apply(std::to_string(working));
    tick(window->enableBox(), true);
    ASSERT_TRUE(window->enableBox()->GetValue());
    ASSERT_EQ(server->getBoundPort(), working);
    const std::string listening = "Listening on port " + std::to_string(working) + ".";
    EXPECT_EQ(status(), listening);

    struct Case {
        std::string text;
        std::string message;
    };
    // Two kinds of refusal: a port that is a number in range but taken, and numbers outside 0 to
    // 65535. Unlike the client window, which refuses 0 as a destination, the range given here
    // includes it.
    const Case refused[] = {
        {std::to_string(busy), inUse},
        {"70000", "Port 70000 is out of range (0 to 65535)."},
        {"-1", "Port -1 is out of range (0 to 65535)."},
    };
    for (const Case& c : refused) {
        apply(c.text);
        // The reason comes first and the port still in use on a second line, so the user sees that
        // the refusal did not stop the server.
        EXPECT_EQ(status(), c.message + "\n" + listening) << c.text;
        EXPECT_TRUE(window->enableBox()->GetValue()) << c.text;
        EXPECT_EQ(server->getBoundPort(), working) << c.text;
        // The setting has to keep the working port as well; otherwise the next start would try the
        // refused one.
        EXPECT_EQ(stored(setting::OSC_serverPort), working) << c.text;
    }
    // Held open until here because the first refused case needs the port to be taken.
    close(busyFd);
}

TEST_F(OSCWindowsTest, ServerCopiesTheShownAddressAndStoresNormalizing)
{
    auto* window = open<OSCGUI>();
    // The tree has methods only while the server runs, so without this there would be no "/play"
    // to select.
    tick(window->enableBox(), true);
    window->tree()->SelectItem(window->methodItem("/", "play"));
    pump(10);
    command(window, OSCGUI::CopyId);
    // Stays empty when the clipboard cannot be opened or holds no text, so the comparison below
    // fails and does not pass unnoticed.
    std::string copied;
    if (wxTheClipboard->Open()) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            copied = utf8(text.GetText());
        wxTheClipboard->Close();
    }
    EXPECT_EQ(copied, "/play");

    // The stored value read below starts at 0, while 1 is expected, so a switch that stored
    // nothing cannot pass.
    tick(dynamic_cast<CheckBox*>(window->FindWindow(OSCGUI::NormalizeId)), true);
    EXPECT_TRUE(OSCServer::instance()->getNormalizeParameterValues());
    int32_t stored = 0;
    readConfigIntValue(setting::OSC_normalizeParameterValuesIn, stored);
    EXPECT_EQ(stored, 1);
    // SetUp does not reset this setting, so the test puts it back itself for those that follow.
    writeConfigIntValue(setting::OSC_normalizeParameterValuesIn, 0);
}

// OSC monitor window

TEST_F(OSCWindowsTest, MonitorShowsBatchesAndEmptiesABoxPast500Lines)
{
    auto* window = open<OSCMonitorGUI>();
    OSCMonitor* monitor = OSCMonitor::instance();
    EXPECT_FALSE(window->enableBox()->GetValue());
    // Each shown line ends with a newline, so the control counts one more, empty, line after the
    // last: an empty box has 1 and gives 0, two lines have 3 and give 2.
    auto lines = [&](int group) { return window->box(group)->GetNumberOfLines() - 1; };
    auto offer = [&](int count, const std::string& tag) {
        for (int i = 0; i < count; ++i)
            monitor->addOutgoingLine(tag + std::to_string(i));
    };

    // Off: nothing is collected.
    offer(3, "off ");
    // Lines offered to the monitor wait in it; this call, made by hand with no timer involved, is
    // what moves them to the boxes.
    monitor->OnIdle(0);
    EXPECT_EQ(lines(OSCMonitorView::Outgoing), 0);

    tick(window->enableBox(), true);
    EXPECT_TRUE(monitor->isEnabled());
    struct Step {
        int count;
        int shown; // lines in the box after the tick
    };
    // 600 at once stay one batch; the next batch empties the box first. A
    // box at exactly 500 keeps its lines; at 501 it is emptied.
    for (const Step& step : {Step{600, 600}, Step{1, 1}, Step{499, 500}, Step{2, 502}, Step{3, 3}}) {
        // The box is emptied before a batch if it already holds more than 500 lines. 600 go into
        // an empty box; 600 is over, so the next 1 stands alone; 1 and 499 make 500, which is not
        // over, so 2 more give 502; that is over again, and 3 stand alone.
        offer(step.count, "line ");
        monitor->OnIdle(0);
        EXPECT_EQ(lines(OSCMonitorView::Outgoing), step.shown) << step.count;
    }
    // The outgoing lines went to their own box and left this one alone.
    EXPECT_EQ(lines(OSCMonitorView::Incoming), 0);

    // Unticked: new lines stay out, pending ones show when ticked again.
    monitor->addIncomingLine("/before 1");
    tick(window->enableBox(), false);
    monitor->addIncomingLine("/after 2");
    // A tick with the monitor off moves nothing. "/before 1" stays pending, while "/after 2" was
    // dropped when it was offered, so it does not turn up later either.
    monitor->OnIdle(0);
    EXPECT_EQ(utf8(window->box(OSCMonitorView::Incoming)->GetValue()), "");
    tick(window->enableBox(), true);
    monitor->OnIdle(0);
    EXPECT_EQ(utf8(window->box(OSCMonitorView::Incoming)->GetValue()), "/before 1\n");

    // Lines that are not UTF-8 still show.
    monitor->addNonProcessedLine("/caf\xe9");
    monitor->OnIdle(0);
    // The byte E9 on its own is not valid UTF-8. It is read as Latin-1, where it is an e with an
    // acute accent, and comes back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(utf8(window->box(OSCMonitorView::NonProcessed)->GetValue()), "/caf\xc3\xa9\n");

    // Hidden and shown again, the boxes keep their text. A flood meanwhile
    // shows at most one capped batch.
    const wxString before = window->box(OSCMonitorView::Outgoing)->GetValue();
    // Closing hides the window and does not destroy it, so the pointer and its boxes can still be
    // used below.
    window->Close();
    pump(10);
    EXPECT_FALSE(window->IsShown());
    // This is 1, the line "/before 1". That is not over 500, so the flood is added to it; the 100
    // lines beyond the cap do not show, and the hidden window still takes its batch.
    const int shownBefore = lines(OSCMonitorView::Incoming);
    for (size_t i = 0; i < OSCMonitor::kMaxPendingLines + 100; ++i)
        monitor->addIncomingLine("/flood");
    monitor->OnIdle(0);
    EXPECT_EQ(lines(OSCMonitorView::Incoming), shownBefore + int(OSCMonitor::kMaxPendingLines));
    window->Show();
    EXPECT_EQ(window->box(OSCMonitorView::Outgoing)->GetValue(), before);
    EXPECT_TRUE(monitor->isEnabled());
    tick(window->enableBox(), false);
}

TEST_F(OSCWindowsTest, MonitorBoxesOfAllWindowsFollowOneAnother)
{
    auto* first = open<OSCMonitorGUI>();
    auto* second = open<OSCMonitorGUI>();
    // The windows have no link of their own: the tick turns on the one shared monitor, and the
    // first window's box follows from there.
    tick(second->enableBox(), true);
    EXPECT_TRUE(first->enableBox()->GetValue());
    OSCMonitor::instance()->addIncomingLine("/x 1");
    // A single tick has to serve both windows; if the first took the pending lines for itself, the
    // second would stay empty.
    OSCMonitor::instance()->OnIdle(0);
    EXPECT_EQ(utf8(first->box(OSCMonitorView::Incoming)->GetValue()), "/x 1\n");
    EXPECT_EQ(utf8(second->box(OSCMonitorView::Incoming)->GetValue()), "/x 1\n");
    tick(first->enableBox(), false);
    EXPECT_FALSE(second->enableBox()->GetValue());
    EXPECT_FALSE(OSCMonitor::instance()->isEnabled());
}

// All three

TEST_F(OSCWindowsTest, ToolWindowsFloatOnlyWhenAskedHideOnCloseAndKeepTheirPlace)
{
    for (int floating : {0, 1}) {
        // Written before the windows are opened, because the flag is checked on windows made after
        // the change.
        writeConfigIntValue("Application.floatOnparent", floating);
        const std::vector<std::pair<wxFrame*, std::string>> made{{open<OSCGUI>(), "OSCGUI"},
                                                                 {open<OSCClientGUI>(), "OSCClientGUI"},
                                                                 {open<OSCMonitorGUI>(), "OSCMonitorGUI"}};
        for (const auto& [window, name] : made) {
            EXPECT_EQ(window->HasFlag(wxFRAME_FLOAT_ON_PARENT), floating == 1) << name;
            EXPECT_TRUE(window->HasFlag(wxFRAME_NO_TASKBAR)) << name;
            EXPECT_EQ(utf8(window->GetName()), name);
            // Closing hides, leaving full screen first.
            window->ShowFullScreen(true);
            // Gives the window time to enter full screen, so that closing it really starts from
            // there.
            pump(20);
            window->Close();
            pump(20);
            EXPECT_FALSE(window->IsShown()) << name;
            EXPECT_FALSE(window->IsFullScreen()) << name;
            // The place is 40 in the first round and 41 in the second, so the second cannot pass
            // on a value left over from the first.
            window->Move(40 + floating, 60);
            // Taken off the list before it is destroyed, or TearDown would call Destroy on it
            // again.
            windows.erase(std::find(windows.begin(), windows.end(), window));
            window->Destroy();
        }
        // The frames are deleted here, and their place has to be stored by the time they are gone.
        // The loop below uses the names alone, as the window pointers no longer point to anything.
        pump(20);
        for (const auto& [window, name] : made) {
            int32_t x = 0;
            readConfigIntValue(name + ".x", x);
            EXPECT_EQ(x, 40 + floating) << name;
        }
    }
    // The client window keeps the size of its layout; the others resize.
    EXPECT_FALSE(open<OSCClientGUI>()->HasFlag(wxRESIZE_BORDER));
    // Opened after the round with floating on, so the resize border is shown not to depend on the
    // default of that setting.
    EXPECT_TRUE(open<OSCMonitorGUI>()->HasFlag(wxRESIZE_BORDER));
}

// At any display scale (the test runs again at 2) each window, its least
// size and its last control lie on the display's work area: what does not
// fit scrolls.
TEST_F(OSCWindowsTest, ToolWindowsFitTheWorkArea)
{
    // The client area is the display without panels and docks, so it can be smaller than the
    // screen itself.
    const wxRect area = wxDisplay(0u).GetClientArea();
    const std::vector<std::pair<wxFrame*, std::string>> made{{open<OSCGUI>(), "OSCGUI"},
                                                             {open<OSCClientGUI>(), "OSCClientGUI"},
                                                             {open<OSCMonitorGUI>(), "OSCMonitorGUI"}};
    pump(30);
    for (const auto& [window, name] : made) {
        // The least size matters as much as the present one: if it were larger than the area, the
        // user could not shrink the window to fit.
        EXPECT_LE(window->GetMinSize().x, area.width) << name;
        EXPECT_LE(window->GetMinSize().y, area.height) << name;
        EXPECT_LE(window->GetSize().x, area.width) << name;
        EXPECT_LE(window->GetSize().y, area.height) << name;
        // The scale is part of the name, so the picture from the run at 2 does not replace the one
        // from the run at 1. The cast drops a fraction: 1.5 is named 1.
        EXPECT_FALSE(screenshot(window, name + "-fits-scale-" + std::to_string(int(window->GetContentScaleFactor())))
                         .empty());
    }
}

} // namespace
} // namespace tarvik
