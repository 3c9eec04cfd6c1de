/*
 * Submits AddNodletCommand to the fixture's history and checks links, presets, values, bodies and
 * the modified flag after do, undo and redo, and that a failed initialisation leaves nothing
 * behind. fresh() makes modules outside any group; a test then hands them to a command or deletes
 * them itself. After an undo and redo the module is looked up again by its UID, not through the
 * old pointer. The last test calls loadDefaultPreset directly, against scratch folders named in
 * global settings that it clears at the end.
 */
#include "document/PresetSerializer.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/CommandTestSupport.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "platform/preferences/Settings.h"
#include "widgets/ResourceFolders.h"

namespace tarvik::test {
namespace {

class AddNodletCommandTest : public CommandFixture {
protected:
    // The module is in no group yet, which is the state the command takes it in. A test that
    // submits no command for it has to call init() and delete it itself.
    Nodlet* fresh(const std::string& type = "com.tarvik.Gain", float x = 300.0f, float y = 40.0f)
    {
        Nodlet* module = Factory::instance()->newInstance(instance.get(), type, "");
        module->setGeometry(NodletRect{x, y, 0.0f, 0.0f}, 0);
        return module;
    }
    static double value(Nodlet* module, int id)
    {
        // Starts at a value no test expects, so a read that writes nothing cannot pass for the
        // 0.25 looked for.
        double v = -1.0;
        module->getParameter(id)->getValue(v);
        return v;
    }
};

TEST_F(AddNodletCommandTest, UndoAndRedoKeepUIDLinksPresetsAndValues)
{
    LogCapture quiet;
    Nodlet* source = make("com.tarvik.Gain");
    Body::create(canvas->scene.get(), source, {}, 100.0, 20.0);
    Nodlet* added = fresh();
    ASSERT_TRUE(history->submit(new AddNodletCommand(root, added, instance.get())));
    const std::string uid = added->getUID();
    ASSERT_NE(bodyOf(added), nullptr);
    // Link, value and preset are made after the command was done, so a redo that merely repeated
    // the first Do would lose them. They have to survive the undo.
    ASSERT_TRUE(root->linkNodlets(link(source, 0, added, 0), true));
    added->setParameterFloat(added->getParameter(0), 0.25f);
    added->addPreset(false, true);
    const std::string done = patchText();

    ASSERT_TRUE(history->undo());
    EXPECT_EQ(findNodletByUID(uid), nullptr);
    EXPECT_TRUE(root->getLinks().empty());
    EXPECT_EQ(bodies(), 1u);

    ASSERT_TRUE(history->redo());
    Nodlet* back = findNodletByUID(uid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getParentGroup(), root);
    EXPECT_EQ(root->getLinks(), std::vector<Link>{link(source, 0, back, 0)});
    EXPECT_EQ(back->getPresets().size(), 1u);
    EXPECT_DOUBLE_EQ(value(back, 0), 0.25);
    EXPECT_NE(bodyOf(back), nullptr);
    EXPECT_EQ(cables(), 1u);
    EXPECT_EQ(patchText(), done);
}

TEST_F(AddNodletCommandTest, UndoLeavesAnUnmodifiedPatchUnmodifiedThoughMakingTheModuleMarkedIt)
{
    LogCapture quiet;
    instance->setModifiedFlag(0);
    // Read before fresh() and handed to the command as the state to return to. The flag goes 0,
    // then 1 by the parameter, stays 1 on submit, and is 0 after the undo and 1 after the redo.
    const int32_t before = instance->getModifiedFlag();
    // Making the module (its parameters set) marks the patch before the
    // command exists, as on the canvas.
    Nodlet* added = fresh();
    added->setParameterFloat(added->getParameter(0), 0.5f);
    ASSERT_EQ(instance->getModifiedFlag(), 1);
    ASSERT_TRUE(history->submit(new AddNodletCommand(root, added, instance.get(), before)));
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(instance->getModifiedFlag(), 0);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(instance->getModifiedFlag(), 1);
}

TEST_F(AddNodletCommandTest, AGroupTakesTheReceivingGroupsSettingsWithItsChildren)
{
    LogCapture quiet;
    // A local that dies before the fixture is torn down: a module still pointing at it after the
    // add would be left with a dangling pointer. The checks therefore compare addresses, not
    // contents.
    DSPInfo other(96000, 128, 1024, 4, 0, 0);
    auto* group = new NodletGroup(nullptr);
    group->init(instance.get(), &other);
    Nodlet* inside = make("com.tarvik.Gain", group);
    ASSERT_EQ(inside->getDSPInfo(), &other);
    ASSERT_TRUE(history->submit(new AddNodletCommand(root, group, instance.get())));
    EXPECT_EQ(group->getDSPInfo(), root->getDSPInfo());
    EXPECT_EQ(inside->getDSPInfo(), root->getDSPInfo());
    EXPECT_EQ(group->getParentGroup(), root);
}

// Initialisation fails: the module it made is gone with the command.
class RefusingModule : public Nodlet {
public:
    // The flag belongs to the test and must outlive the module, whose destructor writes to it.
    explicit RefusingModule(bool* deleted) : deleted_(deleted) { declare("com.tarvik.test.Refusing", getInstanceName()); }
    ~RefusingModule() override { *deleted_ = true; }
    bool init(NodletContext*, DSPInfo*) override { return false; }
    void process() override {}

private:
    bool* deleted_;
};

TEST_F(AddNodletCommandTest, FailedInitialisationDeletesTheModuleItNeverAdded)
{
    bool deleted = false;
    auto* module = new RefusingModule(&deleted);
    // Taken before the submit, as the module is already deleted when that returns.
    const std::string uid = module->getUID();
    EXPECT_FALSE(history->submit(new AddNodletCommand(root, module, instance.get())));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(findNodletByUID(uid), nullptr);
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(history->size(), 0u);
    EXPECT_EQ(bodies(), 0u);
}

TEST_F(AddNodletCommandTest, DefaultPresetComesFromTheUserFolderThenTheBaseFolder)
{
    struct Case {
        const char* name;
        int userPresets;  // 0: no file
        int basePresets;
        size_t expected;
    };
    const Case cases[] = {
        {"user folder only", 2, 0, 2},
        {"base folder only", 0, 3, 3},
        {"user folder wins", 2, 3, 2},
        {"no file", 0, 0, 0},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder user;
        ScratchFolder base;
        // A count of 0 leaves the folder without any file, which is not the same as a file with no
        // presets.
        auto writePresets = [&](const ScratchFolder& where, int count) {
            if (!count)
                return;
            Nodlet* maker = fresh();
            maker->init(instance.get(), root->getDSPInfo());
            for (int k = 0; k < count; ++k)
                maker->addPreset(false, true);
            std::filesystem::create_directories(where / "presets/default");
            ASSERT_TRUE(PresetSerializer::savePresetsToFile(*maker, where / "presets/default/com.tarvik.Gain.nprs"));
            delete maker;
        };
        writePresets(user, c.userPresets);
        writePresets(base, c.basePresets);
        // The user folder is the first of the three; the base folder comes from the configuration
        // instead. With 2 presets in the first and 3 in the second, 2 are expected: one file wins
        // and the lists are not joined.
        ResourceFolders::setApplicationFolders({user.path(), "", ""});
        writeConfigStringValue(setting::Application_baseDir, base.path());

        Nodlet* module = fresh();
        module->init(instance.get(), root->getDSPInfo());
        AddNodletCommand::loadDefaultPreset(module);
        EXPECT_EQ(module->getPresets().size(), c.expected);
        if (c.expected) {
            // Loading also selects the first preset, number 0; starting from -1 shows that the
            // number was really read.
            int number = -1;
            module->getParameter(Nodlet::ParamPresetNumber)->getValue(number);
            EXPECT_EQ(number, 0);
        }
        delete module;
    }
    // Both settings are global and still name scratch folders that went out of scope with the last
    // round, so later tests must not find them.
    writeConfigStringValue(setting::Application_baseDir, "");
    ResourceFolders::reset();
}

} // namespace
} // namespace tarvik::test
