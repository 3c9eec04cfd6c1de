/*
 * Turns a flat map of preset paths into nested menu nodes and converts between labels and menu
 * text. The constructor takes the paths in map order and makes each folder when a path first needs
 * it, remembering it by its full path so that later paths share it. Nodes are owned by their
 * parent's children, while the folder map holds plain pointers to them. Lookups and id lists walk
 * the finished tree depth first.
 */
#include "widgets/plugins/au/AUPresetMenuTree.h"

namespace tarvik {

void AUPresetMenuTree::fill(std::map<std::string, int32_t>& paths, const std::map<int32_t, std::string>& menuPaths)
{
    paths.clear();
    // emplace ignores a path already present, and the source map runs by rising index: "Pads/A" at
    // 2 and 5 keeps 2.
    for (const auto& [index, path] : menuPaths)
        paths.emplace(path, index);
}

AUPresetMenuTree::AUPresetMenuTree(const std::map<std::string, int32_t>& paths)
{
    root_.folder = true;
    // The empty key stands for the root, so "/Lead", whose folder part is empty, lands there.
    folders_[""] = &root_;
    for (const auto& [path, index] : paths) {
        const size_t slash = path.rfind('/');
        Node* menu = slash == std::string::npos ? &root_ : folderFor(path);
        auto item = std::make_unique<Node>();
        item->id = kFirstItemId + index;
        item->presetIndex = index;
        item->label = slash == std::string::npos ? path : path.substr(slash + 1);
        item->text = itemText(item->label);
        menu->children.push_back(std::move(item));
    }
}

AUPresetMenuTree::Node* AUPresetMenuTree::appendFolder(Node* parent, int id, const std::string& text)
{
    auto folder = std::make_unique<Node>();
    folder->folder = true;
    folder->id = id;
    folder->text = text;
    folder->label = text;
    // Taken before the move empties folder. It stays valid as children grows, since the vector
    // moves the owning pointers and not the nodes.
    Node* made = folder.get();
    parent->children.push_back(std::move(folder));
    return made;
}

// Returns the folder that holds path's last segment, making missing ones from the top down. For
// "A/B/C" the folder is "A/B"; the call for "A/B" makes or finds "A", then "B" is appended under
// it and stored as "A/B".
AUPresetMenuTree::Node* AUPresetMenuTree::folderFor(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        // A first-level folder named by the whole text.
        auto found = folders_.find(path);
        if (found != folders_.end())
            return found->second;
        Node* made = appendFolder(&root_, kTopFolderId, path);
        folders_[path] = made;
        return made;
    }
    const std::string folder = path.substr(0, slash);
    auto found = folders_.find(folder);
    if (found != folders_.end())
        return found->second;
    Node* parent = folderFor(folder);
    // For "Drums/Kick" the recursive call got "Drums", which has no slash, and has already made
    // that folder; appending here would nest a second one inside it.
    if (folder.find('/') == std::string::npos)
        return parent;
    Node* made = appendFolder(parent, kSubFolderId, folder.substr(folder.rfind('/') + 1));
    folders_[folder] = made;
    return made;
}

namespace {

const AUPresetMenuTree::Node* findPresetItem(const AUPresetMenuTree::Node& menu, int presetIndex)
{
    for (const auto& child : menu.children) {
        if (!child->folder && child->presetIndex == presetIndex)
            return child.get();
        if (child->folder)
            if (const AUPresetMenuTree::Node* found = findPresetItem(*child, presetIndex))
                return found;
    }
    return nullptr;
}

void collectPresetItemIds(const AUPresetMenuTree::Node& menu, std::vector<int>& out)
{
    for (const auto& child : menu.children) {
        if (child->folder)
            collectPresetItemIds(*child, out);
        else
            out.push_back(child->id);
    }
}

} // namespace

const AUPresetMenuTree::Node* AUPresetMenuTree::findItem(int presetIndex) const
{
    return findPresetItem(root_, presetIndex);
}

std::vector<int> AUPresetMenuTree::itemIds() const
{
    std::vector<int> ids;
    collectPresetItemIds(root_, ids);
    return ids;
}

std::string AUPresetMenuTree::itemText(const std::string& label)
{
    if (label.size() >= 2 && label[0] == '&' && label[1] != '&')
        return "&" + label;
    return label;
}

std::string AUPresetMenuTree::withoutMnemonics(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            // Steps over the second '&' of a pair so it is not read as a marker: "R&&B" gives
            // "R&B", "&Lead" gives "Lead".
            ++i;
        }
    }
    return out;
}

} // namespace tarvik
