#pragma once
#include "util/Singleton.h"

#include <wx/accel.h>

#include <cstdint>
#include <map>
#include <string>

class wxMenuItem;

namespace tarvik {

// One named key binding: the same fields, in the same order, as a toolkit
// accelerator entry. modifiers: 8 Command, 4 Shift, 2 Control, 1 Option
// (sums combine them); keyCode: the upper-case character for letters and
// digits, else the toolkit's key code.
struct KeyCommand {
    int32_t modifiers = 0;
    int32_t keyCode = 0;
    int32_t commandId = 0;
    wxMenuItem* menuItem = nullptr;
};

// Byte order on unsigned characters; a prefix sorts first.
struct KeyCommandNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The application's named keyboard commands and the accelerator table the
// main window installs from them, so that these keys reach the window's
// command handlers with or without a menu item. The bindings are fixed
// defaults (the keys of menuCommands()), never read from or written to the
// settings.
//
// On this platform Command and Control are both the Ctrl key and Option is
// Alt.
//
// GUI thread only.
class CommandManager : public Singleton<CommandManager> {
public:
    static constexpr size_t kCommandCount = 39;

    // Empties the bindings, sets the defaults and builds the table.
    void initDefaults();
    // Rebuilds the accelerator table from the bindings in name order.
    void buildAcceleratorTable();

    const wxAcceleratorTable& getAcceleratorTable() const { return acceleratorTable_; }
    const std::map<std::string, KeyCommand, KeyCommandNameLess>& getCommands() const { return commands_; }
    // The entries of the last build, in table order.
    const wxAcceleratorEntry* entries() const { return entries_; }

    // The toolkit's accelerator flags for a binding's modifiers.
    static int toolkitFlags(int32_t modifiers);

protected:
    CommandManager();
    ~CommandManager() override;
    friend class Singleton<CommandManager>;

private:
    wxAcceleratorTable acceleratorTable_;
    std::map<std::string, KeyCommand, KeyCommandNameLess> commands_;
    wxAcceleratorEntry entries_[kCommandCount];
};

} // namespace tarvik
