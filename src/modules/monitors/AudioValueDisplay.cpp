/*
 * Watches the first sample of each block and hands a changed value to the side that formats the
 * name. runBlock compares with last_, which it alone uses after construction, then writes shown_
 * and raises changed_; takeName lowers the flag and formats whatever shown_ holds.
 */
#include "modules/monitors/AudioValueDisplay.h"

#include "model/parameters/Parameter.h"
#include "util/StringTools.h"

#include <limits>

namespace tarvik {

// Both start at the largest Sample, so a first value of 0 counts as a change and is shown.
AudioValueDisplay::AudioValueDisplay(int32_t terminal)
    : ValueDisplay(terminal == 1, false)
    , last_(std::numeric_limits<Sample>::max())
    , shown_(std::numeric_limits<Sample>::max())
{
    declare(typeIdFor(kTypeIds, terminal == 1 ? 1 : 0), "Audio Value Display");
    pins(SignalSample, 1, terminal == 1 ? 0 : 1);
    if (Parameter* mode = getParameter(ParamMode))
        mode->setVisible(false);
}

void AudioValueDisplay::runBlock()
{
    const Sample* x = in(Input);
    if (!isTerminal()) {
        Sample* y = out(Input);
        for (uint32_t k = 0, n = blockSize(); k < n; ++k)
            y[k] = x[k];
    }
    const Sample v = x[0];
    // Two ordered comparisons instead of !=, which would be true for a NaN.
    if (v < last_ || v > last_) {
        last_ = v;
        shown_.store(v, std::memory_order_relaxed);
        changed_.store(true, std::memory_order_release);
    }
}

bool AudioValueDisplay::takeName(std::string& name)
{
    // Several changes between two calls collapse into one name, the latest value.
    if (!changed_.exchange(false, std::memory_order_acquire))
        return false;
    PDoubleToString(name, static_cast<double>(shown_.load(std::memory_order_relaxed)), false);
    return true;
}

} // namespace tarvik
