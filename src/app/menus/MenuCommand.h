#pragma once
#include <cstdint>
#include <span>

class wxCommandEvent;

namespace tarvik {

class MainWindowCommands;
class NodletMainWindow;

// A default key of a menu command: its name among the key bindings
// (CommandManager), the modifiers (8 Command, 4 Shift, 2 Control, 1 Option)
// and the key code (the upper-case character for letters and digits, else
// the toolkit's key code).
struct MenuKey {
    static constexpr int32_t kCommand = 8;
    static constexpr int32_t kShift = 4;
    static constexpr int32_t kControl = 2;
    static constexpr int32_t kOption = 1;

    const char* name = nullptr;
    int32_t modifiers = 0;
    int32_t keyCode = 0;
};

// One command of the main window's menus, tool bar and keys: its id (a
// MenuIds value), who carries it out and its default keys. A new menu
// command is a row of menuCommands() plus its handler.
struct MenuCommand {
    using CommandsHandler = void (MainWindowCommands::*)(wxCommandEvent&);
    using WindowHandler = void (NodletMainWindow::*)(wxCommandEvent&);

    int id = 0;
    // The handler of MainWindowCommands; null for the main window's own
    // document and processing commands.
    CommandsHandler commands = nullptr;
    // When set, the main window runs this in place of commands.
    WindowHandler window = nullptr;
    MenuKey keys[2] = {};
};

// Every menu command, in menu order. The main window binds each row,
// MainWindowCommands::bindTo the rows it carries out, and CommandManager
// takes its default keys from them. GUI thread only.
std::span<const MenuCommand> menuCommands();

} // namespace tarvik
