#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/math/MathNodlet.h"

#include <vector>

namespace tarvik {

// "Unary Operator": one of 26 one-operand functions ("INVERSION" ... "3
// digit float precision") on every sample (audio form, which may clip to
// [-1, 1]) or on the value of every value event (discrete form, 64-bit
// build). Choosing an operation renames the module to its label.
//
// Whole numbers are taken from inputs without undefined conversions: NaN
// counts as 0 and values beyond the 32-bit range saturate (Truncate, Logical
// Not and the precision operations); a block's Round rounds ties away from
// zero (PVecMath), a step's or an event's Round is floor(x + 0.5).
//
// Threads: parameterChanged on the thread that sets the parameter (the
// rename is queued); initialize and dspInfoChanged while no block runs (they
// size the integer buffer of Round); process and processSample on the
// processing thread.
class UnaryOperator : public MathNodlet {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.UnaryOperator"},
                                                  {1, "com.tarvik.discrete.UnaryOperator"}};
    enum Pin { Input };
    enum OutPin { Output };
    enum Param { Operator, ClipOutput };
    enum Op {
        Inversion, Reciprocal, Abs, Floor, Ceil, Square, Cube, Sqrt, Exp, Log, Log10, Sin, Cos, Tan, Asin, Acos,
        Atan, Sinh, Cosh, Tanh, LogicalNot, Round, Truncate, Precision1, Precision2, Precision3, kOperatorCount
    };

    explicit UnaryOperator(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

    // The step and event form of op on x.
    static double apply(int op, double x);
    // The name the module takes for op; null outside 0..25.
    static const char* label(int op);

private:
    std::vector<int32_t> rounded_;
    int discrete_;
};

} // namespace tarvik
