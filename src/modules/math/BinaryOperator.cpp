/*
 * Combines two inputs with the chosen operator, per sample or per pair of events. apply holds the
 * scalar rules that the discrete path, processSample and most block operators share, while three
 * operators go to vector routines in process. Its defined flag matters to the discrete path alone,
 * which sends nothing for an undefined result; the audio paths write the returned number.
 */
#include "modules/math/BinaryOperator.h"

#include "platform/vecmath/PVecMath.h"

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {

namespace {

// The choice index is used directly as an Op, so both tables must keep the order of that enum.
constexpr const char* kBinaryChoices[BinaryOperator::kOperatorCount] = {
    "+", "-", "*", "/", "%", "**", "MIN", "MAX", "LOUDEST", "QUIETEST", "ATAN2"};
constexpr const char* kBinaryLabels[BinaryOperator::kOperatorCount] = {
    "+", "-", "*", "/", "Mod", "Pow", "Min", "Max", "Loudest", "Quietest", "Atan2"};

} // namespace

BinaryOperator::BinaryOperator(int discrete) : discrete_(discrete)
{
    discrete_ = declareForm(discrete, kTypeIds, "Binary Operator", {"", ""}, {""}, {.sample = FlagStepByStep});
    param(Operator, "Operator").choices({std::begin(kBinaryChoices), std::end(kBinaryChoices)});
    if (!discrete_)
        boolParam(ClipOutput, "Clip out of [-1;1]");
}

const char* BinaryOperator::label(int op)
{
    return op >= 0 && op < kOperatorCount ? kBinaryLabels[op] : nullptr;
}

double BinaryOperator::apply(int op, double a, double b, bool& defined)
{
    defined = true;
    switch (op) {
    case Add: return a + b;
    case Subtract: return a - b;
    case Multiply: return a * b;
    case Divide:
        if (b == 0.0 || std::isnan(b)) {
            defined = false;
            return 1.0;
        }
        return a / b;
    // The result takes the sign of a: -1 % 3 gives -1, not 2.
    case Modulo: return std::fmod(a, b);
    case Power: return std::pow(a, b);
    // Comparisons with NaN are false, so a NaN on either side makes Min and Max return b.
    case Min: return a <= b ? a : b;
    case Max: return a >= b ? a : b;
    // On equal magnitudes Loudest gives b and Quietest gives a: for 0.5 and -0.5 they return -0.5
    // and 0.5.
    case Loudest: return std::fabs(a) > std::fabs(b) ? a : b;
    case Quietest: return std::fabs(a) > std::fabs(b) ? b : a;
    case Atan2:
        if (a == 0.0 || b == 0.0) {
            defined = false;
            return 0.0;
        }
        return std::atan2(a, b);
    default: defined = false; return 0.0;
    }
}

void BinaryOperator::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    renameAfterChoice(id, label(param(Operator).choice()));
}

void BinaryOperator::process()
{
#ifdef NODLET_DISCRETE
    // This branch returns before ClipOutput is read, as the constructor declares that switch for
    // the audio form alone.
    if (discrete_) {
        const int op = param(Operator).choice();
        forEachHeldPair([&](uint32_t offset, double a, double b) {
            bool defined = true;
            const double r = apply(op, a, b, defined);
            if (defined)
                sendValue(Result, offset, r);
        });
        return;
    }
#endif
    const uint32_t n = blockSize();
    const Sample* a = in(Left);
    const Sample* b = in(Right);
    Sample* y = out(Result);
    switch (const int op = param(Operator).choice()) {
    case Add: PVecMath::add(a, b, y, n); break;
    case Multiply: PVecMath::multiply(a, b, y, n); break;
    case Power: PVecMath::power(a, b, y, n); break;
    default:
        for (uint32_t i = 0; i < n; ++i) {
            bool defined = true;
            y[i] = static_cast<Sample>(apply(op, a[i], b[i], defined));
        }
        break;
    }
    // Clipping is a second pass over the finished block, so it covers the vector routines as well.
    if (param(ClipOutput).flag())
        for (uint32_t i = 0; i < n; ++i)
            y[i] = clipToUnit(y[i]);
}

void BinaryOperator::processSample()
{
    if (discrete_)
        return;
    bool defined = true;
    Sample r = static_cast<Sample>(apply(param(Operator).choice(), stepIn(Left), stepIn(Right), defined));
    if (param(ClipOutput).flag())
        r = clipToUnit(r);
    stepOut(Result) = r;
}

} // namespace tarvik
