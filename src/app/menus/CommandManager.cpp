#include "app/menus/CommandManager.h"

#include <wx/defs.h>

#include <cstring>

namespace tarvik {

namespace {

constexpr int32_t kCommand = 8;
constexpr int32_t kShift = 4;
constexpr int32_t kControl = 2;
constexpr int32_t kOption = 1;

struct Default {
    const char* name;
    int32_t modifiers;
    int32_t keyCode;
    int32_t commandId;
};

// In the order they are set.
constexpr Default kDefaults[] = {
    {"Parameter Pool", kCommand, 'P', 1010},
    {"Media Pool", kCommand, 'E', 1009},
    {"Save", kCommand, 'S', 1004},
    {"New", kCommand, 'N', 1002},
    {"Group Selected Nodlets", kCommand, 'G', 1070},
    {"Open", kCommand, 'O', 1003},
    {"Quit", kCommand, 'Q', 1001},
    {"Undo", kCommand, 'Z', wxID_UNDO},
    {"Redo", kCommand | kShift, 'Z', wxID_REDO},
    {"Palette", kCommand, 'B', 1011},
    {"Cut", kCommand, 'X', wxID_CUT},
    {"Copy", kCommand, 'C', wxID_COPY},
    {"Paste", kCommand, 'V', wxID_PASTE},
    {"Copy+Paste", kCommand, 'D', 1028},
    {"Delete", 0, WXK_DELETE, 1034},
    {"Delete2", 0, WXK_BACK, 1034},
    {"Select All", kCommand, 'A', 1035},
    {"Scene Parent", 0, WXK_TAB, 1044},
    {"Find nodlet", kCommand, 'F', 1046},
    {"Mode Processing", kCommand, '1', 1059},
    {"Mode Mute", kCommand, '2', 1060},
    {"Mode Bypass", kCommand, '3', 1061},
    {"Group Properties", kCommand, '9', 1062},
    {"Group Parameters", kCommand, '0', 1063},
    {"Monitoring", kCommand, '8', 1064},
    {"Locate Parameters Source", kCommand, '[', 1068},
    {"Locate Parameters Target", kCommand, ']', 1069},
    {"Scene Rename", 0, WXK_F2, 1045},
    {"Scene Home", 0, WXK_HOME, 1042},
    {"Scene Unselect All", 0, WXK_ESCAPE, 1043},
    {"Scene Zoom In", kControl, WXK_UP, 1040},
    {"Scene Zoom Out", kControl, WXK_DOWN, 1041},
    {"Scene Zoom In 2", 0, WXK_PAGEUP, 1040},
    {"Scene Zoom Out 2", 0, WXK_PAGEDOWN, 1041},
    {"Scene Left", 0, WXK_LEFT, 1036},
    {"Scene Right", 0, WXK_RIGHT, 1037},
    {"Scene Up", 0, WXK_UP, 1038},
    {"Scene Down", 0, WXK_DOWN, 1039},
    {"Play - Stop", kControl, WXK_SPACE, 1030},
};
static_assert(std::size(kDefaults) == CommandManager::kCommandCount);

} // namespace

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
    if (modifiers & (kCommand | kControl))
        flags |= wxACCEL_CTRL;
    if (modifiers & kShift)
        flags |= wxACCEL_SHIFT;
    if (modifiers & kOption)
        flags |= wxACCEL_ALT;
    return flags;
}

void CommandManager::initDefaults()
{
    commands_.clear();
    for (const Default& binding : kDefaults)
        commands_[binding.name] = KeyCommand{binding.modifiers, binding.keyCode, binding.commandId, nullptr};
    buildAcceleratorTable();
}

void CommandManager::buildAcceleratorTable()
{
    for (wxAcceleratorEntry& entry : entries_)
        entry.Set(wxACCEL_NORMAL, 0, 0);
    size_t next = 0;
    for (const auto& [name, command] : commands_) {
        if (next == kCommandCount)
            break;
        entries_[next++].Set(toolkitFlags(command.modifiers), command.keyCode, command.commandId, command.menuItem);
    }
    acceleratorTable_ = wxAcceleratorTable(int(kCommandCount), entries_);
}

} // namespace tarvik
