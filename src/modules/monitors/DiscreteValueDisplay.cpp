/*
 * Follows the value events of the input and hands the latest changed value to the side that
 * formats the name. runBlock writes shown_ before raising changed_ with release, and takeName
 * takes the flag with acquire before reading the value.
 */
#include "modules/monitors/DiscreteValueDisplay.h"

#ifdef NODLET_DISCRETE

#include "model/parameters/Parameter.h"
#include "util/StringTools.h"

namespace tarvik {

DiscreteValueDisplay::DiscreteValueDisplay(int32_t terminal) : ValueDisplay(terminal == 1, false)
{
    declare(typeIdFor(kTypeIds, terminal == 1 ? 1 : 0), "Discrete Value Display").removeFlags(FlagModeAndFades);
    pins(SignalDiscrete, 1, terminal == 1 ? 0 : 1);
    if (Parameter* mode = getParameter(ParamMode))
        mode->setVisible(false);
}

void DiscreteValueDisplay::runBlock()
{
    const bool through = !isTerminal();
    for (const DiscreteEvent& e : discreteInput(Events)) {
        // From the initial 0, the values 0, 0.5, 0.5, NaN make one change, to 0.5.
        if (e.kind == 0 && (e.value < last_ || e.value > last_)) {
            last_ = e.value;
            shown_.store(e.value, std::memory_order_relaxed);
            changed_.store(true, std::memory_order_release);
        }
        // Outside the value check, so repeated values and other kinds of event are passed on too.
        if (through)
            discreteOutput(Events).push_back(e);
    }
}

bool DiscreteValueDisplay::takeName(std::string& name)
{
    // With no change since the last call the name is left as it is.
    if (!changed_.exchange(false, std::memory_order_acquire))
        return false;
    PDoubleToString(name, shown_.load(std::memory_order_relaxed), false);
    return true;
}

} // namespace tarvik

#endif
