#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace tarvik {

// "Variables Multi": 8 to 96 real parameters 'Value   0' ... put out as
// constant signals, one output each, or (indexed form) one output carrying
// the value whose index the input selects sample by sample (truncated
// toward zero; an index outside 0..n-1, NaN or beyond 32 bits gives 0).
//
// Threads: parameterChanged on any thread that sets parameters stores each
// value in its own atomic (relaxed: one number each) that processing reads.
class VariablesMulti : public DeclaredNodlet {
public:
    // By (number of values, indexed).
    static constexpr TypeIdFor<std::pair<unsigned, bool>> kTypeIds[] = {
        {{8, false}, "com.tarvik.VariablesMulti_8"},   {{16, false}, "com.tarvik.VariablesMulti_16"},
        {{32, false}, "com.tarvik.VariablesMulti_32"}, {{64, false}, "com.tarvik.VariablesMulti_64"},
        {{96, false}, "com.tarvik.VariablesMulti_96"}, {{8, true}, "com.tarvik.VariablesMulti2_8"},
        {{16, true}, "com.tarvik.VariablesMulti2_16"}, {{32, true}, "com.tarvik.VariablesMulti2_32"},
        {{64, true}, "com.tarvik.VariablesMulti2_64"}, {{96, true}, "com.tarvik.VariablesMulti2_96"},
    };
    static constexpr unsigned kMaxValues = 96;

    VariablesMulti(unsigned count = 8, bool indexed = false);

    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void processSample() override;

    unsigned count() const { return count_; }
    bool indexed() const { return indexed_; }
    double value(unsigned i) const { return i < count_ ? values_[i].load(std::memory_order_relaxed) : 0.0; }

private:
    double select(double index) const;

    std::unique_ptr<std::atomic<double>[]> values_;
    unsigned count_;
    bool indexed_;
};

} // namespace tarvik
