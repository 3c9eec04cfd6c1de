#include "model/parameters/RegisteredOwners.h"

namespace tarvik {

std::size_t RegisteredOwners::home(const Parameter* parameter) const
{
    // Fibonacci hashing: the pointer's bits spread over the whole table, so
    // objects that lie a fixed stride apart do not crowd a few slots.
    const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(parameter)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(mixed >> 32) & (slots_.size() - 1);
}

const RegisteredOwners::Slot* RegisteredOwners::find(const Parameter* parameter) const
{
    if (!parameter || slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(parameter);; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.parameter == parameter)
            return &slot;
        if (!slot.parameter)
            return nullptr;
    }
}

const ParameterSource* RegisteredOwners::ownerOf(const Parameter* parameter) const
{
    const Slot* slot = find(parameter);
    return slot ? slot->owner : nullptr;
}

void RegisteredOwners::grow()
{
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    count_ = 0;
    for (const Slot& slot : old)
        if (slot.parameter)
            insert(slot.parameter, slot.owner);
}

bool RegisteredOwners::insert(const Parameter* parameter, const ParameterSource* owner)
{
    if (!parameter)
        return false;
    if ((count_ + 1) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(parameter);; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.parameter == parameter)
            return false;
        if (!slot.parameter) {
            slot = Slot{parameter, owner};
            ++count_;
            return true;
        }
    }
}

bool RegisteredOwners::erase(const Parameter* parameter)
{
    const Slot* found = find(parameter);
    if (!found)
        return false;
    // Backward-shift deletion: the entries after the hole that may sit in it
    // move up, so no probe ever stops short at a hole left behind.
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = std::size_t(found - slots_.data());
    for (std::size_t at = (hole + 1) & mask; slots_[at].parameter; at = (at + 1) & mask) {
        const std::size_t want = home(slots_[at].parameter);
        // The entry may fill the hole when its home does not lie in (hole, at].
        const bool between = hole < at ? (want > hole && want <= at) : (want > hole || want <= at);
        if (!between) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole] = Slot{};
    --count_;
    return true;
}

void RegisteredOwners::clear()
{
    slots_.clear();
    count_ = 0;
}

} // namespace tarvik
