/*
 * Offers a bank of parameters as signals. parameterChanged copies parameter values into an array
 * of atomics, and process and processSample read that array instead of the parameters. With
 * indexed_ set, one input selects which value goes to the single output; otherwise each value has
 * its own constant output.
 */
#include "modules/param/pads/VariablesMulti.h"

#include "model/parameters/Parameter.h"
#include "modules/param/SignalIndex.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {

VariablesMulti::VariablesMulti(unsigned count, bool indexed) : indexed_(indexed)
{
    // At least one value is kept, so count_ - 1 in the pin name below cannot wrap around.
    count_ = std::clamp(count, 1u, kMaxValues);
    values_.reset(new std::atomic<double>[count_]);
    for (unsigned i = 0; i < count_; ++i)
        values_[i].store(0.0, std::memory_order_relaxed);
    char id[64];
    // The count is part of the type id, so each size is a type of its own: 8 indexed values give
    // "com.tarvik.VariablesMulti2_8".
    std::snprintf(id, sizeof id, "%s_%u", indexed_ ? "com.tarvik.VariablesMulti2" : "com.tarvik.VariablesMulti", count_);
    declare(id, "Variables Multi").addFlags(FlagStepByStep);
    if (indexed_) {
        char name[64];
        std::snprintf(name, sizeof name, "Index of value to use [0,%u]", count_ - 1);
        pins(SignalSample, std::vector<std::string>{name}, std::vector<std::string>{""});
    } else {
        pins(SignalSample, 0, count_);
    }
    for (unsigned i = 0; i < count_; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%3d", "Value ", static_cast<int>(i));
        // The parameter id is also the position in values_, which parameterChanged relies on.
        param(static_cast<int>(i), name)
            .range(-3.4028234663852886e38, 3.4028234663852886e38)
            .userRange(0, 1)
            .defaultUserRange(0, 1)
            .step(0.01)
            .decimals(5)
            .control(Control::Slider);
    }
}

void VariablesMulti::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters) {
        // The all-parameters change names no single id, so the whole array is refreshed.
        for (unsigned i = 0; i < count_; ++i)
            values_[i].store(param(static_cast<int>(i)).value(), std::memory_order_relaxed);
    } else if (id >= 0 && static_cast<unsigned>(id) < count_) {
        values_[id].store(param(id).value(), std::memory_order_relaxed);
    }
}

double VariablesMulti::select(double index) const
{
    const int64_t i = indexFromSignal(index);
    // The index is truncated, not rounded: with four values 3.9 selects value 3, while 4.0 is out
    // of range and gives 0.
    return i >= 0 && i < static_cast<int64_t>(count_) ? values_[i].load(std::memory_order_relaxed) : 0.0;
}

void VariablesMulti::process()
{
    const uint32_t n = blockSize();
    if (indexed_) {
        const Sample* index = in(0);
        Sample* y = out(0);
        for (uint32_t k = 0; k < n; ++k)
            y[k] = static_cast<Sample>(select(index[k]));
        return;
    }
    for (unsigned i = 0; i < count_; ++i) {
        // Loaded once, so an output stays constant within the block; the indexed branch loads at
        // each sample and can pick up a change midway. Relaxed order is enough because no value
        // depends on another.
        const Sample v = static_cast<Sample>(values_[i].load(std::memory_order_relaxed));
        std::fill(out(static_cast<int>(i)), out(static_cast<int>(i)) + n, v);
    }
}

void VariablesMulti::processSample()
{
    if (indexed_) {
        stepOut(0) = static_cast<Sample>(select(stepIn(0)));
        return;
    }
    for (unsigned i = 0; i < count_; ++i)
        stepOut(static_cast<int>(i)) = static_cast<Sample>(values_[i].load(std::memory_order_relaxed));
}

} // namespace tarvik
