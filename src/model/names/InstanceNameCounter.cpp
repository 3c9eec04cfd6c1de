/*
 * Hands out numbers per type id from a map that holds the next number for each id, and joins them
 * to a default name; an id never taken has no entry and counts as 0.
 */
#include "model/names/InstanceNameCounter.h"

#include <limits>

namespace tarvik {

std::int32_t InstanceNameCounter::take(const std::string& typeId)
{
    // operator[] inserts a zero for a new id, so its first take returns 0 and leaves 1 stored.
    std::int32_t& counter = counters_[typeId];
    const std::int32_t n = counter;
    // Saturate rather than overflow; two billion modules of one type will not happen.
    if (counter < std::numeric_limits<std::int32_t>::max())
        ++counter;
    return n;
}

std::int32_t InstanceNameCounter::count(const std::string& typeId) const
{
    auto it = counters_.find(typeId);
    return it == counters_.end() ? 0 : it->second;
}

void InstanceNameCounter::clear()
{
    counters_.clear();
}

std::string InstanceNameCounter::instanceName(std::string_view defaultName, std::int32_t number)
{
    std::string name(defaultName);
    name += '_';
    name += std::to_string(number);
    if (name.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes);
    return name;
}

} // namespace tarvik
