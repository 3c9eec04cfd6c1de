/*
 * Turns two inputs into ones and zeros by asking LogicCondition::holds about each pair of values,
 * as blocks, single steps or event pairs. The constructor fixes the form, and discrete_ then
 * decides which path runs.
 */
#include "modules/math/logic/BinaryLogicOperator.h"

#include "modules/math/logic/LogicCondition.h"

namespace tarvik {

BinaryLogicOperator::BinaryLogicOperator(int discrete) : discrete_(discrete)
{
    discrete_ = declareForm(discrete, kTypeIds, "Binary Logic Operator",
                            {"Left-Side Argument Input", "Right-Side Argument Input"}, {"Result Output"},
                            {.sample = FlagStepByStep});
    param(Operator, "Operator").choices(LogicCondition::choices());
}

void BinaryLogicOperator::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    renameAfterChoice(id, LogicCondition::label(param(Operator).choice()));
}

void BinaryLogicOperator::process()
{
    // Read once, so a whole block is judged by one condition even if the choice changes meanwhile.
    const int op = param(Operator).choice();
#ifdef NODLET_DISCRETE
    if (discrete_) {
        forEachHeldPair([&](uint32_t offset, double a, double b) {
            sendValue(Result, offset, LogicCondition::holds(op, a, b) ? 1.0 : 0.0);
        });
        return;
    }
#endif
    const uint32_t n = blockSize();
    const Sample* a = in(Left);
    const Sample* b = in(Right);
    Sample* y = out(Result);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = LogicCondition::holds(op, a[i], b[i]) ? Sample(1) : Sample(0);
}

void BinaryLogicOperator::processSample()
{
    // The discrete form leaves its step output untouched; only the sample form is declared with
    // FlagStepByStep.
    if (!discrete_)
        stepOut(Result) = LogicCondition::holds(param(Operator).choice(), stepIn(Left), stepIn(Right)) ? 1 : 0;
}

} // namespace tarvik
