/*
 * Starts the whole program without windows and checks that what a patch says about OSC
 * destinations and MIDI feedback pairs survives saving, opening, copying and pasting, and for OSC
 * a restart too. Each test hands its checks to run(), which starts the program, calls them and
 * shuts it down again. The root folder outlives a run, so a later run can open what an earlier one
 * saved. Saved patches are compared as text, line by line, so the expected blocks must match the
 * writer's output down to the tabs. Module pointers hold only until the next openDocument and are
 * then looked up again by name.
 */
#include "app/HeadlessStartTest.h"
#include "app/NodletApp.h"

#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDIDriver.h"
#include "document/NodletDocument.h"
#include "document/UserQuestions.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/history/MemoryClipboard.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/Factory.h"
#include "modules/PatchRouting.h"
#include "osc/client/OSCClient.h"
#include "platform/bundle/PBundle.h"
#include "platform/folders/Folders.h"
#include "platform/midi/PMIDIInProcess.h"
#include "platform/preferences/PPreferences.h"
#include "platform/preferences/Settings.h"
#include "support/DocumentHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace tarvik {
namespace {

// A file that can't be opened reads as an empty string, so it shows up as a failed comparison in
// the caller.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text that hold the word.
std::string linesWith(const std::string& text, const std::string& word)
{
    std::istringstream in(text);
    std::string line;
    std::string out;
    // getline drops the line end and it is put back here, so the result compares directly with
    // expected blocks that end each line in a newline. A last line without one gains it.
    while (std::getline(in, line))
        if (line.find(word) != std::string::npos)
            out += line + "\n";
    return out;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Yes to every question, each one kept.
class AgreeingQuestions : public UserQuestions {
public:
    bool askYesNo(const std::string& message, const std::string&) override
    {
        // Kept before the answer, so a test can check both the wording and how many questions were
        // asked.
        asked.push_back(message);
        return true;
    }
    // Declines without touching the path argument, and the call is not recorded in asked.
    bool chooseFile(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    // Grows over all runs of one test; a test that checks a later run by itself clears it first.
    std::vector<std::string> asked;
};

// The program started without windows, as NodletApp::startHeadless starts
// it, in a fresh root folder that stays for every start of one test.
class PatchRoutingApp : public test::HeadlessStartTest {
protected:
    // Starts the program, runs the checks with the questions answered yes,
    // exits; the log of the run.
    std::string run(const std::function<void(NodletApp&)>& checks)
    {
        auto app = std::make_unique<NodletApp>();
        // Both settings are written before startHeadless, so that start-up already finds them.
        writeConfigIntValue("MIDI.virtualPorts", 0);
        writeConfigIntValue("Application.autoProcess", 0);
        EXPECT_TRUE(app->startHeadless(1, const_cast<char**>(args)));
        // Start-up comes first and whatever it left installed is remembered, then put back before
        // OnExit, so the program shuts down with its own state. A failing ASSERT inside checks
        // returns only from that function, so the lines after the call still run.
        UserQuestions* before = UserQuestions::installed();
        UserQuestions::install(&questions);
        checks(*app);
        UserQuestions::install(before);
        EXPECT_EQ(app->OnExit(), 0);
        app.reset();
        // Read after the exit and the destruction of the program, so the text includes what
        // shutdown logged.
        return fileText(root / "data/Tarvik/Nodlet/nodlet_x64.log");
    }
    // Asked of the running instance on every call, so it is usable only inside run()'s checks.
    // patch() dereferences the result and needs the open document to be a NodletDocument.
    static NodletDocument* document() { return dynamic_cast<NodletDocument*>(NodletApp::instance()->getDocument()); }
    static NodletGroup* patch() { return document()->getRoot(); }
    // Looks at the direct children of the root group only. With equal names the first in map order
    // wins; with none the result is null.
    static Nodlet* byName(const std::string& name)
    {
        for (const auto& [uid, child] : patch()->getChildMap())
            if (child->getName() == name)
                return child;
        return nullptr;
    }
    // Saves the open patch; its text.
    std::string save(const std::string& name)
    {
        const std::string path = root / name;
        EXPECT_TRUE(document()->saveDocument(path, nullptr, false, false));
        return fileText(path);
    }
    // Paste into the open patch, as the canvas's Paste item does with this
    // text on the clipboard; the UIDs pasted.
    static std::vector<std::string> paste(const std::string& copied)
    {
        // A fresh clipboard for each paste, taken away again below, so no text carries over from
        // one paste to the next.
        Clipboard::install(std::make_unique<MemoryClipboard>());
        EXPECT_TRUE(Clipboard::current()->setText(copied));
        auto* command = new PasteSelectionCommand(patch(), NodletApp::instance());
        EXPECT_TRUE(EditHistory::of(NodletApp::instance())->submit(command));
        // Read after submit, so the command has to stay alive once the history has accepted it.
        std::vector<std::string> pasted = command->getPasted();
        Clipboard::install(nullptr);
        return pasted;
    }
    // A module of the registry's type added as the canvas adds it.
    static Nodlet* add(const std::string& type, const std::string& name)
    {
        Nodlet* module = Factory::instance()->newInstance(NodletApp::instance(), type, "");
        EXPECT_NE(module, nullptr) << type;
        // EXPECT_NE reports a null but does not stop, hence the explicit return. Callers get null
        // and check it before use.
        if (!module)
            return nullptr;
        EXPECT_TRUE(EditHistory::of(NodletApp::instance())
                        ->submit(new AddNodletCommand(patch(), module, NodletApp::instance())));
        // Named after the add, so byName later finds the module under exactly this name.
        module->rename(name);
        return module;
    }

    // The second entry is the null that ends an argv array; startHeadless is told a count of 1.
    const char* args[2] = {"Nodlet64", nullptr};
    AgreeingQuestions questions;
    test::ScopedEnv preferencesDir{"NODLET_PREFERENCES_DIR", root / "config"};
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", std::nullopt};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", std::nullopt};
};

// Only Level (UID_14) is exported to Remote. Pan (UID_15) has no route, so the test can give it
// one of its own.
const char* const kRemotePatch = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<BoardLayout scaleFactor="-1">
	<NodletGroup id="UID_1" displayName="Remote" zoom="1" processingMode="process" version="1.0">
		<Geometry x="-1" y="-1" w="0" h="0"/>
		<Nodlet id="UID_14" type="com.tarvik.Constant" displayName="Level" processingMode="process">
			<Geometry x="40" y="200" w="100" h="40"/>
		</Nodlet>
		<Nodlet id="UID_15" type="com.tarvik.Constant" displayName="Pan" processingMode="process">
			<Geometry x="200" y="200" w="100" h="40"/>
		</Nodlet>
	</NodletGroup>
	<OSCServer name="Remote" ipAddress="127.0.0.1" portNumber="9000">
		<OSCExport nodletID="UID_14"/>
	</OSCServer>
</BoardLayout>
)";

// A root group without modules: after a paste into it, byName can only find the pasted ones.
const char* const kEmptyPatch = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<BoardLayout scaleFactor="-1">
	<NodletGroup id="UID_1" displayName="Empty" zoom="1" processingMode="process" version="1.0">
		<Geometry x="-1" y="-1" w="0" h="0"/>
	</NodletGroup>
</BoardLayout>
)";

// Each of the three lines contains "OSC", the closing tag included, so linesWith(text, "OSC")
// returns whole blocks and nothing of the modules around them.
const char* const kRemoteBlock = "\t<OSCServer name=\"Remote\" ipAddress=\"127.0.0.1\" portNumber=\"9000\">\n"
                                 "\t\t<OSCExport nodletID=\"UID_14\"/>\n"
                                 "\t</OSCServer>\n";
const char* const kDeskBlock = "\t<OSCServer name=\"Desk\" ipAddress=\"127.0.0.1\" portNumber=\"9001\">\n"
                               "\t\t<OSCExport nodletID=\"UID_15\"/>\n"
                               "\t</OSCServer>\n";

// Ids are looked up by name in each run instead of being carried across a restart. Gives -1 when
// no server has the name.
int32_t serverNamed(const std::string& wanted)
{
    std::vector<int32_t> ids;
    OSCClient::instance()->getServers(ids);
    for (int32_t id : ids) {
        std::string name, address;
        int32_t port = 0;
        if (OSCClient::instance()->getServer(id, name, address, port) && name == wanted)
            return id;
    }
    return -1;
}

TEST_F(PatchRoutingApp, OSCRoutesSurviveOpenSaveCopyPasteAndARestart)
{
    const std::string opened = root.write("Remote.nodlet", kRemotePatch);
    // Declared outside the run so that the second run can compare its own save with it.
    std::string firstSave;
    run([&](NodletApp&) {
        EXPECT_EQ(OSCRouting::installed(), &programOSCRouting());
        ASSERT_TRUE(document()->openDocument(opened, nullptr));
        // Compares the whole list: exactly one question, with the name, address and port from the
        // patch.
        ASSERT_EQ(questions.asked, std::vector<std::string>{"This patch sends OSC messages to \"Remote\" at "
                                                            "127.0.0.1:9000. Add this destination?"});
        const int32_t remote = serverNamed("Remote");
        ASSERT_NE(remote, -1);
        EXPECT_TRUE(OSCClient::instance()->isRouted("UID_14", remote));

        // A destination made in the OSC client window, the Pan module routed
        // to it from the canvas's menu.
        int32_t desk = -1;
        ASSERT_TRUE(OSCClient::instance()->addServer("Desk", "127.0.0.1", 9001, desk, nullptr));
        ASSERT_TRUE(OSCClient::instance()->addRoute("UID_15", desk));
        firstSave = save("Saved.nodlet");
        // Remote was there first and Desk was added second; the blocks must come in that order.
        EXPECT_EQ(linesWith(firstSave, "OSC"), std::string(kRemoteBlock) + kDeskBlock);

        // A copy of Level goes to Remote too; a copy of Pan to Desk.
        // (Copy takes the selection document of the selected modules.)
        const std::string copied = SelectionSnapshot::write({byName("Level"), byName("Pan")}, {});
        const std::vector<std::string> pasted = paste(copied);
        EXPECT_EQ(linesWith(copied, "OSC"), std::string(kRemoteBlock) + kDeskBlock);
        ASSERT_EQ(pasted.size(), 2u);
        for (const std::string& uid : pasted) {
            // rfind from position 0 is a test for a prefix, so a copy renamed to something like
            // "Level 2" still counts as Level.
            const bool isLevel = findNodletByUID(uid)->getName().rfind("Level", 0) == 0;
            // Both directions are checked: a paste that routed each copy to both destinations
            // would fail here.
            EXPECT_EQ(OSCClient::instance()->isRouted(uid, remote), isLevel) << uid;
            EXPECT_EQ(OSCClient::instance()->isRouted(uid, desk), !isLevel) << uid;
        }
        EXPECT_EQ(questions.asked.size(), 1u) << "destinations of the same name are not asked for again";
    });
    // After a restart the destinations are the client's own: the saved patch
    // is opened without a question and saves the same routes.
    questions.asked.clear();
    run([&](NodletApp&) {
        ASSERT_TRUE(document()->openDocument(root / "Saved.nodlet", nullptr));
        EXPECT_TRUE(questions.asked.empty());
        EXPECT_TRUE(OSCClient::instance()->isRouted("UID_14", serverNamed("Remote")));
        EXPECT_TRUE(OSCClient::instance()->isRouted("UID_15", serverNamed("Desk")));
        // Covers the order of the destinations as well as the routes, since the lines are compared
        // as one text.
        EXPECT_EQ(linesWith(save("Again.nodlet"), "OSC"), linesWith(firstSave, "OSC"));
    });
}

// Keys, an input of the in-process MIDI service, drives Level's value by a
// controller link; Lights, an output, mirrors Keys (the canvas's MIDI
// Feedback item).
class MIDIFeedbackApp : public PatchRoutingApp {
protected:
    void SetUp() override
    {
        PatchRoutingApp::SetUp();
        // Any driver already made is dropped before the in-process service is installed, so the
        // next one starts with Keys and Lights present.
        MIDIDriver::teardown();
        service.addSource("Keys");
        lightsPort = service.addDestination("Lights");
        PMIDIBackend::install(&service);
    }
    void TearDown() override
    {
        // The driver goes while the service is still installed, then the backend pointer is
        // cleared. The service is a member of this fixture, so the pointer must not outlast the
        // test.
        MIDIDriver::teardown();
        PMIDIBackend::install(nullptr);
        PatchRoutingApp::TearDown();
    }
    // Finds the full type id by display name and prefix, as the prefix alone does not name one
    // device. Needs the started program's registry; an empty string means no match.
    static std::string typeOf(const std::string& name, const std::string& kind)
    {
        std::vector<FactoryEntry> entries;
        Factory::instance()->getEntries(entries);
        for (const FactoryEntry& e : entries)
            if (e.getDisplayName() == name && e.getTypeId().rfind(kind, 0) == 0)
                return e.getTypeId();
        return {};
    }
    // Takes the UIDs from the modules as they are now, so it must be called again after opening or
    // pasting.
    static std::string feedbackLine(const Nodlet* source, const Nodlet* destination)
    {
        return "\t<MIDIFeedback source=\"" + source->uidRef() + "\" destination=\"" + destination->uidRef() + "\"/>\n";
    }

    PMIDIInProcess service;
    PMIDIEndpoint lightsPort = 0;
};

TEST_F(MIDIFeedbackApp, PairingsSurviveSaveOpenCopyAndPasteAndAWrongWayPairIsLogged)
{
    const std::string log = run([&](NodletApp&) {
        EXPECT_EQ(MIDIFeedbackRouting::installed(), &programMIDIFeedbackRouting());
        auto* keys = dynamic_cast<MIDIDevice*>(add(typeOf("Keys", "MidiInput_"), "Keys"));
        auto* lights = dynamic_cast<MIDIDevice*>(add(typeOf("Lights", "MidiOutput_"), "Lights"));
        Nodlet* level = add("com.tarvik.Constant", "Level");
        ASSERT_TRUE(keys && lights && level);
        std::vector<Parameter*> visible;
        level->getVisibleParameters(visible);
        ASSERT_FALSE(visible.empty());
        // Linked before the attach, so there is already a controller link for Lights to mirror
        // when the patch is saved.
        ASSERT_TRUE(ParameterPool::instance()->link(keys->getParameter(74), visible[0], nullptr, true));
        keys->attachModule(lights);

        // The pairing is saved; the link it made to Lights is not a patch link.
        std::string saved = save("Feedback.nodlet");
        EXPECT_EQ(linesWith(saved, "<MIDIFeedback"), feedbackLine(keys, lights));
        // The one link is Keys to Level. The space after the tag name keeps longer tag names from
        // counting.
        EXPECT_EQ(count(saved, "<ParameterLink "), 1u);
        EXPECT_EQ(saved.find("listenerId=\"" + lights->uidRef() + "\""), std::string::npos);

        ASSERT_TRUE(document()->openDocument(root / "Feedback.nodlet", nullptr));
        // Opening replaced the modules, so the earlier pointers are no longer used.
        keys = dynamic_cast<MIDIDevice*>(byName("Keys"));
        lights = dynamic_cast<MIDIDevice*>(byName("Lights"));
        ASSERT_TRUE(keys && lights);
        // The pairing is held at both ends, and both must be restored.
        EXPECT_EQ(keys->attachedOutputs(), std::vector<MIDIDevice*>{lights});
        EXPECT_EQ(lights->attachedTo(), std::vector<MIDIDevice*>{keys});
        // The whole text is compared, so opening and saving again may change nothing at all.
        EXPECT_EQ(save("Feedback2.nodlet"), saved);

        // Copied with Level into a new patch, Keys and Lights come back paired.
        const std::string copied = SelectionSnapshot::write({keys, lights, byName("Level")}, {});
        ASSERT_TRUE(document()->openDocument(root.write("Empty.nodlet", kEmptyPatch), nullptr));
        ASSERT_EQ(paste(copied).size(), 3u);
        keys = dynamic_cast<MIDIDevice*>(byName("Keys"));
        lights = dynamic_cast<MIDIDevice*>(byName("Lights"));
        ASSERT_TRUE(keys && lights);
        EXPECT_EQ(keys->attachedOutputs(), std::vector<MIDIDevice*>{lights});
        saved = save("Pasted.nodlet");
        EXPECT_EQ(linesWith(saved, "<MIDIFeedback"), feedbackLine(keys, lights));
        EXPECT_EQ(count(saved, "<ParameterLink "), 1u);

        // A pair written the wrong way round is refused, and says so.
        std::string reversed = saved;
        const std::string line = feedbackLine(keys, lights);
        // Only the pair is swapped, in a copy: saved stays as it was for the comparison at the
        // end.
        reversed.replace(reversed.find(line), line.size(), feedbackLine(lights, keys));
        ASSERT_TRUE(document()->openDocument(root.write("Reversed.nodlet", reversed), nullptr));
        keys = dynamic_cast<MIDIDevice*>(byName("Keys"));
        lights = dynamic_cast<MIDIDevice*>(byName("Lights"));
        ASSERT_TRUE(keys && lights);
        EXPECT_TRUE(keys->attachedOutputs().empty());
        EXPECT_TRUE(lights->attachedOutputs().empty());

        // With Lights unplugged the patch still keeps the pairing.
        service.remove(lightsPort);
        service.pump();
        DeviceManager::instance()->enumerateMIDIDevices();
        ASSERT_TRUE(document()->openDocument(root / "Pasted.nodlet", nullptr));
        EXPECT_EQ(linesWith(save("Unplugged.nodlet"), "<MIDIFeedback"), linesWith(saved, "<MIDIFeedback"));
    });
    // The swapped line names Lights as the source, and the message does too. Checked out here
    // because run() returns the log only after the exit.
    EXPECT_NE(log.find("MIDI feedback from Lights"), std::string::npos);
}

} // namespace
} // namespace tarvik
