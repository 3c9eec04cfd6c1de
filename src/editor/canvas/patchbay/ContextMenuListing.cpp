/*
 * Turns the registry's entries into a sorted list of menu items with command ids. An ordered set
 * sorts the entries and drops duplicates, then one pass gives each remaining record its id and
 * label.
 */
#include "editor/canvas/patchbay/ContextMenuListing.h"

#include <cstring>

namespace tarvik {

namespace {

// Byte-wise up to the first NUL, as the menus always compared.
int compareC(const std::string& a, const std::string& b)
{
    return std::strcmp(a.c_str(), b.c_str());
}

} // namespace

bool FactoryMenuEntry::operator<(const FactoryMenuEntry& other) const
{
    const int byPath = compareC(lowerPath, other.lowerPath);
    if (byPath != 0)
        return byPath < 0;
    return compareC(typeId, other.typeId) < 0;
}

std::string lowerCaseCopy(const std::string& text)
{
    std::string out = text;
    // Bytes outside A to Z stay as they are, so UTF-8 sequences survive.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string ContextMenuListing::menuLabel(const std::string& name)
{
    if (name.size() < 2 || name[0] != '&' || name[1] == '&')
        return name;
    // "&Gate" becomes "&&Gate" and "&A&B" becomes "&&A&&B", while "A&B" has already been returned
    // unchanged.
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

ContextMenuListing ContextMenuListing::build(const std::vector<FactoryEntry>& entries, int base, int limit)
{
    std::set<FactoryMenuEntry> sorted;
    for (size_t i = 0; i < entries.size(); ++i) {
        const FactoryEntry& e = entries[i];
        sorted.insert(FactoryMenuEntry{int32_t(i), e.getTypeId(), e.getDisplayName(), e.getPalettePath(),
                                       lowerCaseCopy(e.getPalettePath())});
    }
    ContextMenuListing listing;
    listing.records = sorted.size();
    for (const FactoryMenuEntry& record : sorted) {
        Item item{record.palettePath, -1, {}, record.typeId};
        // The id follows the index in entries, not the sorted place. With base 31999 and limit
        // 60000, index 28000 gets 59999 and index 28001 is refused. The wide type keeps the sum
        // from overflowing before the test.
        const long long id = (long long)record.entryIndex + base;
        const size_t tab = record.palettePath.rfind('\t');
        if (id >= limit)
            listing.limitHit = item.overLimit = true;
        else if (tab != std::string::npos) {
            item.id = int(id);
            item.label = menuLabel(record.palettePath.substr(tab + 1));
        }
        listing.items.push_back(std::move(item));
    }
    return listing;
}

} // namespace tarvik
