#pragma once
#include <string>

namespace tarvik {

// The search of TreeSearcher on any tree: depth first, an item before its
// children; an item matches when its text, upper-cased character by
// character (Unicode mapping), contains the upper-cased search text (the
// empty text matches everything). Pure logic over the Tree interface, tested
// without a display. GUI thread.
class TreeSearch {
public:
    // An item of the tree; null means none.
    using Item = void*;

    class Tree {
    public:
        virtual ~Tree() = default;
        virtual Item root() const = 0;
        virtual Item parent(Item item) const = 0;
        virtual Item firstChild(Item item) const = 0;
        virtual Item nextSibling(Item item) const = 0;
        // UTF-8.
        virtual std::string text(Item item) const = 0;
    };

    static bool matches(const std::string& text, const std::string& search);
    static std::string upperCase(const std::string& text);

    // The next match after the selected item (null: nothing selected, which
    // starts at the root). When nothing matches after it: the first match
    // from the root when the selected item is no match itself (a new
    // search), else the root, and the following search then starts at the
    // root again (its own text first). Null only for a tree without a root.
    static Item findNext(const Tree& tree, Item selected, const std::string& search);

private:
    static Item searchFrom(const Tree& tree, Item item, const std::string& upperSearch);
    static Item nextUp(const Tree& tree, Item item);
};

} // namespace tarvik
