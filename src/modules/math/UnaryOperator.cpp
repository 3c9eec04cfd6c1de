/*
 * Applies one chosen function of a single number to audio blocks, single steps or discrete events.
 * Steps and events go through apply, while a block uses vector routines for a few operations and
 * apply for the rest. Clipping comes after the function and exists in the audio form only.
 * initialize sizes the integer buffer for a block's Round, and process converts sample by sample
 * when that buffer is shorter than the block.
 */
#include "modules/math/UnaryOperator.h"

#include "modules/audio/common/ModuleMath.h"
#include "platform/vecmath/PVecMath.h"

#include <cmath>

namespace tarvik {

namespace {

// The order must follow the Op enum, as must the labels below: the choice's index is used directly
// as op by apply and label.
constexpr const char* kUnaryChoices[UnaryOperator::kOperatorCount] = {
    "INVERSION", "RECIPROCAL", "ABS", "FLOOR", "CEIL", "SQUARE", "CUBE", "SQRT", "EXP",
    "LOG", "LOG10", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "SINH", "COSH", "TANH",
    "LOGICAL NOT", "ROUND", "TRUNCATE", "1 digit float precision", "2 digit float precision",
    "3 digit float precision"};
constexpr const char* kUnaryLabels[UnaryOperator::kOperatorCount] = {
    "Inv", "Reciprocal", "Abs", "Floor", "Ceil", "Square", "Cube", "Sqrt", "Exp", "Log", "Log 10", "Sin", "Cos",
    "Tan", "Asin", "Acos", "Atan", "Sinh", "Cosh", "Tanh", "Logical Not", "Round", "Truncate", "Precision 1",
    "Precision 2", "Precision 3"};

// A whole number as a double, through a 64-bit integer as the integer
// conversions of the floor and round operations do; values an integer cannot
// hold (NaN, infinities, beyond 2^63) pass unchanged instead of being
// converted.
double throughInt64(double whole)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also takes this
    // return; 9.2e18 lies just below 2^63, so llrint stays in range.
    if (!(std::fabs(whole) < 9.2e18))
        return whole;
    return double(std::llrint(whole));
}

// i + k * unit with i the whole part of x and k its fraction in units,
// rounded half up.
double roundedToDigits(double x, double scale, double unit)
{
    // With scale 10 and unit 0.1, 1.97 gives i = 1 and k = floor(10.2) = 10, so the fraction
    // carries into 2.0; -1.26 gives -1 and floor(-2.1) = -3, so -1.3.
    const int32_t i = ModuleMath::toInt32(x);
    const int32_t k = ModuleMath::toInt32(throughInt64(std::floor((x - i) * scale + 0.5)));
    return i + k * unit;
}

} // namespace

UnaryOperator::UnaryOperator(int discrete) : discrete_(discrete)
{
    // Set again from the result, so that the test below and process follow the form declareForm
    // returned rather than the argument.
    discrete_ = declareForm(discrete, kTypeIds, "Unary Operator", {""}, {""},
                            {.sample = FlagStepByStep, .discrete = FlagStepByStep});
    param(Operator, "Operator").choices({std::begin(kUnaryChoices), std::end(kUnaryChoices)});
    // The discrete form has no ClipOutput parameter, so process and processSample must return for
    // it before reading that flag.
    if (!discrete_)
        boolParam(ClipOutput, "Clip out of [-1;1]");
}

const char* UnaryOperator::label(int op)
{
    return op >= 0 && op < kOperatorCount ? kUnaryLabels[op] : nullptr;
}

double UnaryOperator::apply(int op, double x)
{
    switch (op) {
    case Inversion: return -x;
    // Magnitudes up to 5e-10 give 0, which keeps results within about 2e9; NaN fails both
    // comparisons and gives 0 too.
    case Reciprocal: return x < -5e-10 || x > 5e-10 ? 1.0 / x : 0.0;
    case Abs: return std::fabs(x);
    case Floor: return throughInt64(std::floor(x));
    case Ceil: return std::ceil(x);
    case Square: return x * x;
    case Cube: return x * x * x;
    // Negative inputs give 0 instead of NaN; the logarithms below have no such guard, so log of 0
    // is minus infinity.
    case Sqrt: return x < 0.0 ? 0.0 : std::sqrt(x);
    case Exp: return std::exp(x);
    case Log: return std::log(x);
    case Log10: return std::log10(x);
    case Sin: return std::sin(x);
    case Cos: return std::cos(x);
    case Tan: return std::tan(x);
    case Asin: return std::asin(x);
    case Acos: return std::acos(x);
    case Atan: return std::atan(x);
    case Sinh: return std::sinh(x);
    case Cosh: return std::cosh(x);
    case Tanh: return std::tanh(x);
    // The fraction is dropped before the test, so 0.7 counts as zero and gives 1, while -1.2 gives
    // 0.
    case LogicalNot: return ModuleMath::toInt32(std::fabs(x)) == 0 ? 1.0 : 0.0;
    // Ties go upward: -2.5 gives -2 here, but -3 in a block.
    case Round: return throughInt64(std::floor(x + 0.5));
    case Truncate: return ModuleMath::toInt32(x);
    case Precision1: return roundedToDigits(x, 10.0, 0.1);
    case Precision2: return roundedToDigits(x, 100.0, 0.01);
    case Precision3: return roundedToDigits(x, 1000.0, 0.001);
    default: return x;
    }
}

void UnaryOperator::initialize()
{
    rounded_.assign(getDSPInfo() ? blockSize() : 0, 0);
}

void UnaryOperator::dspInfoChanged()
{
    initialize();
}

void UnaryOperator::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    renameAfterChoice(id, label(param(Operator).choice()));
}

void UnaryOperator::process()
{
    const int op = param(Operator).choice();
#ifdef NODLET_DISCRETE
    if (discrete_) {
        mapValueEvents(Input, Output, true, [op](double x) { return apply(op, x); });
        return;
    }
#endif
    const uint32_t n = blockSize();
    const Sample* x = in(Input);
    Sample* y = out(Output);
    switch (op) {
    case Abs: PVecMath::absolute(x, y, n); break;
    case Ceil: PVecMath::ceiling(x, y, n); break;
    case Log10: PVecMath::log10(x, y, n); break;
    case Round:
        // Without enough buffer the samples are converted one at a time, so the vector routine
        // cannot write past the end of rounded_.
        if (rounded_.size() < n) {
            for (uint32_t i = 0; i < n; ++i)
                y[i] = static_cast<Sample>(PVecMath::nearestInt32(x[i]));
            break;
        }
        PVecMath::roundToInt32(x, rounded_.data(), n);
        for (uint32_t i = 0; i < n; ++i)
            y[i] = static_cast<Sample>(rounded_[i]);
        break;
    default:
        for (uint32_t i = 0; i < n; ++i)
            y[i] = static_cast<Sample>(apply(op, x[i]));
        break;
    }
    if (param(ClipOutput).flag())
        for (uint32_t i = 0; i < n; ++i)
            y[i] = clipToUnit(y[i]);
}

void UnaryOperator::processSample()
{
    if (discrete_)
        return;
    Sample r = static_cast<Sample>(apply(param(Operator).choice(), stepIn(Input)));
    if (param(ClipOutput).flag())
        r = clipToUnit(r);
    stepOut(Output) = r;
}

} // namespace tarvik
