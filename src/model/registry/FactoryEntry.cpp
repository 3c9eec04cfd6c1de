/*
 * Defines how entries are ordered, and with it which ones the registry's maps and sets treat as
 * the same.
 */
#include "model/registry/FactoryEntry.h"

#include <algorithm>
#include <utility>

namespace tarvik {

FactoryEntry::FactoryEntry(std::string typeId_, std::string displayName_, std::string palettePath_,
                           std::string extra_, uint8_t flag_)
    : typeId(std::move(typeId_)), displayName(std::move(displayName_)),
      palettePath(std::move(palettePath_)), extra(std::move(extra_)), flag(flag_)
{
}

namespace {

// Byte i of the joined key (type id then palette path) without building it.
inline unsigned char keyByte(const FactoryEntry& e, size_t i)
{
    // The index must be below the two lengths added together.
    return i < e.typeId.size() ? static_cast<unsigned char>(e.typeId[i])
                               : static_cast<unsigned char>(e.palettePath[i - e.typeId.size()]);
}

} // namespace

bool FactoryEntry::operator<(const FactoryEntry& other) const
{
    const size_t n = typeId.size() + palettePath.size();
    const size_t m = other.typeId.size() + other.palettePath.size();
    const size_t common = std::min(n, m);
    // Type id "AB" with path "C" compares as "ABC", so it sorts before "AB" with "D". If one key
    // runs out first, the shorter sorts first.
    for (size_t i = 0; i < common; ++i) {
        unsigned char a = keyByte(*this, i);
        unsigned char b = keyByte(other, i);
        if (a != b)
            return a < b;
    }
    return n < m;
}

} // namespace tarvik
