#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/math/MathNodlet.h"

namespace tarvik {

// "Binary Logic Operator": 1.0 where a condition (LogicCondition) holds for
// the two inputs, 0.0 where it does not. The audio form runs blocks and
// single steps; the discrete form (64-bit build) sends one result each time
// either input has an event, once both have delivered a value. Choosing a
// condition renames the module to its symbol.
//
// Threads: parameterChanged on the thread that sets the parameter (the
// rename is queued); process and processSample on the processing thread.
class BinaryLogicOperator : public MathNodlet {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.BinaryLogicOperator"},
                                                  {1, "com.tarvik.discrete.BinaryLogicOperator"}};
    enum Pin { Left, Right };
    enum OutPin { Result };
    enum Param { Operator };

    explicit BinaryLogicOperator(int discrete = 0);

    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

private:
    int discrete_;
};

} // namespace tarvik
