/*
 * Checks the module menu's routing actions: processing modes, worker assignment, MIDI learn and
 * feedback, sync sources and OSC routes, and locating a module in the link window. A test selects
 * modules, which also prepares the menu and its id maps, and then sends a menu command to the
 * canvas by id as a click would. What the user would be told lands in a recording messenger, and
 * the two learn dialogs are answered by an overriding canvas, so nothing waits for a person. The
 * OSC client, parameter pool and worker pool are shared by the whole process, which is why tests
 * undo what they put there.
 */
#include "document/NodletDocument.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/dialogs/LearnDialog.h"
#include "editor/gui/MIDIPortSupport.h"
#include "editor/parameters/ParameterPoolWindow.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ProcessingThread.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/module/PinInfo.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/Factory.h"
#include "model/sync/SyncSource.h"
#include "osc/client/OSCClient.h"
#include "osc/packet/OSCPacket.h"
#include "osc/OSCTestSupport.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "util/SettingNames.h"
#include "widgets/harness/GuiTest.h"
#include "editor/support/EditedInstance.h"

#include <wx/menu.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// Stands in for the message boxes: the text is kept and the call returns at once, so a refusal can
// be compared word for word.
class RoutingMessages : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        shown.push_back(text);
        return true;
    }
    // Alerts are dropped, so a test that counts messages sees those from showMessage alone.
    void showAlert(const std::string&, const std::string&, Kind) override {}
    std::vector<std::string> shown;
};

// The canvas with its two learn dialogs answered by the test: the source
// choice returns `answer`; the learn dialog runs through `learn`.
class RoutingPatchbay : public Patchbay {
public:
    using Patchbay::Patchbay;
    // An index into the names offered; -1 stands for cancelling.
    int answer = 0;
    // One list of offered names for each time the choice came up, so an empty vector means the
    // user was not asked.
    std::vector<std::vector<wxString>> asked;
    std::vector<std::pair<Parameter*, MIDIParamsSource*>> learnt;
    std::function<void(Parameter*, MIDIParamsSource*)> learn;

protected:
    // Records the question and answers without opening a window, which would otherwise block the
    // test.
    int chooseLearnSource(const std::vector<wxString>& names) override
    {
        asked.push_back(names);
        return answer;
    }
    // The call is recorded even when no callback is set, so a test can check the target and source
    // alone.
    void runLearnDialog(Parameter* target, MIDIParamsSource* source) override
    {
        learnt.emplace_back(target, source);
        if (learn)
            learn(target, source);
    }
};

// Owns a patch with one canvas on its root group, plus the helpers that make modules, select them
// and send commands. The patch must go before the worker pool, and the canvas must be detached
// from the patch before it is destroyed.
class PatchbayRoutingTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Installed before the patch is made, so that a message shown while it is built is
        // recorded too.
        UserMessenger::install(&messages);
        HostGUITimer::instance()->setup();
        Clipboard::install(nullptr);
        LogCapture quiet;
        // Fills in the document pointer as well, which is why the root group is read after it.
        instance = makeEditedInstance(document, folder);
        root = document->getRoot();
        canvas = new RoutingPatchbay(instance.get(), root, frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        // The canvas is built from the instance, so the link back can be set only now.
        instance->setCanvas(canvas);
    }
    void TearDown() override
    {
        // The instance outlives the canvas by a few lines and must not keep a pointer to it.
        instance->setCanvas(nullptr);
        canvas->Destroy();
        // Destroy may put off the deletion of a window to idle time; running the loop lets it
        // happen while the instance still exists.
        pump(20);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
        // The messenger is a member of the fixture and is about to go, so the global pointer to it
        // must be cleared.
        UserMessenger::install(nullptr);
        // Workers listen to the groups of the modules they ran: the pool
        // goes after the patch, as it does when the program ends.
        if (workers) {
            // The threads end in their own time, so the count is waited for; one left running
            // would reach into the next test.
            DSPWorkerThreadPool::destroy();
            EXPECT_TRUE(waitUntil([] { return ProcessingThread::liveCount() == 0; }));
        }
    }
    // A test module in the shown group: syncable, with a mode, one output
    // of the signal type and a visible parameter "Level".
    TestModule* module(const std::string& name, int32_t output = SignalSample, int32_t flags = 124 | 2,
                       uint32_t outputs = 1, NodletGroup* group = nullptr)
    {
        // Outputs must be 0 or 1. The other count is 1 minus outputs, so the module has one pin in
        // all: with 1 there are no inputs and one output, with 0 one input and no output. The
        // subtraction is unsigned and would wrap for 2.
        group = group ? group : root;
        auto* m = new TestModule("com.tarvik.test.Routing", name);
        m->pins(output, 1 - outputs, outputs).flags(flags);
        // Level is added before init and is the first parameter, which is why tests reach it with
        // getParameter(0).
        m->addReal("Level", 0.5, 0.0, 1.0);
        m->init(instance.get(), group->getDSPInfo());
        m->setInstanceName(name);
        group->addNodlet(m);
        // The module has a parent group by now, so place does not add it again but just refreshes
        // the scene.
        place(m);
        return m;
    }
    // Adds the group to the model without touching the scene; a body for it appears at the next
    // place or select.
    NodletGroup* group(const std::string& name, NodletGroup* parent)
    {
        auto* g = new NodletGroup(parent);
        g->init(instance.get(), parent->getDSPInfo());
        g->setInstanceName(name);
        parent->addNodlet(g);
        return g;
    }
    // The device modules of a MIDI input "Keys" and an output "Lights" in
    // the shown group.
    std::pair<MIDIDevice*, MIDIDevice*> inputAndOutput(MIDIPorts& ports)
    {
        // The ports must be empty on entry: Keys is taken by index 0 and Lights by index 1 below.
        ports.addPort("Keys");
        ports.addPort("Lights", false);
        MIDIDevice* keys = ports.module(0, instance.get(), root->getDSPInfo());
        root->addNodlet(keys);
        MIDIDevice* out = ports.module(1, instance.get(), root->getDSPInfo());
        root->addNodlet(out);
        return {keys, out};
    }
    // Looks in the map as the last prepared menu left it, so call it after select. Gives 0 when
    // the source has no id, which the tests use to mean not offered.
    int idOfSource(const std::string& uid) const
    {
        for (const auto& [id, source] : canvas->syncSourceIdMap())
            if (source == uid)
                return id;
        return 0;
    }
    // Adds the module to the root if it has no group yet and repopulates the scene. Returns null
    // for a module in a group that is not shown, since the scene has no body for it.
    Body* place(Nodlet* m)
    {
        if (!m->getParentGroup())
            root->addNodlet(m);
        canvas->populateScene();
        std::vector<Body*> found;
        canvas->getScene()->findBodies(canvas->getScene()->getChildren().begin(),
                                       canvas->getScene()->getChildren().end(), m, found);
        return found.empty() ? nullptr : found[0];
    }
    // Selects exactly these modules and prepares the menu as a right
    // release would.
    wxMenu* select(std::initializer_list<Nodlet*> modules)
    {
        // place populates the scene again for every module, so the selection made for the earlier
        // ones has to outlast that.
        canvas->getScene()->deselectAll();
        for (Nodlet* m : modules)
            if (Body* body = place(m))
                body->setSelected(true);
        // Besides choosing the menu this refreshes its checks, submenus and id maps, so a test
        // calls select again before reading them after a change.
        return canvas->prepareContextMenu();
    }
    // The command goes straight to the canvas and is handled before this returns. It is sent even
    // if the item is disabled or absent, so the handlers' own checks are tested too.
    void choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        canvas->ProcessWindowEvent(event);
    }
    // Adds " [x]" to a checked item, so one comparison covers the names, their order and the
    // checks.
    static std::vector<std::string> labels(wxMenu* menu)
    {
        std::vector<std::string> out;
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(item->IsSeparator() ? "-"
                                              : std::string(item->GetItemLabel().utf8_str()) +
                                                    (item->IsCheckable() && item->IsChecked() ? " [x]" : ""));
        return out;
    }
    // Looks through the top level of the module menu alone. Null means that the item is not there
    // or has no submenu.
    wxMenu* submenu(int id) const
    {
        for (wxMenuItem* item : canvas->getModuleMenu()->GetMenuItems())
            if (item->GetId() == id)
                return item->GetSubMenu();
        return nullptr;
    }

    RoutingMessages messages;
    ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletGroup* root = nullptr;
    RoutingPatchbay* canvas = nullptr;
    // Set by a test that creates workers, so that TearDown ends the pool only when there is one.
    bool workers = false;
};

// Plain is made without the mode flags, to show that it is passed over while the others change.
TEST_F(PatchbayRoutingTest, ModesAndFadesReachEverySelectedModuleThatOffersThem)
{
    TestModule* a = module("A");
    TestModule* b = module("B");
    TestModule* plain = module("Plain", SignalSample, 2);
    // B starts with fades off and A with them on, so flipping each can be told apart from setting
    // both alike.
    Parameter* fadesB = b->getParameter(Nodlet::ParamUseFades);
    b->setParameterBool(fadesB, false);

    select({a, b, plain});
    // 31902 is the Mute item.
    choose(31902);
    EXPECT_EQ(a->getProcessingMode(), Nodlet::ModeMute);
    EXPECT_EQ(b->getProcessingMode(), Nodlet::ModeMute);
    EXPECT_EQ(plain->getProcessingMode(), Nodlet::ModeProcess);

    // Each module's own fade setting flips.
    choose(31900);
    bool on = false;
    a->getParameter(Nodlet::ParamUseFades)->getValue(on);
    EXPECT_FALSE(on);
    fadesB->getValue(on);
    EXPECT_TRUE(on);

    // Mode 2 is bypass, the same mode that the item 31903 shows as checked below.
    canvas->setSelectionMode(2);
    EXPECT_EQ(a->getProcessingMode(), Nodlet::ModeBypass);
    // The popup checks the last selected module's mode.
    wxMenu* menu = select({b});
    EXPECT_TRUE(menu->FindItem(31903)->IsChecked());
    EXPECT_TRUE(menu->FindItem(31900)->IsChecked());
}

// The item ids are 60050 plus the worker's index, so with two workers 60051 means index 1.
// Choosing the worker that already has the module takes it off, and the index goes back to -1.
TEST_F(PatchbayRoutingTest, MPAssignMovesAndTakesOffOrRefusesWithTheReason)
{
    DSPWorkerThreadPool::instance()->createWorkers(2);
    // Set right after the pool is made, so that TearDown removes it even if an assertion ends the
    // test early.
    workers = true;
    TestModule* a = module("A");
    wxMenu* menu = select({a});
    ASSERT_NE(menu->FindItem(60051), nullptr);
    choose(60051);
    EXPECT_TRUE(a->isWorkerOwned());
    EXPECT_EQ(a->getWorkerIndex(), 1);
    // Prepares the same menu object again, so the pointer from the first select shows the new
    // check.
    select({a});
    EXPECT_TRUE(menu->FindItem(60051)->IsChecked());
    choose(60050);  // another worker: moved
    EXPECT_EQ(a->getWorkerIndex(), 0);
    choose(60050);  // its own worker: taken off
    EXPECT_FALSE(a->isWorkerOwned());
    EXPECT_EQ(a->getWorkerIndex(), -1);

    MIDIPorts ports;
    // The module is made by a function, so it joins the patch when its turn comes and not when the
    // table is built.
    struct Refusal {
        std::function<Nodlet*()> make;
        std::string text;
    };
    const Refusal refusals[] = {
        {[&] { return module("Sink", SignalSample, 124, 0); }, "Cannot MP Assign a nodlet with no outputs"},
        {[&] { return module("Env", SignalMagnitude); }, "Cannot MP Assign a nodlet with no audio/MIDI/discrete outputs"},
        // Its first output is MIDI: refused by its type, not its pins.
        {[&] {
             ports.addPort("Keys");
             Nodlet* keys = ports.module(0, instance.get(), root->getDSPInfo());
             root->addNodlet(keys);
             return keys;
         },
         "Cannot MP Assign a MIDI device"},
    };
    for (const Refusal& r : refusals) {
        Nodlet* m = r.make();
        select({m});
        // Cleared after the selection, so that the single message expected comes from the command.
        messages.shown.clear();
        choose(60050);
        ASSERT_EQ(messages.shown.size(), 1u) << r.text;
        EXPECT_EQ(messages.shown[0], "MP Assign\n" + r.text);
        EXPECT_FALSE(m->isWorkerOwned());
    }
}

// Covers no input, one input and two inputs in the patch, in that order, each step adding to the
// last.
TEST_F(PatchbayRoutingTest, ControlFromMIDILearnsFromTheOnlyInputOrAsksWhichOne)
{
    TestModule* filter = module("Filter");
    select({filter});
    ASSERT_NE(submenu(60035), nullptr);
    std::vector<Parameter*> visible;
    filter->getVisibleParameters(visible);
    // Parameter items are numbered from 30000 by their place among the visible parameters, so a
    // parameter at place 3 would have 30003.
    const int levelId = 30000 + int(std::find_if(visible.begin(), visible.end(), [](Parameter* p) {
                                        return p->getName() == "Level";
                                    }) - visible.begin());
    // If Level were not visible the search would stop at the end and give an id one past the last
    // parameter.
    ASSERT_LT(levelId - 30000, int(visible.size()));

    // No MIDI input in the patch: the user is told, nothing runs.
    choose(levelId);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "You need at least a MIDI input in the patchbay\n to control a parameter from a "
                                 "MIDI controller");
    EXPECT_TRUE(canvas->learnt.empty());

    // One input: straight to the learn dialog, which links the controller
    // sent from the port.
    MIDIPorts ports;
    // There are two ports but just one gets a module in the patch at first. The choice counts
    // input modules, so the user is not asked yet.
    ports.addPort("Keys");
    ports.addPort("Pads");
    MIDIDevice* keys = ports.module(0, instance.get(), root->getDSPInfo());
    ASSERT_NE(keys, nullptr);
    root->addNodlet(keys);
    messages.shown.clear();
    // Runs a real learn dialog without blocking. The controller is sent once the device is
    // learning, as an earlier one would not be taken for the learning, and the dialog is destroyed
    // after it has reported the result.
    canvas->learn = [&](Parameter* target, MIDIParamsSource* source) {
        auto* dialog = new LearnDialog(canvas, target, source);
        dialog->Show();
        ASSERT_TRUE(waitUntil([&] { return keys->isLearning(); }));
        ports.controlChange(0, keys, 0, 74, 90);
        EXPECT_TRUE(waitUntil([&] { return dialog->hasLearned(); }));
        dialog->Destroy();
    };
    select({filter});
    choose(levelId);
    ASSERT_EQ(canvas->learnt.size(), 1u);
    EXPECT_TRUE(canvas->asked.empty());
    // The item was found by its place among the visible parameters, but what reaches the dialog is
    // the parameter itself.
    EXPECT_EQ(canvas->learnt[0].first, filter->getParameter(0));
    EXPECT_EQ(canvas->learnt[0].second, keys);
    std::vector<ParameterLink> links = ParameterPool::instance()->getLinks();
    ASSERT_EQ(links.size(), 1u);
    // Controller 74 was sent, so the device's parameter 74 is the producer and Level the listener.
    EXPECT_EQ(links[0].producer, keys->getParameter(74));
    EXPECT_EQ(links[0].listener, filter->getParameter(0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "MIDI Learn\nParameter Level controlled by " + keys->getParameter(74)->getName());

    // Two inputs: the user picks one first; cancelling ends it.
    canvas->learn = nullptr;
    MIDIDevice* pads = ports.module(1, instance.get(), root->getDSPInfo());
    root->addNodlet(pads);
    // Index 1 is the second name offered, Pads. With the callback cleared, the learn call is just
    // recorded and makes no link.
    canvas->answer = 1;
    // There is no new select after Pads was added, yet both names are offered: the inputs are
    // looked up when the item is chosen.
    choose(levelId);
    ASSERT_EQ(canvas->asked.size(), 1u);
    EXPECT_EQ(canvas->asked[0], (std::vector<wxString>{wxString::FromUTF8(keys->getName()),
                                                       wxString::FromUTF8(pads->getName())}));
    ASSERT_EQ(canvas->learnt.size(), 2u);
    EXPECT_EQ(canvas->learnt[1].second, pads);
    // After a cancelled choice the learn dialog must not run, so the count stays at 2.
    canvas->answer = -1;
    choose(levelId);
    EXPECT_EQ(canvas->learnt.size(), 2u);
    // The link made in the second step lives in the shared pool and would otherwise be there for
    // the next test.
    ParameterPool::instance()->unlinkParameter(filter->getParameter(0));
}

// The submenu belongs to an output device and lists the inputs it can be attached to; choosing one
// attaches it, choosing it again detaches it.
TEST_F(PatchbayRoutingTest, FeedbackSubmenuListsInputsAndTogglesTheirAttachment)
{
    MIDIPorts ports;
    auto [keys, out] = inputAndOutput(ports);
    ASSERT_NE(out, nullptr);

    select({keys});  // an input: no feedback submenu
    EXPECT_EQ(submenu(60033), nullptr);
    select({out});
    wxMenu* inputs = submenu(60033);
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(labels(inputs), std::vector<std::string>{keys->getName()});
    // The first input gets 31501, and the map ties that id to the device's UID.
    EXPECT_EQ(canvas->feedbackInputIdMap().at(31501), keys->getUID());
    choose(31501);
    EXPECT_EQ(keys->attachedOutputs(), std::vector<MIDIDevice*>{out});
    // The check is set while the menu is prepared, so the output is selected again before the
    // labels are read.
    select({out});
    EXPECT_EQ(labels(submenu(60033)), std::vector<std::string>{keys->getName() + " [x]"});
    choose(31501);
    // The pairing is kept on both devices, so both ends must be empty after the second choice.
    EXPECT_TRUE(keys->attachedOutputs().empty());
    EXPECT_TRUE(out->attachedTo().empty());
}

// Syncs to a transport in the top-level group first, then builds the chain Inner follows Outer and
// tries to close it into a loop.
TEST_F(PatchbayRoutingTest, SyncOffersSourcesRefusesCyclesAndUnsyncs)
{
    // Outer holds Inner, each with a syncable module, so both are sources;
    // a transport in the top-level group is one too.
    NodletGroup* outer = group("Outer", root);
    // X and Y are what make these two groups sources; the groups are nested so that each can be
    // asked to follow the other.
    NodletGroup* inner = group("Inner", outer);
    TestModule* x = module("X", SignalSample, 124 | 2, 1, outer);
    module("Y", SignalSample, 124 | 2, 1, inner);
    Nodlet* transport = Factory::instance()->newInstance(instance.get(), "com.tarvik.SyncTransport", "");
    ASSERT_NE(transport, nullptr);
    transport->init(instance.get(), root->getDSPInfo());
    root->addNodlet(transport);
    TestModule* a = module("A");
    TestModule* b = module("B");

    // In the top-level group: the transport is offered, the groups only get
    // ids; UnSync is off while nothing is synced.
    select({a, b});
    wxMenu* sync = submenu(60007);
    ASSERT_NE(sync, nullptr);
    const int transportId = idOfSource(transport->getUID());
    ASSERT_NE(transportId, 0);
    EXPECT_EQ(sync->FindItem(transportId)->GetItemLabel(), wxString::FromUTF8(transport->getName()));
    ASSERT_NE(idOfSource(outer->getUID()), 0);
    // Outer has an id in the map but no entry in this menu. The id still works as a command, which
    // the refusal at the end uses.
    EXPECT_EQ(sync->FindItem(idOfSource(outer->getUID())), nullptr);
    EXPECT_FALSE(sync->FindItem(60008)->IsEnabled());

    choose(transportId);
    // A module does not have to be a sync source, so the type is checked at run time; the
    // comparison needs the SyncSource part of the transport.
    EXPECT_EQ(a->getSyncSource(), dynamic_cast<SyncSource*>(transport));
    EXPECT_EQ(b->getSyncSource(), dynamic_cast<SyncSource*>(transport));
    select({b});
    EXPECT_TRUE(submenu(60007)->FindItem(transportId)->IsChecked());
    EXPECT_TRUE(submenu(60007)->FindItem(60008)->IsEnabled());
    // B alone was selected to read the check marks; both must be selected again for UnSync to
    // reach both.
    select({a, b});
    choose(60008);
    EXPECT_EQ(a->getSyncSource(), nullptr);
    EXPECT_EQ(b->getSyncSource(), nullptr);
    // Unsyncing must also take the modules off the source's own list, not just clear their
    // pointers.
    EXPECT_TRUE(dynamic_cast<SyncSource*>(transport)->getListeners().empty());

    // Inside Outer its own group is "Same as group"; Inner follows it.
    canvas->setGroup(outer);
    canvas->populateScene();
    select({inner});
    // Looked up afresh, because the map is filled anew for the group shown and the modules
    // selected.
    const int outerId = idOfSource(outer->getUID());
    ASSERT_NE(outerId, 0);
    EXPECT_EQ(submenu(60007)->FindItem(outerId)->GetItemLabel(), "Same as group");
    EXPECT_EQ(idOfSource(inner->getUID()), 0);  // never its own source
    choose(outerId);
    EXPECT_EQ(inner->getSyncSource(), static_cast<SyncSource*>(outer));
    // Inner now follows Outer. Outer following Inner would close the loop, whereas the direction
    // already in place does not.
    EXPECT_TRUE(Patchbay::syncWouldCycle(outer, inner->getUID()));
    EXPECT_FALSE(Patchbay::syncWouldCycle(inner, outer->getUID()));
    EXPECT_FALSE(Patchbay::syncWouldCycle(x, outer->getUID()));  // not a source itself

    // Outer to Inner, which follows Outer, is refused.
    canvas->setGroup(root);
    canvas->populateScene();
    select({outer});
    // Kept for comparison, since a refusal must leave the present source untouched.
    SyncSource* before = outer->getSyncSource();
    messages.shown.clear();
    choose(idOfSource(inner->getUID()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Circular link detected.\nNot Syncing nodlets");
    EXPECT_EQ(outer->getSyncSource(), before);
}

// Choosing a server flips routes instead of setting them, and a group passes the flip on to the
// modules inside it.
TEST_F(PatchbayRoutingTest, SendToOSCFlipsEachModuleAndEveryInnerModule)
{
    OSCClient* client = OSCClient::instance();
    int32_t server = 0;
    ASSERT_TRUE(client->addServer("Mixer", "127.0.0.1", 9000, server, nullptr));
    NodletGroup* synth = group("Synth", root);
    TestModule* inner = module("Inner", SignalSample, 124 | 2, 1, synth);
    // The inner module starts routed and its group does not, so one choice must turn one on and
    // the other off.
    client->addRoute(inner->getUID(), server);
    TestModule* a = module("A");

    std::vector<int32_t> servers;
    client->getServers(servers);
    // This is the one server in the list, so its item is the first, 31601.
    ASSERT_EQ(servers, std::vector<int32_t>{server});
    select({synth});
    ASSERT_NE(submenu(60034), nullptr);
    EXPECT_EQ(labels(submenu(60034)), std::vector<std::string>{"Mixer"});
    choose(31601);
    EXPECT_TRUE(client->isRouted(synth->getUID(), server));
    EXPECT_FALSE(client->isRouted(inner->getUID(), server));  // it flipped too

    // Two modules: the checks follow the last one, each flips its own route.
    select({synth, a});
    EXPECT_EQ(labels(submenu(60034)), std::vector<std::string>{"Mixer"});
    // Second flip: the group goes off, the inner module on again, and A, which had no route, on.
    choose(31601);
    EXPECT_FALSE(client->isRouted(synth->getUID(), server));
    EXPECT_TRUE(client->isRouted(inner->getUID(), server));
    EXPECT_TRUE(client->isRouted(a->getUID(), server));
    select({a});
    EXPECT_EQ(labels(submenu(60034)), std::vector<std::string>{"Mixer [x]"});
    // The client outlives the patch, so the routes are taken off here whichever way the flips left
    // them.
    for (Nodlet* m : std::initializer_list<Nodlet*>{synth, inner, a})
        client->removeRoute(m->getUID(), server);
}

// None of the routing actions goes through a command: each change a save
// would keep marks the patch modified itself, so the title shows it and
// quitting asks; a refusal, or an action that changes nothing, marks nothing.
TEST_F(PatchbayRoutingTest, RoutingChangesMarkThePatchModifiedAndRefusalsDoNot)
{
    DSPWorkerThreadPool::instance()->createWorkers(2);
    workers = true;
    OSCClient* client = OSCClient::instance();
    int32_t server = 0;
    ASSERT_TRUE(client->addServer("Desk", "127.0.0.1", 9001, server, nullptr));
    MIDIPorts ports;
    // Provides an input for the refused worker assignment and an output for the feedback cases.
    auto [keys, out] = inputAndOutput(ports);
    Nodlet* transport = Factory::instance()->newInstance(instance.get(), "com.tarvik.SyncTransport", "");
    ASSERT_NE(transport, nullptr);
    transport->init(instance.get(), root->getDSPInfo());
    root->addNodlet(transport);
    TestModule* a = module("A");
    select({a});
    int send = 0;
    // The item id is 31601 plus the server's index in the menu. It is looked up by the server's
    // own id, so the test does not depend on which place the server has.
    for (const auto& [index, id] : canvas->oscServerIdMap())
        if (id == server)
            send = 31601 + index;
    ASSERT_NE(send, 0);
    const int sync = idOfSource(transport->getUID());
    ASSERT_NE(sync, 0);

    // Marks says whether the action must leave the patch modified.
    struct Case {
        const char* name;
        Nodlet* selected;
        int id;
        bool marks;
    };
    // The order matters, because each row starts from the state the row before left. The same id
    // turns a route, a worker or a pairing on and then off, and UnSync changes something the first
    // time and nothing the second.
    const Case cases[] = {
        {"Send to OSC Servers, on", a, send, true},
        {"Send to OSC Servers, off", a, send, true},
        {"MP Assign", a, 60051, true},
        {"MP Assign, taken off", a, 60051, true},
        {"MP Assign refused", keys, 60050, false},
        {"MIDI Feedback paired", out, 31501, true},
        {"MIDI Feedback unpaired", out, 31501, true},
        {"Sync to", a, sync, true},
        {"UnSync", a, 60008, true},
        {"UnSync with no source", a, 60008, false},
        {"Mute", a, 31902, true},
    };
    for (const Case& c : cases) {
        select({c.selected});
        // Cleared after the selection and just before the command, so that the flag speaks for the
        // command alone.
        instance->setModifiedFlag(0);
        choose(c.id);
        EXPECT_EQ(instance->getModifiedFlag(), c.marks ? 1 : 0) << c.name;
    }
    // Confirms that the first two rows really were an on and an off, so no route is left when the
    // server is removed.
    EXPECT_FALSE(client->isRouted(a->getUID(), server));
    client->removeServer(server, nullptr);
}

// Takes one parameter change all the way: from the menu item through the client's sending to the
// packet that arrives at a local socket.
TEST_F(PatchbayRoutingTest, AnOSCRouteSendsTheModulesChangesToALoopbackServer)
{
    // The client is switched on in the settings and given its server before sending starts.
    writeConfigIntValue(setting::OSC_client, 1);
    LoopbackSocket server;
    OSCClient* client = OSCClient::instance();
    int32_t id = 0;
    ASSERT_TRUE(client->addServer("Loop", "127.0.0.1", server.port, id, nullptr));
    client->startSending();
    TestModule* a = module("Amp");
    Parameter* level = a->getParameter(0);
    select({a});
    ASSERT_NE(submenu(60034), nullptr);
    int item = 0;
    // Finds the item by its label, since its id depends on the server's place in the list.
    for (wxMenuItem* entry : submenu(60034)->GetMenuItems())
        if (entry->GetItemLabel() == "Loop")
            item = entry->GetId();
    ASSERT_NE(item, 0);
    choose(item);
    ASSERT_TRUE(client->isRouted(a->getUID(), id));

    // The value is set first and the update announced after it, so the packet comes from the new
    // value.
    a->setParameterDouble(level, 0.25);
    a->fireParameterUpdate(level, true);
    const std::vector<uint8_t> packet = server.receive();
    // This must hold before the next line takes 16 from the size, which would wrap for a shorter
    // packet.
    ASSERT_TRUE(OSCPacket::isBundle(packet.data(), packet.size()));
    // An OSC bundle begins with 16 bytes, the 8 of "#bundle" with its closing zero and an 8-byte
    // time tag; the elements follow.
    OSCPacket::Elements elements(packet.data() + 16, packet.size() - 16);
    const uint8_t* element = nullptr;
    size_t size = 0;
    ASSERT_TRUE(elements.next(element, size));
    const char* address = nullptr;
    const uint8_t* arguments = nullptr;
    size_t length = 0;
    ASSERT_TRUE(OSCPacket::splitMessage(element, size, address, arguments, length));
    // The address is made of the module's instance name and the parameter's name.
    EXPECT_STREQ(address, "/Amp/Level");

    // Choosing the server again takes the route off.
    select({a});
    choose(item);
    EXPECT_FALSE(client->isRouted(a->getUID(), id));
    // Sending ends before the server is removed, so no later change is sent to a socket about to
    // close.
    client->stopSending();
    client->removeServer(id, nullptr);
}

// Locate shows the one selected module in the main window's link window.
TEST_F(PatchbayRoutingTest, LocateShowsTheSelectedModuleInTheLinkWindow)
{
    frame->SetName("TopFrame");
    TestModule* a = module("A");
    TestModule* b = module("B");
    // Both modules are registered as sources before the window is made, so that there are items
    // for them to be selected in its trees.
    ParameterPool::instance()->registerSource(a);
    ParameterPool::instance()->registerSource(b);
    auto* links = new ParameterPoolWindow(frame);
    wxMenu* menu = select({a});
    EXPECT_TRUE(menu->FindItem(60083)->IsEnabled());
    // 60083 selects the module in the target tree and 60082, further down, in the source tree; the
    // other tree must stay as it was.
    choose(60083);
    EXPECT_TRUE(links->targetTree()->IsSelected(links->moduleItem(ParameterPoolGUI::TargetTree, a->getUID())));
    EXPECT_FALSE(links->sourceTree()->IsSelected(links->moduleItem(ParameterPoolGUI::SourceTree, a->getUID())));
    EXPECT_FALSE(links->IsShown());  // locating never shows the window
    select({b});
    choose(60082);
    EXPECT_TRUE(links->sourceTree()->IsSelected(links->moduleItem(ParameterPoolGUI::SourceTree, b->getUID())));
    select({a, b});
    // The item is disabled for two modules, but the command is sent all the same, so the handler
    // itself has to ignore it. B stays selected from the step before.
    choose(60082);  // two modules: nothing moves
    EXPECT_TRUE(links->sourceTree()->IsSelected(links->moduleItem(ParameterPoolGUI::SourceTree, b->getUID())));

    links->Destroy();
}

} // namespace
} // namespace tarvik::test
