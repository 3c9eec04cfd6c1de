/*
 * Drives the running OSC server through patches built in each test: modules are registered with
 * the parameter pool, the server derives an address for each parameter, and messages sent to those
 * addresses must change the values. Messages travel over real loopback UDP, from the peer socket
 * or the oscsend tool, or go straight to the receive handler on the test's own thread. Socket
 * deliveries happen on the server's thread, so their results are polled with eventually, while
 * direct sends can be checked at once. The fixture starts the server before any patch is
 * registered and destroys the patch before the singletons it is registered with.
 */
#include "model/parameters/ParameterPool.h"
#include "osc/packet/OSCPacket.h"
#include "osc/server/OSCAddressSpace.h"
#include "osc/server/OSCServer.h"
#include "osc/server/OSCServerWindow.h"
#include "platform/preferences/Settings.h"
#include "support/LoopbackPort.h"

#include "OSCTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvik {
namespace {

using test::eventually;
using test::message;
using test::OSCTestModule;

// Sends one float message with the outside tool, as a user would; true when
// the tool ran and exited cleanly.
bool oscsend(int port, const std::string& address, float value)
{
    // Both texts are built before the fork, so the child has nothing to do but exec. The threads
    // of the parent do not exist in the child, and a lock one of them held would stay locked
    // there.
    const std::string portText = std::to_string(port);
    // Six decimals are written, so 0.25 becomes "0.250000". The values the tests use (quarters,
    // 0.5 and 1.0) survive the trip through text exactly and can be compared with ==.
    const std::string valueText = std::to_string(value);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("oscsend", "oscsend", "127.0.0.1", portText.c_str(), address.c_str(), "f", valueText.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // The test for child > 0 comes first because waitpid with -1, the result of a failed fork,
    // would wait for any child. A tool that could not be run ends as exit code 127 and so gives
    // false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Turns each callback into one line of text, a verb followed by the arguments, so a test can
// search, count and order them. Renaming the container U to Osc_2 gives "rename U Osc_2".
class RecordingServerWindow : public OSCServerWindow {
public:
    void addContainer(const std::string& parent, const std::string& uid, const std::string& name) override
    {
        events.push_back("add " + parent + " " + uid + " " + name);
    }
    void addMethod(const std::string& uid, const std::string& name) override { events.push_back("method " + uid + " " + name); }
    void removeContainer(const std::string& uid) override { events.push_back("remove " + uid); }
    void removeMethod(const std::string& uid, const std::string& name) override
    {
        events.push_back("unmethod " + uid + " " + name);
    }
    void renameContainer(const std::string& uid, const std::string& name) override
    {
        events.push_back("rename " + uid + " " + name);
    }
    void renameMethod(const std::string& uid, const std::string& from, const std::string& to) override
    {
        events.push_back("remethod " + uid + " " + from + " " + to);
    }
    // Grows from addWindow on until a test clears it. There is no lock, so it must not be read
    // while another thread changes the patch.
    std::vector<std::string> events;
};

class OSCServerTest : public test::PatchFixture {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the tests do not depend on a fixed one; the
        // real number comes from getBoundPort. Settings have to be written before start to take
        // effect there.
        writeConfigIntValue(setting::OSC_serverPort, 0);
        // Where the peers send (a test may have moved it).
        writeConfigStringValue(OSCServer::kServerAddressSetting, "127.0.0.1");
        server = OSCServer::instance();
        server->start();
        ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
        pool = ParameterPool::instance();
    }
    void TearDown() override
    {
        // The patch goes first, because its modules take their addresses out of the server as they
        // are destroyed. The pointer is null afterwards, so the base fixture has nothing left to
        // free.
        root.reset();
        OSCServer::destroy();
        ParameterPool::destroy();
        OSCMonitor::destroy();
    }
    // Runs a parameter method as the receive thread would.
    static void send(Parameter* p, std::vector<OSCSendArgument> args)
    {
        // The parameter is handed to the handler directly, so "/p" need not be registered
        // anywhere. It only shows up in the monitor's text.
        const std::vector<uint8_t> packet = message("/p", args);
        const char* address = nullptr;
        const uint8_t* part = nullptr;
        size_t length = 0;
        // A failed assertion leaves only this function, not the test that called it; the value
        // checks that follow then see an unchanged parameter.
        ASSERT_TRUE(OSCPacket::splitMessage(packet.data(), packet.size(), address, part, length));
        OSCServer::onParameterMessage(address, p, length, part, OSCTimeTag::immediately(), nullptr);
    }
    static double value(Parameter* p)
    {
        double v = 0;
        p->getValue(v);
        return v;
    }
    std::vector<std::string> methods(const std::string& uid)
    {
        std::vector<std::string> out;
        server->getMethodNames(uid, out);
        return out;
    }
    // The parameter methods only (without the base module commands).
    std::vector<std::string> parameterMethods(const std::string& uid)
    {
        std::vector<std::string> out = methods(uid);
        // The prefix test drops parameter_min_set, parameter_max_set and parameters_osc_update
        // together. A test parameter whose name begins with "parameter" would vanish from the
        // result too.
        std::erase_if(out, [](const std::string& m) {
            return m == "monitor" || m == "name_set" || m.rfind("parameter", 0) == 0;
        });
        return out;
    }
    OSCServer* server = nullptr;
    ParameterPool* pool = nullptr;
    // Has a port of its own for the whole test, so it serves both as a sender and as a port that
    // is certain to be taken.
    test::LoopbackSocket peer;
};

TEST_F(OSCServerTest, ModulesGetSafeNestedAddressesAndMessagesSetTheirParameters)
{
    NodletGroup* group = makeGroup(root.get(), "My Group");
    OSCTestModule* osc = module(*group, "Osc 1");
    Parameter* cutOff = osc->real(0, "Cut Off", 0.5, 0.0, 1.0);
    pool->registerGroup(root.get(), true);
    // Spaces become underscores at each level: "My Group", "Osc 1" and "Cut Off" give
    // /My_Group/Osc_1/Cut_Off. The lookup by uid takes the converted name, not the one the
    // parameter was made with.
    EXPECT_EQ(server->getPath(osc->getUID(), "Cut_Off"), "/My_Group/Osc_1/Cut_Off");

    peer.sendTo(server->getBoundPort(), message("/My_Group/Osc_1/Cut_Off", {OSCSendArgument::ofFloat(0.25f)}));
    // 0.25 is exact as a float and as a double, so == is enough here.
    EXPECT_TRUE(eventually([&] { return value(cutOff) == 0.25; }));
    // Module commands reach the module through its own slot.
    peer.sendTo(server->getBoundPort(), message("/My_Group/Osc_1/name_set", {OSCSendArgument::ofString("x")}));
    EXPECT_TRUE(eventually([&] { return !osc->messages().empty(); }));
    EXPECT_EQ(osc->messages().front(), "/My_Group/Osc_1/name_set");
}

TEST_F(OSCServerTest, TakenNamesGetSuffixesAndRenamesFollow)
{
    RecordingServerWindow window;
    // Added before the patch exists, so the window hears of every container from the start.
    server->addWindow(&window);
    NodletGroup* group = makeGroup(root.get(), "G");
    OSCTestModule* first = module(*group, "Osc");
    OSCTestModule* second = module(*group, "Osc");
    OSCTestModule* filter = module(*group, "Filter");
    Parameter* gain = first->real(0, "Gain", 0.5, 0, 1);
    Parameter* gain2 = first->real(1, "Gain", 0.5, 0, 1);
    second->real(0, "Level", 0.5, 0, 1);
    filter->real(0, "Q", 0.5, 0, 1);
    pool->registerGroup(root.get(), true);

    EXPECT_EQ(server->getPath(first->getUID(), "Gain"), "/G/Osc/Gain");
    EXPECT_EQ(server->getPath(second->getUID(), "Level"), "/G/Osc_1/Level");
    // The same suffix rule holds inside a module: the second "Gain" becomes Gain_1 beside the
    // first.
    EXPECT_EQ(parameterMethods(first->getUID()), (std::vector<std::string>{"Gain", "Gain_1"}));
    // Registering again does not add any method twice.
    const size_t before = methods(first->getUID()).size();
    pool->registerGroup(root.get(), true);
    EXPECT_EQ(methods(first->getUID()).size(), before);

    // Osc and Osc_1 are held by the first two modules, so the renamed filter gets Osc_2. The
    // window must be told the name with its suffix, not the plain "Osc" that was asked for.
    filter->rename("Osc");
    EXPECT_EQ(server->getPath(filter->getUID(), "Q"), "/G/Osc_2/Q");
    EXPECT_NE(std::find(window.events.begin(), window.events.end(), "rename " + filter->getUID() + " Osc_2"),
              window.events.end());

    // Names need to be unique only within their own container, so "Level" gets no suffix although
    // the second module has one. The renamed method keeps its place in the list, and Gain_1 keeps
    // its suffix although Gain is free now.
    gain->setName("Level");
    EXPECT_EQ(parameterMethods(first->getUID()), (std::vector<std::string>{"Level", "Gain_1"}));
    pool->unlinkParameter(gain2);
    EXPECT_EQ(parameterMethods(first->getUID()), (std::vector<std::string>{"Level"}));
    // The window lives on the stack and must be out of the server before it goes, since TearDown
    // still removes the whole patch.
    server->removeWindow(&window);
}

TEST_F(OSCServerTest, RemovedModulesAndTheRootGroupTakeTheirAddressesAlong)
{
    NodletGroup* group = makeGroup(root.get(), "G");
    OSCTestModule* osc = module(*group, "Osc");
    osc->real(0, "Gain", 0.5, 0, 1);
    pool->registerGroup(root.get(), true);
    // Copied, because the module is deleted below while its uid is still needed for the lookup.
    const std::string uid = osc->getUID();
    ASSERT_EQ(server->getPath(uid, "Gain"), "/G/Osc/Gain");

    // removeNodlet hands the module back to the caller, who deletes it. From then on its uid is
    // unknown to the server, and getPath answers with an empty string.
    delete group->removeNodlet(uid, true, false);
    EXPECT_EQ(server->getPath(uid, "Gain"), "");
    std::vector<std::pair<std::string, std::string>> children;
    server->getChildContainers(group->getUID(), children);
    EXPECT_TRUE(children.empty());

    // The root group's own methods sit at the root, beside "play".
    auto* rootParameter = new Parameter(root.get(), 900, "Master", 0.5, 0.0, 1.0, 0.01, 1, true, "", 2, 0);
    root->addParameter(rootParameter);
    pool->registerParameter(rootParameter);
    server->rebuildModules();
    std::vector<std::string> atRoot = methods("/");
    EXPECT_NE(std::find(atRoot.begin(), atRoot.end(), "Master"), atRoot.end());
    EXPECT_NE(std::find(atRoot.begin(), atRoot.end(), "play"), atRoot.end());
    // Destroying the root group takes away its parameter and its module commands, but "play"
    // belongs to the server itself and has to stay.
    root.reset();
    atRoot = methods("/");
    EXPECT_EQ(std::find(atRoot.begin(), atRoot.end(), "Master"), atRoot.end());
    EXPECT_EQ(std::find(atRoot.begin(), atRoot.end(), "monitor"), atRoot.end());
    EXPECT_NE(std::find(atRoot.begin(), atRoot.end(), "play"), atRoot.end());
}

// Adding and removing a module looks at the same few entries of the
// address space whatever the number of its siblings, all of one name.
TEST_F(OSCServerTest, ModulesComeAndGoWithoutWalkingTheirSiblings)
{
    struct Visits {
        uint64_t added = 0;
        uint64_t removed = 0;
    };
    // Builds one group of equally named modules and counts the entries visited while they register
    // and while they go. The group's name carries the count, so the two runs do not share a
    // container; the first group is empty by the time the second run starts.
    auto run = [&](int count) {
        NodletGroup* group = makeGroup(root.get(), "G" + std::to_string(count));
        std::vector<std::string> uids;
        for (int i = 0; i < count; ++i) {
            OSCTestModule* m = module(*group, "Osc");
            m->real(0, "Gain", 0.5, 0, 1);
            m->real(1, "Gain", 0.5, 0, 1);
            uids.push_back(m->getUID());
        }
        Visits visits;
        // The counter is shared by the whole address space and keeps running, so only differences
        // between two readings mean anything.
        uint64_t start = OSCAddressSpace::visits();
        pool->registerGroup(root.get(), true);
        visits.added = OSCAddressSpace::visits() - start;
        // The first module has no suffix, so the last of 40 is Osc_39 and its second parameter is
        // /G40/Osc_39/Gain_1.
        EXPECT_EQ(server->getPath(uids.back(), "Gain_1"),
                  "/" + group->getName() + "/Osc_" + std::to_string(count - 1) + "/Gain_1");
        start = OSCAddressSpace::visits();
        for (const std::string& uid : uids)
            delete group->removeNodlet(uid, true, false);
        visits.removed = OSCAddressSpace::visits() - start;
        std::vector<std::pair<std::string, std::string>> children;
        server->getChildContainers(group->getUID(), children);
        EXPECT_TRUE(children.empty());
        return visits;
    };
    const Visits few = run(40);
    const Visits many = run(400);
    // Per module, as many for 400 as for 40 (up to the first two names).
    EXPECT_GT(few.added, 0u);
    // The visits per module are compared by cross-multiplying, which avoids fractions, with a
    // tenth to spare. With 400 visits for 40 modules, ten each, up to 4400 pass for 400 modules,
    // eleven each; walking the siblings would cost far more.
    EXPECT_LE(many.added * 40, few.added * 400 * 11 / 10) << few.added << " " << many.added;
    // Without this, a counter that stayed at zero would satisfy the comparison below.
    EXPECT_GT(few.removed, 0u);
    EXPECT_LE(many.removed * 40, few.removed * 400 * 11 / 10) << few.removed << " " << many.removed;
}

// Freed names are taken again first, a renamed container keeps a suffix that
// is still its own, and the windows hear of each container of a group going.
TEST_F(OSCServerTest, FreedNamesAreTakenFirstAndGroupsGoWhole)
{
    RecordingServerWindow window;
    server->addWindow(&window);
    NodletGroup* group = makeGroup(root.get(), "G");
    std::vector<OSCTestModule*> oscs;
    // "Osc?" and "Osc*" are both "Osc_" in addresses.
    auto osc = [&](NodletGroup& in, const std::string& name) {
        OSCTestModule* m = module(in, name);
        m->real(0, "Gain", 0.5, 0, 1);
        return m;
    };
    // These become Osc_, Osc__1, Osc__2, Osc__3 and Osc__4: the question mark turns into an
    // underscore, and the suffix brings its own.
    for (int i = 0; i < 5; ++i)
        oscs.push_back(osc(*group, "Osc?"));
    pool->registerGroup(root.get(), true);
    auto path = [&](Nodlet* m) { return server->getPath(m->getUID(), "monitor"); };
    ASSERT_EQ(path(oscs[4]), "/G/Osc__4/monitor");
    // The new name has the same form in addresses, so the module finds its own entry rather than a
    // rival's and stays Osc__2.
    oscs[2]->rename("Osc*");
    EXPECT_EQ(path(oscs[2]), "/G/Osc__2/monitor");
    // Leaves gaps at 1 and 3, and the rename to "Other" then frees 2. The four modules added next
    // must fill 1, 2 and 3 in that order and step over 4, which is still held, to 5.
    delete group->removeNodlet(oscs[1]->getUID(), true, false);
    delete group->removeNodlet(oscs[3]->getUID(), true, false);
    oscs[2]->rename("Other");
    EXPECT_EQ(path(oscs[2]), "/G/Other/monitor");
    for (const char* address : {"/G/Osc__1/monitor", "/G/Osc__2/monitor", "/G/Osc__3/monitor", "/G/Osc__5/monitor"}) {
        OSCTestModule* added = osc(*group, "Osc?");
        // Registers just this module, so the next one added already sees its name as taken.
        pool->registerSource(added);
        EXPECT_EQ(path(added), address);
    }

    NodletGroup* inner = makeGroup(group, "Inner");
    std::vector<std::string> uids{inner->getUID()};
    for (const char* name : {"B", "A", "C"})
        uids.push_back(osc(*inner, name)->getUID());
    pool->registerGroup(root.get(), true);
    // Drops what building the patch produced, so that only the events of the removal are counted.
    window.events.clear();
    const std::string groupUID = group->getUID();
    delete root->removeNodlet(groupUID, true, false);
    std::vector<std::string> removed;
    // Methods are reported as "unmethod", so this prefix picks out containers alone.
    for (const std::string& event : window.events)
        if (event.rfind("remove ", 0) == 0)
            removed.push_back(event);
    // Each container once, the group's last.
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.back(), "remove " + groupUID);
    for (const std::string& uid : uids)
        EXPECT_EQ(std::count(removed.begin(), removed.end(), "remove " + uid), 1) << uid;
    // A set drops duplicates, so equal sizes mean that no container was announced twice, including
    // the modules that were in the outer group before.
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()).size(), removed.size());
    server->removeWindow(&window);
}

TEST_F(OSCServerTest, ValuesAreReadByCurveAndClampedToTheRange)
{
    NodletGroup* group = makeGroup(root.get(), "G");
    OSCTestModule* osc = module(*group, "Osc");
    // With the decibel curve a message holds decibels while the parameter stores the linear gain.
    Parameter* level = osc->real(0, "Level", 1.0, 0.0, 10.0, Parameter::CurveDecibel);
    Parameter* linear = osc->real(1, "Linear", 0.0, 0.0, 10.0);
    Parameter* count = osc->integer(2, "Count", 0, 0, 10);
    Parameter* wave = osc->integer(3, "Wave", 0, 0, 2);
    wave->addChoices({"Sine", "Saw", "Square"});

    // -20 dB is 10^(-20/20) = 0.1. The tolerance covers the rounding of the conversion.
    send(level, {OSCSendArgument::ofFloat(-20.0f)});
    EXPECT_NEAR(value(level), 0.1, 1e-9);
    // As a gain this would be 10^-500, below anything a double can hold, so exactly zero is
    // expected. It also shows that an int is read through the curve.
    send(level, {OSCSendArgument::ofInt(-10000)});
    EXPECT_EQ(value(level), 0.0);

    send(linear, {OSCSendArgument::ofFloat(25.0f)});
    EXPECT_EQ(value(linear), 10.0);
    send(count, {OSCSendArgument::ofInt(-4)});
    EXPECT_EQ(value(count), 0.0);
    send(count, {OSCSendArgument::ofInt(7)});
    EXPECT_EQ(value(count), 7.0);

    // An int to a real parameter is the real value it names, clamped as any other.
    Parameter* pan = osc->real(4, "Pan", 0.0, 0.0, M_PI / 2.0);
    // 2 lies above the upper limit of about 1.571 and is clamped to it, while the 1 sent next fits
    // and arrives unchanged.
    send(pan, {OSCSendArgument::ofInt(2)});
    EXPECT_NEAR(value(pan), M_PI / 2.0, 1e-9);
    send(pan, {OSCSendArgument::ofInt(1)});
    EXPECT_EQ(value(pan), 1.0);

    // From here a float is a share of the range: 0.5 of 0 to 10 is 5. A share of 3 lies beyond the
    // end and gives the upper limit, 10.
    server->setNormalizeParameterValues(true);
    send(linear, {OSCSendArgument::ofFloat(0.5f)});
    EXPECT_EQ(value(linear), 5.0);
    send(linear, {OSCSendArgument::ofFloat(3.0f)});
    EXPECT_EQ(value(linear), 10.0);
    send(count, {OSCSendArgument::ofInt(5)});  // ints are never normalised
    EXPECT_EQ(value(count), 5.0);

    // A string picks a choice by its label, and the value is its index, so "Saw" is 1. An unknown
    // label leaves the value alone.
    send(wave, {OSCSendArgument::ofString("Saw")});
    EXPECT_EQ(value(wave), 1.0);
    send(wave, {OSCSendArgument::ofString("Noise")});
    EXPECT_EQ(value(wave), 1.0);

    OSCMonitor* monitor = OSCMonitor::instance();
    monitor->setEnabled(true);
    test::RecordingMonitorView view;
    monitor->addView(&view);
    send(linear, {});
    // The monitor passes text on to its views in its idle pass, so nothing is in the view before
    // this call.
    monitor->OnIdle(0);
    EXPECT_EQ(view.text[OSCMonitorView::Incoming], "/p no args?!\n");
    monitor->removeView(&view);
}

TEST_F(OSCServerTest, StopAndStartBuildEverythingAgain)
{
    NodletGroup* group = makeGroup(root.get(), "G");
    OSCTestModule* osc = module(*group, "Osc");
    osc->real(0, "Gain", 0.5, 0, 1);
    pool->registerGroup(root.get(), true);
    // Stopping empties the address space as well as closing the port, so known modules have no
    // path until they are rebuilt.
    server->stop();
    EXPECT_EQ(server->getPath(osc->getUID(), "Gain"), "");
    EXPECT_EQ(server->getBoundPort(), 0);
    server->start();
    server->rebuildModules();
    EXPECT_EQ(server->getPath(osc->getUID(), "Gain"), "/G/Osc/Gain");
    // The full list in order: the module's own parameter first, then the five commands each module
    // gets.
    EXPECT_EQ(methods(osc->getUID()), (std::vector<std::string>{"Gain", "monitor", "name_set", "parameter_min_set",
                                                               "parameter_max_set", "parameters_osc_update"}));
    // Unlike the stop and start above, a restart has to bring the addresses back without a
    // separate rebuild.
    server->restart();
    EXPECT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    EXPECT_EQ(server->getPath(osc->getUID(), "Gain"), "/G/Osc/Gain");
}

TEST_F(OSCServerTest, SwitchedOnOrMovedLaterItReachesEveryModuleOfThePatch)
{
    // The modules register while the server is off, so it must find them by itself when it starts.
    server->stop();
    std::vector<Parameter*> gains;
    for (int i = 0; i < 5; ++i)
        gains.push_back(module(*root, "M" + std::to_string(i))->real(0, "Gain", 0.5, 0, 1));
    pool->registerGroup(root.get(), true);
    OSCMonitor* monitor = OSCMonitor::instance();
    monitor->setEnabled(true);
    test::RecordingMonitorView view;
    monitor->addView(&view);

    // Off while the modules registered; then on, and once more on another port.
    server->start();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
        const int port = server->getBoundPort();
        // Each round sends another value, so the second cannot pass on what the first one left
        // behind.
        const float sent = round == 0 ? 0.25f : 0.75f;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(oscsend(port, "/M" + std::to_string(i) + "/Gain", sent));
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(eventually([&] { return value(gains[size_t(i)]) == double(sent); })) << "M" << i;
        server->restart();
    }
    // Started, then rebuilt as the switch does: nothing is registered twice.
    server->rebuildModules();
    // One parameter and five commands make six; a second registration would show up as more.
    EXPECT_EQ(methods(gains[0]->getOwner()->getUID()).size(), 6u);

    // Each message so far found its method. The two sent next cannot, since the modules are M0 to
    // M4 and nothing is called "nothing".
    EXPECT_EQ(server->getNonProcessedCount(), 0u);
    ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    ASSERT_TRUE(oscsend(server->getBoundPort(), "/M9/Gain", 0.5f));
    ASSERT_TRUE(oscsend(server->getBoundPort(), "/nothing", 1.0f));
    EXPECT_TRUE(eventually([&] { return server->getNonProcessedCount() == 2; }));
    // The count goes up before the receiving thread hands the line to the
    // monitor: idle passes until both lines are shown.
    const std::string& shown = view.text[OSCMonitorView::NonProcessed];
    // The result is not used, because the two checks below then say which of the lines is missing.
    eventually([&] {
        monitor->OnIdle(0);
        return shown.find("/M9/Gain") != std::string::npos && shown.find("/nothing") != std::string::npos;
    });
    EXPECT_NE(view.text[OSCMonitorView::NonProcessed].find("127.0.0.1 : /M9/Gain"), std::string::npos);
    EXPECT_NE(view.text[OSCMonitorView::NonProcessed].find("127.0.0.1 : /nothing"), std::string::npos);
    monitor->removeView(&view);
}

TEST_F(OSCServerTest, ABusyPortIsLoggedAndTheAddressComesFromTheSetting)
{
    // Must be in place before the server stops and starts, since the messages come from within
    // those calls or from the server's thread.
    test::ThreadLogCapture log;
    // Taken by our peer socket: the bind fails, the server stays on without a thread.
    server->stop();
    writeConfigIntValue(setting::OSC_serverPort, peer.port);
    server->start();
    EXPECT_TRUE(eventually([&] { return log.contains("unable to bind OSCServer port: " + std::to_string(peer.port)); }));
    // Started means switched on, not listening: a failed bind does not switch the server off.
    EXPECT_TRUE(server->isStarted());
    server->stop();

    writeConfigIntValue(setting::OSC_serverPort, 0);
    writeConfigStringValue(OSCServer::kServerAddressSetting, "127.0.0.2");
    server->start();
    ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    server->stop();
    EXPECT_TRUE(log.contains("OSCServer exited"));
}

TEST_F(OSCServerTest, APortThatCannotBeBoundIsRefusedAndTheWorkingSocketStays)
{
    OSCTestModule* osc = module(*root, "M");
    Parameter* gain = osc->real(0, "Gain", 0.5, 0, 1);
    pool->registerGroup(root.get(), true);
    const int working = server->getBoundPort();
    // A port to ask for and the errno value that restart must return for it.
    struct Case {
        int32_t port;
        int error;
    };
    // The first is held by the peer socket; the other two do not fit the 16 bits of a UDP port.
    // Cut down to 16 bits, 70000 would quietly become 4464, so the range has to be checked before
    // the bind.
    const Case refused[] = {{peer.port, EADDRINUSE}, {70000, EINVAL}, {-1, EINVAL}};
    float sent = 0.0f;
    for (const Case& c : refused) {
        writeConfigIntValue(setting::OSC_serverPort, c.port);
        EXPECT_EQ(server->restart(), c.error) << c.port;
        EXPECT_EQ(server->getBoundPort(), working) << c.port;
        // Gives 0.25, 0.5 and 0.75, each exact and unlike the one before, so each refused port is
        // followed by proof that the old socket still receives.
        sent += 0.25f;
        ASSERT_TRUE(oscsend(working, "/M/Gain", sent));
        EXPECT_TRUE(eventually([&] { return value(gain) == double(sent); })) << c.port;
    }
    // The last failure, from port -1, stays readable while the old socket works on; a successful
    // restart resets it to 0.
    EXPECT_EQ(server->getBindError(), EINVAL);

    const int next = test::freeLoopbackUdpPort();
    writeConfigIntValue(setting::OSC_serverPort, next);
    EXPECT_EQ(server->restart(), 0);
    EXPECT_EQ(server->getBoundPort(), next);
    EXPECT_EQ(server->getBindError(), 0);
    // The same port again: the running thread lets it go first.
    EXPECT_EQ(server->restart(), 0);
    EXPECT_EQ(server->getBoundPort(), next);

    // Switched on where another program listens: on, but not listening.
    server->stop();
    writeConfigIntValue(setting::OSC_serverPort, peer.port);
    // After a stop there is no working socket to fall back on, so here the same error leaves the
    // server started but deaf.
    EXPECT_EQ(server->start(), EADDRINUSE);
    EXPECT_TRUE(server->isStarted());
    EXPECT_FALSE(server->isListening());
}

} // namespace
} // namespace tarvik
