/*
 * Drives a nodlet's command handling from three sides: OSC messages, queued commands and direct
 * command execution. oscMessage() turns an address and its arguments into events on the fake
 * context, and nothing there runs them, so a test checks what was queued and then calls
 * executeCommand() itself to see the effect. The effects land in recording fakes, a window and a
 * preset file store, which the tests compare with exact lists. The fixture must install the file
 * store before a preset file command runs and drop the nodlet before it removes the store.
 */
#include "model/module/Nodlet.h"

#include "support/LogCapture.h"
#include "model/context/GUIContainer.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/presets/Preset.h"
#include "model/presets/PresetFiles.h"
#include "support/FakeNodletContext.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using tarvik::test::FakeNodletContext;
using tarvik::test::LogCapture;
using tarvik::test::TestModule;

namespace {

// Records what the nodlet sends to an attached window. executeCommand() reports success for every
// command, so a true result seen by a test shows that the call reached the window.
class CommandWindow : public GUIContainer {
public:
    bool isShown() const override { return true; }
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void OnIdle(double) override {}
    void setTitle(const std::string&) override {}
    void parameterChanged(int id) override { refreshed.push_back(id); }
    void updatePresetControls() override { ++presetUpdates; }
    bool executeCommand(const std::string& command, void* argument) override
    {
        // The type behind the void pointer depends on the command: a Preset for
        // CONTAINER_Preset_Add, a std::string for the others. A new command with another argument
        // type needs its own branch here, or the cast below reads the wrong object.
        if (command == "CONTAINER_Preset_Add")
            listed.push_back(static_cast<Preset*>(argument)->getName());
        else
            commands.push_back(command + "(" + *static_cast<std::string*>(argument) + ")");
        return true;
    }
    WindowHandle* getParentWindow() const override { return nullptr; }
    std::vector<int> refreshed;
    std::vector<std::string> listed, commands;
    int presetUpdates = 0;
};

// The module under test: one real parameter, "Level".
class CommandNodlet : public TestModule {
public:
    explicit CommandNodlet(int32_t capabilities = DefaultFlags) : TestModule("com.tarvik.CommandTest")
    {
        flags(capabilities);
        level = addReal("Level", 0.5, 0.0, 1.0, 0.1, 2);
    }
    // Gets id 0, the id the tests use for it in preset values, OSC arguments and refresh lists.
    Parameter* level;
};

// A preset store that touches no disk. belongs and damaged script its answers, while saved and
// asked keep the paths it was given, so an empty list proves that a command stopped before it
// reached the store.
class FakeFiles : public PresetFiles {
public:
    void savePresetsToFile(Nodlet&, const std::string& path) override { saved.push_back(path); }
    bool presetsBelongsToNodlet(Nodlet&, const std::string& path) override
    {
        asked.push_back(path);
        return belongs;
    }
    bool loadPresetsFromFile(Nodlet& m, const std::string&) override
    {
        // Fails before the presets are cleared, so a failed load leaves the nodlet as it was.
        if (damaged)
            return false;
        m.clearPresets();
        m.addPreset(false, false);
        m.renamePreset(0, "Loaded A");
        m.addPreset(false, false);
        return true;
    }
    bool belongs = false;
    bool damaged = false;
    std::vector<std::string> saved, asked;
};

// Each test gets a fresh nodlet with default flags, tied to a context that only collects events.
class CommandsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        PresetFiles::install(&files);
        n = std::make_unique<CommandNodlet>();
        n->setContext(&context);
    }
    void TearDown() override
    {
        // The nodlet goes first, so it never lives on without an installed store.
        n.reset();
        PresetFiles::install(nullptr);
    }
    // Commands queued so far as "command(argument)".
    std::vector<std::string> queued() const
    {
        std::vector<std::string> out;
        // Other event kinds are left out, so a rename, for example, does not show up here.
        for (const InstanceEvent& e : context.events)
            if (e.kind == InstanceEvent::ModuleCommand)
                out.push_back(std::string(e.text) + "(" + e.text2 + ")");
        return out;
    }
    static OSCArgument s(const std::string& v)
    {
        OSCArgument a;
        a.type = OSCArgument::String;
        a.stringValue = v;
        return a;
    }
    static OSCArgument i(int v)
    {
        OSCArgument a;
        a.type = OSCArgument::Int;
        a.intValue = v;
        return a;
    }
    static OSCArgument f(float v)
    {
        OSCArgument a;
        a.type = OSCArgument::Float;
        a.floatValue = v;
        return a;
    }
    FakeNodletContext context;
    FakeFiles files;
    std::unique_ptr<CommandNodlet> n;
};

TEST_F(CommandsFixture, MethodListAndHelp)
{
    std::vector<std::string> methods{"kept"};
    // Without the presets flag five methods remain. They are appended, which is why "kept" stays
    // in front. With the flag the list has nine, and the preset methods take indices 5 to 8.
    CommandNodlet plain(Nodlet::DefaultFlags & ~Nodlet::FlagPresets);
    plain.getOSCMethods(methods);
    EXPECT_EQ(methods, (std::vector<std::string>{"kept", "monitor", "name_set", "parameter_min_set",
                                                 "parameter_max_set", "parameters_osc_update"}));
    methods.clear();
    n->getOSCMethods(methods);
    ASSERT_EQ(methods.size(), 9u);
    EXPECT_EQ(methods[5], "presets_save");
    EXPECT_EQ(methods[8], "preset_slot_add");
    for (const std::string& m : methods) {
        std::string help;
        EXPECT_TRUE(n->getOSCMethodHelp(m, help)) << m;
        EXPECT_FALSE(help.empty()) << m;
    }
    // An unknown method must return false and leave the caller's text alone.
    std::string help = "unchanged";
    EXPECT_FALSE(n->getOSCMethodHelp("syncable_state_change", help));
    EXPECT_EQ(help, "unchanged");
    n->getOSCMethodHelp("name_set", help);
    EXPECT_EQ(help, "Rename this nodlet\n: [string]");
}

TEST_F(CommandsFixture, OSCMessagesQueueCommands)
{
    struct Case {
        std::string address;
        std::vector<OSCArgument> args;
        std::vector<std::string> expected;
    };
    // Only the last part of the address picks the method, so "/Patch/Gain/" and "/Gain/" work
    // alike. Saving and loading need a string first and queue nothing without one, while an extra
    // argument after it is ignored. preset_add takes an optional name, but preset_slot_add with
    // two strings queues an empty argument.
    const std::vector<Case> cases = {
        {"/Patch/Gain/presets_save", {s("mine")}, {"QXN_presets_save(mine)"}},
        {"/Gain/presets_load", {s("theirs.nprs"), i(3)}, {"QXN_presets_load(theirs.nprs)"}},
        {"/Gain/presets_save", {i(1)}, {}},
        {"/Gain/presets_save", {}, {}},
        {"/Gain/preset_add", {}, {"QXN_preset_add()"}},
        {"/Gain/preset_add", {s("Warm")}, {"QXN_preset_add(Warm)"}},
        {"/Gain/preset_slot_add", {s("a"), s("b")}, {"QXN_preset_slot_add()"}},
        {"/Gain/monitor", {i(1)}, {"QXN_monitor()"}},
        {"/Gain/parameters_osc_update", {}, {"QXN_parameters_osc_update()"}},
        {"/Gain/syncable_state_change", {}, {}},
        {"/Gain/unknown", {s("x")}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        context.events.clear();
        n->oscMessage(c.address, c.args);
        EXPECT_EQ(queued(), c.expected) << c.address;
        for (const InstanceEvent& e : context.events)
            EXPECT_EQ(std::string(e.uid), n->getUID());
    }
    context.events.clear();
    n->oscMessage("/Gain/name_set", {s("Renamed")});
    // A rename travels as its own event kind, and as the only event, not as a QXN_ command.
    ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::Rename});
    EXPECT_EQ(std::string(context.events[0].longText()), "Renamed");
}

TEST_F(CommandsFixture, PresetFileNamesFromOutsideAreConfined)
{
    for (const char* bad : {"../../.ssh/authorized_keys", "/etc/passwd", "sub/dir.nprs", "a\\b", "..", ".hidden",
                            "", "line\nbreak"}) {
        // A new capture for each name, so a refusal logged for an earlier name cannot satisfy the
        // check for this one.
        LogCapture log;
        context.events.clear();
        n->oscMessage("/Gain/presets_save", {s(bad)});
        EXPECT_TRUE(queued().empty()) << bad;
        EXPECT_TRUE(log.contains("refused")) << bad;
        // The command itself checks again, whoever posted it.
        n->executeCommand("QXN_presets_save", bad);
        n->executeCommand("QXN_presets_load", bad);
    }
    EXPECT_TRUE(files.saved.empty());
    // Loading asks about ownership first, so an empty list shows that the name was refused even
    // before that question.
    EXPECT_TRUE(files.asked.empty());

    std::string path;
    ASSERT_TRUE(PresetFiles::resolveFileName("Strings", path));
    EXPECT_EQ(path, PresetFiles::presetsFolder() + "/Strings.nprs");
    ASSERT_TRUE(PresetFiles::resolveFileName("Pad v2.nprs", path));
    EXPECT_EQ(path, PresetFiles::presetsFolder() + "/Pad v2.nprs");
    // 252 characters plus the five of ".nprs" would make 257.
    EXPECT_FALSE(PresetFiles::resolveFileName(std::string(252, 'x'), path));
}

TEST_F(CommandsFixture, OverlongArgumentsAreRefusedNotCut)
{
    LogCapture log;
    n->oscMessage("/Gain/preset_add", {s(std::string(256, 'n'))});
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(log.contains("refused"));
    // The command name has the same limit as its argument: "QXN_" plus 252 characters is 256, one
    // too many, while the 255 characters in the next call still fit and arrive whole.
    EXPECT_FALSE(n->queueCommand("QXN_" + std::string(252, 'c'), ""));
    EXPECT_TRUE(n->queueCommand("QXN_preset_add", std::string(255, 'n')));
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(std::string(context.events.back().text2).size(), 255u);
}

TEST_F(CommandsFixture, PresetFilesThroughTheStore)
{
    n->addPreset(false, true);
    n->executeCommand("QXN_presets_save", "Mine");
    EXPECT_EQ(files.saved, std::vector<std::string>{PresetFiles::presetsFolder() + "/Mine.nprs"});

    n->executeCommand("QXN_presets_load", "Other");
    // The store was asked once and answered no, so its load was never called.
    EXPECT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(n->getPresets().size(), 1u);  // not this module's: nothing changes

    CommandWindow window;
    n->attachWindow(&window);
    files.belongs = true;
    files.damaged = true;
    n->executeCommand("QXN_presets_load", "Mine.nprs");
    EXPECT_EQ(n->getPresets().size(), 1u);  // a file that cannot be read keeps the presets
    EXPECT_EQ(window.presetUpdates, 0);
    files.damaged = false;
    n->executeCommand("QXN_presets_load", "Mine.nprs");
    ASSERT_EQ(n->getPresets().size(), 2u);
    EXPECT_EQ(n->getPresets()[0]->getName(), "Loaded A");
    // The fake store adds two presets without choosing one. The load command itself makes the
    // first current and updates the window once.
    EXPECT_EQ(n->getCurrentPresetIndex(), 0);
    EXPECT_EQ(window.presetUpdates, 1);
}

TEST_F(CommandsFixture, PresetAddCommands)
{
    CommandWindow window;
    n->attachWindow(&window);
    // No preset current: the new one holds the current state and becomes current.
    n->setParameterDouble(n->level, 0.8);
    // False does not mean failure here: the preset is added all the same. In these tests true
    // comes back only for a command the window has handled.
    EXPECT_FALSE(n->executeCommand("QXN_preset_add", ""));
    ASSERT_EQ(n->getPresets().size(), 1u);
    // preset_add makes a read-only preset and preset_slot_add a dynamic one. An empty argument
    // gives the numbered default name.
    EXPECT_TRUE(n->getPresets()[0]->isReadOnly());
    EXPECT_EQ(n->getPresets()[0]->getName(), "Preset 1");
    EXPECT_EQ(n->getCurrentPresetIndex(), 0);

    // A read-only preset is current: the new one still gets the module's state.
    n->setParameterDouble(n->level, 0.3);
    n->executeCommand("QXN_preset_slot_add", "Dynamic");
    ASSERT_EQ(n->getPresets().size(), 2u);
    EXPECT_FALSE(n->getPresets()[1]->isReadOnly());
    EXPECT_DOUBLE_EQ(n->getPresets()[1]->getValues().at(0).realValue, 0.3);
    // The read-only preset keeps 0.8 although the module had moved to 0.3 when the second one was
    // added.
    EXPECT_DOUBLE_EQ(n->getPresets()[0]->getValues().at(0).realValue, 0.8);
    EXPECT_EQ(window.listed, (std::vector<std::string>{"Preset 1", "Dynamic"}));
    EXPECT_EQ(n->getCurrentPresetIndex(), 1);

    // Prefixes count only at the start.
    n->executeCommand("xQXN_preset_add", "");
    n->executeCommand("QXN", "");
    EXPECT_EQ(n->getPresets().size(), 2u);
}

TEST_F(CommandsFixture, WindowCommandsAndRanges)
{
    // UI_ commands are passed on to the window with that prefix removed, so without a window there
    // is nobody to handle them.
    EXPECT_FALSE(n->executeCommand("UI_CONTAINED_choice_reset", "0"));
    CommandWindow window;
    n->attachWindow(&window);
    EXPECT_TRUE(n->executeCommand("UI_CONTAINED_choice_reset", "0"));
    EXPECT_FALSE(n->executeCommand("xUI_CONTAINED_choice_reset", "0"));
    EXPECT_EQ(window.commands, std::vector<std::string>{"CONTAINED_choice_reset(0)"});

    n->oscMessage("/Gain/parameter_min_set", {i(0), f(0.25f)});
    // An integer is accepted as a value as well as a float. The first argument is the parameter
    // id.
    n->oscMessage("/Gain/parameter_max_set", {i(0), i(1)});
    EXPECT_DOUBLE_EQ(n->level->getUserMin(), 0.25);
    EXPECT_EQ(window.refreshed, (std::vector<int>{0, 0}));
    // A string value, a missing value and the unknown id 42 are each ignored: the minimum stays
    // 0.25 and the window gets no third refresh.
    n->oscMessage("/Gain/parameter_min_set", {i(0), s("0.5")});
    n->oscMessage("/Gain/parameter_min_set", {i(0)});
    n->oscMessage("/Gain/parameter_min_set", {i(42), f(0.1f)});
    EXPECT_DOUBLE_EQ(n->level->getUserMin(), 0.25);
    EXPECT_EQ(window.refreshed.size(), 2u);
}

TEST_F(CommandsFixture, ParametersAreReportedByOSC)
{
    static std::vector<int> reported;
    // The list is static so that the lambda can use it without a capture, and it would otherwise
    // keep ids from an earlier run of this test in the same process.
    reported.clear();
    ParameterSource::setOSCReporter([](Parameter* p) { reported.push_back(p->getId()); });
    n->executeCommand("QXN_parameters_osc_update", "");
    // The reporter is shared by all parameter sources, so it is removed before other tests run.
    ParameterSource::setOSCReporter(nullptr);
    // Built-in parameters too, in ascending id order.
    ASSERT_FALSE(reported.empty());
    // Built-in parameters have negative ids, so they come first and "Level", id 0, comes last.
    EXPECT_LT(reported.front(), 0);
    EXPECT_EQ(reported.back(), 0);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
}

TEST_F(CommandsFixture, SyncableStateChangeCountsInTheGroup)
{
    NodletGroup group(nullptr);
    n->executeCommand("QXN_syncable_state_change", "");  // no group yet
    n->setParentGroup(&group);
    n->executeCommand("QXN_syncable_state_change", "");  // not syncable
    EXPECT_EQ(group.getSyncableChildCount(), 0);
    // The flag alone does not change the count. The command makes the group count again, which
    // takes it from 0 to 1.
    n->flags(Nodlet::DefaultFlags | Nodlet::FlagSyncable);
    n->executeCommand("QXN_syncable_state_change", "");
    EXPECT_EQ(group.getSyncableChildCount(), 1);
    // The group is a local and ends with this test body, while the nodlet lives until TearDown(),
    // so it has to let go of the group here.
    n->setParentGroup(nullptr);
}

} // namespace
