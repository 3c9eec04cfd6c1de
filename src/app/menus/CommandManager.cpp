/*
 * Turns the key bindings in the menu command rows into the toolkit's accelerator table.
 * initDefaults gathers them by key name in commands_, and buildAcceleratorTable copies that into
 * the fixed entries_ array, so the table must be rebuilt after commands_ changes.
 */
#include "app/menus/CommandManager.h"

#include "app/menus/MenuCommand.h"

#include <wx/defs.h>

#include <cstring>

namespace tarvik {

// Compares bytes, and on a shared beginning the shorter name comes first: "Open" before "Open As".
bool KeyCommandNameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = std::memcmp(a.data(), b.data(), n);
    return c != 0 ? c < 0 : a.size() < b.size();
}

CommandManager::CommandManager()
{
    initDefaults();
}

CommandManager::~CommandManager() = default;

int CommandManager::toolkitFlags(int32_t modifiers)
{
    int flags = wxACCEL_NORMAL;
    // Command and Control are both the Ctrl key here.
    if (modifiers & (MenuKey::kCommand | MenuKey::kControl))
        flags |= wxACCEL_CTRL;
    if (modifiers & MenuKey::kShift)
        flags |= wxACCEL_SHIFT;
    if (modifiers & MenuKey::kOption)
        flags |= wxACCEL_ALT;
    return flags;
}

void CommandManager::initDefaults()
{
    commands_.clear();
    // A row may carry several keys, each under its own name; a name met again replaces the earlier
    // binding.
    for (const MenuCommand& command : menuCommands())
        for (const MenuKey& key : command.keys)
            if (key.name)
                commands_[key.name] = KeyCommand{key.modifiers, key.keyCode, command.id, nullptr};
    buildAcceleratorTable();
}

void CommandManager::buildAcceleratorTable()
{
    // Entries beyond the current commands would otherwise keep old bindings, as the whole array
    // goes into the table.
    for (wxAcceleratorEntry& entry : entries_)
        entry.Set(wxACCEL_NORMAL, 0, 0);
    size_t next = 0;
    for (const auto& [name, command] : commands_) {
        // Commands beyond kCommandCount get no accelerator, which keeps the writes inside
        // entries_.
        if (next == kCommandCount)
            break;
        entries_[next++].Set(toolkitFlags(command.modifiers), command.keyCode, command.commandId, command.menuItem);
    }
    acceleratorTable_ = wxAcceleratorTable(int(kCommandCount), entries_);
}

} // namespace tarvik
