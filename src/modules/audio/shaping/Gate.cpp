/*
 * Writes the check box's level to the output, reading it once per block in process and once per
 * step in processSample.
 */
#include "modules/audio/shaping/Gate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {

Gate::Gate()
{
    declare(kTypeId, "Gate").addFlags(FlagStepByStep);
    pins(SignalSample, std::vector<std::string>{}, {"Gate Output"});
    boolParam(GateOn, "Gate");
}

void Gate::process()
{
    std::fill(out(Output), out(Output) + blockSize(), level());
}

void Gate::processSample()
{
    stepOut(Output) = level();
}

} // namespace tarvik
