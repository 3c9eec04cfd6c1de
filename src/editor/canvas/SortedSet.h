#pragma once
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tarvik {

// A set filled once and then only asked, as one sorted array: a removal of
// thousands of bodies and cables asks of each scene object whether it goes,
// and a node-based set would make and free a heap block for each element.
// add() every element, seal() once, then count().
template <typename T, typename Less = std::less<T>>
class SortedSet {
public:
    explicit SortedSet(Less less = Less()) : less_(std::move(less)) {}
    void reserve(std::size_t n) { items_.reserve(n); }
    void add(T value) { items_.push_back(std::move(value)); }
    void seal()
    {
        std::sort(items_.begin(), items_.end(), less_);
        items_.erase(std::unique(items_.begin(), items_.end(),
                                 [this](const T& a, const T& b) { return !less_(a, b) && !less_(b, a); }),
                     items_.end());
    }
    bool count(const T& value) const { return std::binary_search(items_.begin(), items_.end(), value, less_); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<T> items_;
    Less less_;
};

} // namespace tarvik
