#pragma once
#include <cstddef>
#include <vector>

namespace tarvik {

class Parameter;

// The parameters one announcement reaches, in order. Entries live on a fixed
// stack of the calling thread, so that a walk allocates nothing (announcements
// run on the processing thread too); an announcement made from inside another
// (an owner announcing from parameterChanged) stacks above it. Only a walk
// that finds the thread's stack full keeps its further entries on the heap.
//
// Threads: a walk is used on the thread that made it, and walks on one
// thread end in the reverse order of their start (they are scoped).
class ParameterWalk {
public:
    // Entries of the fixed stack of each thread.
    static constexpr size_t kStackEntries = 1024;

    ParameterWalk();
    ~ParameterWalk();
    ParameterWalk(const ParameterWalk&) = delete;
    ParameterWalk& operator=(const ParameterWalk&) = delete;

    void push_back(Parameter* parameter);
    size_t size() const { return onStack_ + spilled_.size(); }
    Parameter* operator[](size_t index) const;

private:
    size_t base_;
    size_t onStack_ = 0;
    std::vector<Parameter*> spilled_;
};

} // namespace tarvik
