#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

namespace tarvik {

class Nodlet;

// The parameter ids a module window must refresh on its next GUI tick.
// Producers mark ids from any thread without waiting, locking or
// allocating (one atomic OR per id), so no change is ever dropped; the GUI
// tick takes the marks out in one pass. Module ids 0 .. capacity-1 have a bit
// each; a larger id sets one "beyond" mark, and the tick then reports every
// module id at or past the capacity (the caller lists them). Built-in ids -1
// to -63 have a bit each; -1 ("all") also marks every module id.
//
// Threads: mark from any thread (lock-free); take on the GUI thread only.
class ChangedParameterIds {
public:
    explicit ChangedParameterIds(int capacity);

    // Any thread; wait-free.
    void mark(int id);
    // GUI thread: moves every mark into the sets (ascending, each once) and
    // clears it. beyondCapacity is set when an id at or past the capacity
    // was marked; allModules when -1 was.
    void take(std::set<int>& builtIn, std::set<int>& modules, bool& beyondCapacity, bool& allModules);
    // take, with the module ids past the capacity (or every one, after -1)
    // listed from the module's parameters.
    void takeFor(Nodlet* module, std::set<int>& builtIn, std::set<int>& modules);
    bool empty() const;
    int capacity() const { return capacity_; }

    // Room for a bit per parameter id the module has now.
    static int capacityFor(Nodlet* module);

private:
    int capacity_;
    int words_;
    std::unique_ptr<std::atomic<uint64_t>[]> moduleBits_;
    std::atomic<uint64_t> builtInBits_{0};
    std::atomic<bool> beyond_{false};
    std::atomic<bool> all_{false};
};

} // namespace tarvik
