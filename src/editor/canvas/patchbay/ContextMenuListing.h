#pragma once
#include "model/registry/FactoryEntry.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

// One registry entry while a module-type listing of the context menus is
// built.
struct FactoryMenuEntry {
    int32_t entryIndex = 0;
    std::string typeId;
    std::string displayName;
    std::string palettePath;
    std::string lowerPath;

    // A strict weak order: by lower-cased palette path, then by type id.
    // Types of the same name in different categories all get items.
    bool operator<(const FactoryMenuEntry& other) const;
};

// The palette path with every ASCII upper-case letter lower-cased.
std::string lowerCaseCopy(const std::string& text);

// What a listing puts into the menus, in walk order. Pure logic; any thread.
struct ContextMenuListing {
    struct Item {
        std::string palettePath;  // the submenu is found or made for it
        int id = -1;              // -1: no item (over the limit, or no tab)
        std::string label;        // as the menu shows it (mnemonics kept)
        std::string typeId;
        bool overLimit = false;   // no item: the id would pass the limit
    };
    std::vector<Item> items;
    size_t records = 0;      // distinct records of the ordered set
    bool limitHit = false;

    // base 1000 and limit 29001 (canvas menu), 31999 and CanvasMenuIds::First (Replace).
    static ContextMenuListing build(const std::vector<FactoryEntry>& entries, int base, int limit);
    // A label of "&" and a second character other than "&" shows its
    // ampersands doubled; other labels are used as they are.
    static std::string menuLabel(const std::string& name);
};

} // namespace tarvik
