#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/math/MathNodlet.h"

namespace tarvik {

// "Binary Operator": combines two signals with one of eleven operators
// ("+" ... "ATAN2"). The audio form runs blocks (vector routines for +, *
// and **) and single steps and may clip its result to [-1, 1]; the discrete
// form (64-bit build) sends one result each time either input has an event,
// once both have delivered a value. Choosing an operator renames the module
// to the operator's symbol.
//
// Threads: parameterChanged on the thread that sets the parameter (the
// rename is queued); process and processSample on the processing thread,
// reading the operator and the clip switch through the parameters.
class BinaryOperator : public MathNodlet {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.BinaryOperator"},
                                                  {1, "com.tarvik.discrete.BinaryOperator"}};
    enum Pin { Left, Right };
    enum OutPin { Result };
    enum Param { Operator, ClipOutput };
    enum Op { Add, Subtract, Multiply, Divide, Modulo, Power, Min, Max, Loudest, Quietest, Atan2, kOperatorCount };

    explicit BinaryOperator(int discrete = 0);

    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

    // The result of op on a and b. Where op is undefined for them ("/" by 0
    // or NaN, ATAN2 with a zero operand) defined is false and the result is
    // the audio paths' stand-in (1.0 and 0.0).
    static double apply(int op, double a, double b, bool& defined);
    // The name the module takes for op; null outside 0..10.
    static const char* label(int op);

private:
    int discrete_;
};

} // namespace tarvik
