#pragma once
#include <map>
#include <string>
#include <vector>

namespace tarvik {

// The layout of a VST 3 window's preset menu, without the toolkit: presets
// by menu name (sorted, one index each) become items with id index + 1000;
// a name "a/b/c" lands as item "c" in the submenu "b" of the submenu "a"
// (folders made on first use, a first-level one with id 35100, a deeper one
// with 35101, placed where their first preset comes). An item's label that
// begins with a single "&" gets another in front, so the toolkit shows the
// ampersand instead of taking it as a mnemonic.
//
// Pure; any thread.
class PresetMenuPlan {
public:
    static constexpr int kFirstItemId = 1000;
    static constexpr int kFolderId = 35100;
    static constexpr int kSubFolderId = 35101;

    // One step of building the menu, in order: a folder (a submenu appended
    // to its parent) or an item. Paths are "/"-separated; "" is the menu.
    struct Entry {
        bool folder = false;
        std::string parent;
        std::string path;   // folders: their own path
        std::string label;  // the text as named (for the preset button)
        std::string text;   // the text the menu shows
        int id = 0;
        int index = -1;     // items: the preset index
    };

    static std::vector<Entry> plan(const std::map<std::string, int>& presets);
    // The menu text of an item label.
    static std::string itemText(const std::string& label);

private:
    static const std::string& folderOf(const std::string& name, std::vector<Entry>& out,
                                       std::map<std::string, std::string>& made);
};

} // namespace tarvik
