/*
 * Selects between two signals sample by sample: LogicCondition::holds judges the first pair of
 * inputs, and its answer picks the third or the fourth input as the output. Blocks and single
 * steps share that rule and keep nothing between samples.
 */
#include "modules/math/logic/LogicGate.h"

#include "modules/math/logic/LogicCondition.h"

namespace tarvik {

LogicGate::LogicGate()
{
    declare(kTypeId, "Logic Gate").addFlags(FlagStepByStep);
    pins(SignalSample,
         {"Left-Side Argument Input", "Right-Side Argument Input", "Value for True Input", "Value for False Input"},
         {"Result Output"});
    param(Operator, "Operator").choices(LogicCondition::choices());
}

void LogicGate::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    renameAfterChoice(id, LogicCondition::label(param(Operator).choice()));
}

void LogicGate::process()
{
    // One condition serves the whole block. With Greater, a = 0.5 and b = 0.2 pass t[i] on, while
    // equal values pass f[i].
    const int op = param(Operator).choice();
    const uint32_t n = blockSize();
    const Sample* a = in(Left);
    const Sample* b = in(Right);
    const Sample* t = in(IfTrue);
    const Sample* f = in(IfFalse);
    Sample* y = out(Result);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = LogicCondition::holds(op, a[i], b[i]) ? t[i] : f[i];
}

void LogicGate::processSample()
{
    stepOut(Result) = LogicCondition::holds(param(Operator).choice(), stepIn(Left), stepIn(Right)) ? stepIn(IfTrue)
                                                                                                  : stepIn(IfFalse);
}

} // namespace tarvik
