#pragma once
#include "modules/math/MathNodlet.h"

namespace tarvik {

// "Logic Gate": sample by sample, the third input where a condition
// (LogicCondition) holds for the first two, else the fourth. Runs blocks and
// single steps; choosing a condition renames the module to its symbol.
//
// Threads: parameterChanged on the thread that sets the parameter (the
// rename is queued); process and processSample on the processing thread.
class LogicGate : public MathNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.LogicGate";
    enum Pin { Left, Right, IfTrue, IfFalse };
    enum OutPin { Result };
    enum Param { Operator };

    LogicGate();

    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;
};

} // namespace tarvik
