#include "widgets/buttons/TreeSearch.h"

#include <glib.h>

namespace tarvik {

std::string TreeSearch::upperCase(const std::string& text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    std::string out;
    out.reserve(text.size());
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        char buffer[8];
        const gint length = g_unichar_to_utf8(g_unichar_toupper(g_utf8_get_char(p)), buffer);
        out.append(buffer, static_cast<size_t>(length));
    }
    return out;
}

bool TreeSearch::matches(const std::string& text, const std::string& search)
{
    return upperCase(text).find(upperCase(search)) != std::string::npos;
}

TreeSearch::Item TreeSearch::searchFrom(const Tree& tree, Item item, const std::string& upperSearch)
{
    if (upperCase(tree.text(item)).find(upperSearch) != std::string::npos)
        return item;
    for (Item child = tree.firstChild(item); child; child = tree.nextSibling(child))
        if (Item found = searchFrom(tree, child, upperSearch))
            return found;
    return nullptr;
}

TreeSearch::Item TreeSearch::nextUp(const Tree& tree, Item item)
{
    Item parent = tree.parent(item);
    if (!parent)
        return nullptr;
    if (Item sibling = tree.nextSibling(parent))
        return sibling;
    if (parent != tree.root())
        return nextUp(tree, parent);
    return nullptr;
}

TreeSearch::Item TreeSearch::findNext(const Tree& tree, Item selected, const std::string& search)
{
    Item root = tree.root();
    if (!root)
        return nullptr;
    const std::string upperSearch = upperCase(search);
    Item current = selected ? selected : root;

    Item start = nullptr;
    if (current == root) {
        start = root;
    } else {
        start = tree.firstChild(current);
        if (!start)
            start = tree.nextSibling(current);
        if (!start)
            start = nextUp(tree, current);
        if (!start)
            start = root;
    }

    for (Item s = start; s;) {
        if (Item found = searchFrom(tree, s, upperSearch))
            return found;
        Item next = tree.nextSibling(s);
        s = next ? next : nextUp(tree, s);
    }
    // A new search (the selection is no match of it: another search's, or
    // the user's own) goes on from the top, so that a match before the
    // selection is found too; going from match to match, the root still
    // stands between the last match and the first.
    if (start != root && upperCase(tree.text(current)).find(upperSearch) == std::string::npos)
        if (Item found = searchFrom(tree, root, upperSearch))
            return found;
    return root;
}

} // namespace tarvik
