#pragma once

#include <cstddef>
#include <utility>

namespace tarvik {

// The type ids of a module class are written once, in the class. A class
// that builds one type names it:
//     static constexpr const char* kTypeId = "com.tarvik.Gate";
// A class that builds several lists them, each with the constructor value
// that selects it, in catalogue order:
//     static constexpr TypeIdFor<std::int32_t> kTypeIds[] = {{512, "com.tarvik.LookupTable"}, ...};
// Its constructor declares typeIdFor(kTypeIds, value); its family's
// registration lines and its panel take the ids from the same list.
template <class Key>
struct TypeIdFor {
    Key key;
    const char* typeId;
};

// The id listed for key, or "" for a value no catalogue type uses.
template <class Key, std::size_t N>
constexpr const char* typeIdFor(const TypeIdFor<Key> (&ids)[N], const Key& key)
{
    for (const TypeIdFor<Key>& id : ids)
        if (id.key == key)
            return id.typeId;
    return "";
}

} // namespace tarvik
