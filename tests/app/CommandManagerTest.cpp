/*
 * Checks the keyboard bindings from both ends: made-up key events go through the wxWidgets
 * accelerator table, and the table's entries are compared one by one with the map of named
 * commands they come from. The manager is a shared instance, so the fixture destroys it after each
 * test and the next call to instance() starts anew. The order of names decides the order of the
 * table, and a separate test pins the comparison itself without a manager.
 */
#include "app/menus/CommandManager.h"

#include <wx/event.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {
namespace {

class CommandManagerTest : public ::testing::Test {
protected:
    void TearDown() override { CommandManager::destroy(); }

    // The command a key with the modifiers (wxMOD_*) sends through the
    // table; -1 for none.
    static int commandFor(int keyCode, int modifiers)
    {
        // The event is filled in by hand, with no window behind it. Control with Shift, for
        // example, sets those two fields and leaves Alt false, and the lookup compares this exact
        // combination.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = keyCode;
        key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        key.m_altDown = (modifiers & wxMOD_ALT) != 0;
        return CommandManager::instance()->getAcceleratorTable().GetCommand(key);
    }
};

TEST_F(CommandManagerTest, KeysSendTheirCommandsAndNothingElse)
{
    struct Case {
        int key;
        int modifiers;
        int command;
    };
    // Two keys may share a command, as Ctrl+Up and Page Up do with 1040, and one key may have two,
    // as Up sends 1038 when pressed alone. An extra modifier is no match: Ctrl+Q sends 1001,
    // Ctrl+Alt+Q nothing.
    const Case cases[] = {
        {'Z', wxMOD_CONTROL, 5007},
        {'Z', wxMOD_CONTROL | wxMOD_SHIFT, 5008},
        {'Z', 0, -1},
        {WXK_SPACE, wxMOD_CONTROL, 1030},
        {WXK_SPACE, 0, -1},
        {WXK_UP, wxMOD_CONTROL, 1040},
        {WXK_UP, 0, 1038},
        {WXK_UP, wxMOD_SHIFT, -1},  // every modifier must match
        {WXK_PAGEUP, 0, 1040},
        {WXK_DOWN, wxMOD_CONTROL, 1041},
        {WXK_PAGEDOWN, 0, 1041},
        {WXK_BACK, 0, 1034},
        {WXK_DELETE, 0, 1034},
        {WXK_F2, 0, 1045},
        {WXK_TAB, 0, 1044},
        {WXK_ESCAPE, 0, 1043},
        {WXK_HOME, 0, 1042},
        {'A', wxMOD_CONTROL, 1035},
        {'D', wxMOD_CONTROL, 1028},
        {'[', wxMOD_CONTROL, 1068},
        {']', wxMOD_CONTROL, 1069},
        {'1', wxMOD_CONTROL, 1059},
        {'2', wxMOD_CONTROL, 1060},
        {'3', wxMOD_CONTROL, 1061},
        {'Q', wxMOD_CONTROL, 1001},
        {'Q', wxMOD_CONTROL | wxMOD_ALT, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandFor(c.key, c.modifiers), c.command) << "key " << c.key << " modifiers " << c.modifiers;
}

TEST_F(CommandManagerTest, TableListsTheBindingsInNameOrder)
{
    CommandManager* manager = CommandManager::instance();
    const auto& commands = manager->getCommands();
    // The test stops here on a wrong count, because the fixed positions and the entry array below
    // are read without further bounds checks.
    ASSERT_EQ(commands.size(), CommandManager::kCommandCount);
    std::vector<std::string> names;
    for (const auto& [name, command] : commands)
        names.push_back(name);
    EXPECT_EQ(names.front(), "Copy");
    EXPECT_EQ(names[1], "Copy+Paste");
    EXPECT_EQ(names.back(), "Undo");
    // A name sorts before the longer names that start with it.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // Adding one asks for direct neighbours, not merely for the right order.
    EXPECT_EQ(at("Scene Zoom In") + 1, at("Scene Zoom In 2"));
    EXPECT_EQ(at("Delete") + 1, at("Delete2"));

    // The table's entries follow the same order, the modifiers turned into
    // the toolkit's (Command and Control both Ctrl).
    const wxAcceleratorEntry* entries = manager->entries();
    EXPECT_EQ(entries[0].GetCommand(), 5032);
    EXPECT_EQ(entries[0].GetFlags(), wxACCEL_CTRL);
    // The last entry belongs to Undo, the last name, and carries the 5007 that Ctrl+Z sends.
    EXPECT_EQ(entries[CommandManager::kCommandCount - 1].GetCommand(), 5007);
    // The index moves in step with the map, so an entry out of order shows up under the name where
    // it first differs.
    size_t i = 0;
    for (const auto& [name, command] : commands) {
        EXPECT_EQ(entries[i].GetKeyCode(), command.keyCode) << name;
        EXPECT_EQ(entries[i].GetCommand(), command.commandId) << name;
        EXPECT_EQ(command.menuItem, nullptr) << name;
        ++i;
    }
    // The map keeps the modifiers as they were bound; they are turned into the toolkit's flags
    // only for the table.
    EXPECT_EQ(commands.at("Redo").modifiers, 12);
    EXPECT_EQ(commands.at("Play - Stop").modifiers, 2);

    // Building again gives the same table.
    manager->buildAcceleratorTable();
    EXPECT_EQ(commandFor('Z', wxMOD_CONTROL | wxMOD_SHIFT), 5008);
}

TEST(KeyCommandNameLessTest, ComparesUnsignedBytesWithPrefixesFirst)
{
    const KeyCommandNameLess less;
    EXPECT_TRUE(less("Scene", "Scene Up"));
    EXPECT_FALSE(less("Scene Up", "Scene"));
    // The first byte is 0xC3, 195 when unsigned and so above 'Z' at 90. Compared as signed char it
    // would be -61 and sort first.
    EXPECT_TRUE(less("Z", "\xC3\x84"));  // a byte above 127 sorts last
    EXPECT_TRUE(less("Copy", "Copy+Paste"));
    EXPECT_TRUE(less("Copy+Paste", "Cut"));
    // A name must not be less than itself, or an ordered map could not recognise equal keys.
    EXPECT_FALSE(less("Undo", "Undo"));
}

} // namespace
} // namespace tarvik
