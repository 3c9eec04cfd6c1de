/*
 * Collects parameter ids in atomic bit words, so several marks of one id between two ticks come
 * out as one entry. Producers go through mark; the GUI tick calls empty, then takeFor, which
 * drains the words with take and lists from the module's parameters what the two flags stand for.
 */
#include "widgets/windows/ChangedParameterIds.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"

#include <algorithm>
#include <vector>

namespace tarvik {

// At least 64 ids get a bit, and the word count is rounded up: a capacity of 70 needs (70 + 63) /
// 64 = 2 words.
ChangedParameterIds::ChangedParameterIds(int capacity)
    : capacity_(capacity < 64 ? 64 : capacity)
    , words_((capacity_ + 63) / 64)
    , moduleBits_(new std::atomic<uint64_t>[static_cast<size_t>(words_)])
{
    for (int i = 0; i < words_; ++i)
        moduleBits_[i].store(0, std::memory_order_relaxed);
}

void ChangedParameterIds::mark(int id)
{
    // Release: the tick that sees the mark also sees the value written
    // before it.
    if (id >= capacity_) {
        beyond_.store(true, std::memory_order_release);
    } else if (id >= 0) {
        // Id 130 sets bit 2 of word 2.
        moduleBits_[id / 64].fetch_or(uint64_t{1} << (id % 64), std::memory_order_release);
    } else if (id >= -63) {
        if (id == -1)
            all_.store(true, std::memory_order_release);
        // Bit 0 stays unused: -5 sets bit 5, and -1 sets bit 1 besides raising all_.
        builtInBits_.fetch_or(uint64_t{1} << (-id), std::memory_order_release);
    }
}

void ChangedParameterIds::take(std::set<int>& builtIn, std::set<int>& modules, bool& beyondCapacity,
                               bool& allModules)
{
    // Each exchange reads and clears in one step, so a mark that lands after it stays for the next
    // take.
    beyondCapacity = beyond_.exchange(false, std::memory_order_acquire);
    allModules = all_.exchange(false, std::memory_order_acquire);
    uint64_t bits = builtInBits_.exchange(0, std::memory_order_acquire);
    for (int b = 1; bits; ++b) {
        if (bits & (uint64_t{1} << b)) {
            builtIn.insert(-b);
            bits &= ~(uint64_t{1} << b);
        }
    }
    for (int w = 0; w < words_; ++w) {
        uint64_t word = moduleBits_[w].exchange(0, std::memory_order_acquire);
        while (word) {
            const int bit = __builtin_ctzll(word);
            modules.insert(w * 64 + bit);
            // Clears the lowest set bit, the one just reported: binary 1100 becomes 1000.
            word &= word - 1;
        }
    }
}

bool ChangedParameterIds::empty() const
{
    if (beyond_.load(std::memory_order_acquire) || all_.load(std::memory_order_acquire) ||
        builtInBits_.load(std::memory_order_acquire))
        return false;
    for (int w = 0; w < words_; ++w)
        if (moduleBits_[w].load(std::memory_order_acquire))
            return false;
    return true;
}

void ChangedParameterIds::takeFor(Nodlet* module, std::set<int>& builtIn, std::set<int>& modules)
{
    bool beyond = false;
    bool all = false;
    take(builtIn, modules, beyond, all);
    if (!beyond && !all)
        return;
    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    for (Parameter* p : parameters)
        if (p->getId() >= 0 && (all || p->getId() >= capacity_))
            modules.insert(p->getId());
}

int ChangedParameterIds::capacityFor(Nodlet* module)
{
    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    int highest = 0;
    // Built-in ids are negative and cannot raise the maximum; a module without parameters gives 1.
    for (Parameter* p : parameters)
        highest = std::max(highest, p->getId());
    return highest + 1;
}

} // namespace tarvik
