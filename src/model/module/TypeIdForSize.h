#pragma once

#include "model/module/TypeIdFor.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace tarvik {

// For a class whose type ids end in a size: the id listed for key or, for a
// size no catalogue type uses (modules built directly), the id listed for
// like with its number replaced by size.
template <class Key, std::size_t N>
std::string typeIdForSize(const TypeIdFor<Key> (&ids)[N], const std::type_identity_t<Key>& key,
                          const std::type_identity_t<Key>& like, unsigned size)
{
    const std::string_view listed = typeIdFor(ids, key);
    if (!listed.empty())
        return std::string(listed);
    std::string_view id = typeIdFor(ids, like);
    while (!id.empty() && id.back() >= '0' && id.back() <= '9')
        id.remove_suffix(1);
    return std::string(id) + std::to_string(size);
}

} // namespace tarvik
