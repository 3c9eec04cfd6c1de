/*
 * Turns a sorted map of preset names into a flat list of menu-building steps. plan walks the names
 * once; for a name with a slash, folderOf first appends the folders still to be made, so a submenu
 * comes before its contents and the list can be carried out front to back.
 */
#include "widgets/plugins/vst3/PresetMenuPlan.h"

namespace tarvik {

std::string PresetMenuPlan::itemText(const std::string& label)
{
    // "&Bass" becomes "&&Bass"; "&&Bass" is already escaped and a lone "&" has no letter to mark,
    // so both stay as they are.
    if (label.size() >= 2 && label[0] == '&' && label[1] != '&')
        return "&" + label;
    return label;
}

// The folder menu a name goes in, made (with its own parents) on first use:
// "a" for "a/x", "a/b" for "a/b/c". made maps a made folder to itself.
const std::string& PresetMenuPlan::folderOf(const std::string& name, std::vector<Entry>& out,
                                            std::map<std::string, std::string>& made)
{
    static const std::string menu;
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? name : name.substr(0, slash);
    // A name such as "/x" has an empty folder part and goes straight into the menu.
    if (slash != std::string::npos && folder.empty())
        return menu;
    if (auto it = made.find(folder); it != made.end())
        return it->second;
    const size_t parentSlash = folder.rfind('/');
    Entry entry;
    entry.folder = true;
    entry.path = folder;
    if (parentSlash == std::string::npos) {
        entry.parent = "";
        entry.label = folder;
        entry.id = kFolderId;
    } else {
        // The recursion appends missing parents before this entry. For "a/b/c" the folder is
        // "a/b"; the inner call gets "a/b", appends "a" and returns it as the parent of "b".
        entry.parent = folderOf(folder, out, made);
        entry.label = folder.substr(parentSlash + 1);
        entry.id = kSubFolderId;
    }
    entry.text = entry.label;
    out.push_back(entry);
    return made.emplace(folder, folder).first->second;
}

std::vector<PresetMenuPlan::Entry> PresetMenuPlan::plan(const std::map<std::string, int>& presets)
{
    std::vector<Entry> out;
    std::map<std::string, std::string> made;
    for (const auto& [name, index] : presets) {
        Entry item;
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) {
            item.label = name;
        } else {
            item.parent = folderOf(name, out, made);
            item.label = name.substr(slash + 1);
        }
        item.text = itemText(item.label);
        item.id = index + kFirstItemId;
        item.index = index;
        out.push_back(item);
    }
    return out;
}

} // namespace tarvik
