#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The shape of a unit window's preset menu, without the toolkit: menu paths
// ("User", "/Pads/Warm", "Drums/Kick") become items (id 1000 + preset index)
// in nested submenus. A path without '/' is a root item; a first-level
// folder's submenu has id 35100, deeper ones 35101 (the toolkit's menu gives
// folder items ids of its own: it takes none past 0x7fff); a leading '/'
// puts the first segment under the root. Paths come in byte order, so an
// existing path keeps its first index.
//
// GUI thread only (plain data).
class AUPresetMenuTree {
public:
    static constexpr int kFirstItemId = 1000;
    static constexpr int kTopFolderId = 35100;
    static constexpr int kSubFolderId = 35101;

    struct Node {
        bool folder = false;
        int id = 0;
        int presetIndex = -1;  // items only
        std::string text;      // menu text ('&' escaped for items)
        std::string label;     // the path's last segment as shown on the button
        std::vector<std::unique_ptr<Node>> children;
    };

    // Menu path -> preset index in index order; the first index of a path
    // stays.
    static void fill(std::map<std::string, int32_t>& paths, const std::map<int32_t, std::string>& menuPaths);
    explicit AUPresetMenuTree(const std::map<std::string, int32_t>& paths);

    const Node& root() const { return root_; }
    // The item of a preset index (searched through every submenu), or null.
    const Node* findItem(int presetIndex) const;
    // Every item id, in menu order.
    std::vector<int> itemIds() const;

    // A label of two or more characters that starts with '&' and another
    // character gets one more '&' ("&Word" -> "&&Word"); "&&Word" and "&"
    // stay as they are.
    static std::string itemText(const std::string& label);
    // What a button shows of a menu text: "&&" is one '&', a single '&'
    // (a mnemonic marker) goes.
    static std::string withoutMnemonics(const std::string& text);
    // Rename and Load act only on the last entry, the "User" slot.
    static bool isUserSlot(int presetIndex, size_t entries)
    {
        return entries > 0 && presetIndex == static_cast<int>(entries) - 1;
    }

private:
    Node* folderFor(const std::string& path);
    Node* appendFolder(Node* parent, int id, const std::string& text);

    Node root_;
    std::map<std::string, Node*> folders_;
};

} // namespace tarvik
