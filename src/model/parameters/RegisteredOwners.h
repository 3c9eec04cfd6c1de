#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

class Parameter;
class ParameterSource;

// The parameter pool's record of each registered parameter and the owner it
// was registered with: an open-addressed table of pointer pairs in one
// array, so a look-up reads one or two cache lines however many parameters
// a patch registers (a node table's scattered nodes leave the caches in a
// large patch, and every module entering or leaving looks up each of its
// parameters).
//
// Not thread-safe: the pool guards it.
class RegisteredOwners {
public:
    // False when the parameter is there already; null is never stored.
    bool insert(const Parameter* parameter, const ParameterSource* owner);
    // False when it was not there.
    bool erase(const Parameter* parameter);
    bool contains(const Parameter* parameter) const { return find(parameter) != nullptr; }
    // The owner the parameter was registered with; null when not registered.
    const ParameterSource* ownerOf(const Parameter* parameter) const;
    std::size_t size() const { return count_; }
    void clear();

private:
    struct Slot {
        const Parameter* parameter = nullptr;
        const ParameterSource* owner = nullptr;
    };
    std::size_t home(const Parameter* parameter) const;
    const Slot* find(const Parameter* parameter) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t count_ = 0;
};

} // namespace tarvik
