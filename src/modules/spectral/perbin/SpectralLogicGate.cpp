/*
 * Builds each output bin by copying frequency and magnitude from one of two candidate pairs, as
 * decided by comparing two argument bins. The constructor lays out the pins, with the arguments on
 * the frequency or the magnitude side, and process works out from the same choice where the
 * candidates start. It then picks the operator once per block and hands a matching function to a
 * shared loop, which uses one decision for both outputs of a bin.
 */
#include "modules/spectral/perbin/SpectralLogicGate.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

namespace {
constexpr const char* kArgumentL = "Left-Side Argument Input";
constexpr const char* kArgumentR = "Right-Side Argument Input";
constexpr const char* kWhenTrue = "Value for True Input";
constexpr const char* kWhenFalse = "Value for False Input";

// Neither zero (of either sign) nor NaN.
inline bool nonZero(float x)
{
    return x < 0.0f || x > 0.0f;
}
inline bool ordered(float l, float r)
{
    return l < r || l > r;
}

// Decide is a template parameter, so each operator gets its own loop with the operator fixed as a
// constant, instead of a choice made from a variable for every bin.
template <class Decide>
void chooseBins(const std::vector<float*>& l, const std::vector<float*>& r, const std::vector<float*>& freqTrue,
                const std::vector<float*>& freqFalse, const std::vector<float*>& magTrue,
                const std::vector<float*>& magFalse, std::vector<float*>& freqOut, std::vector<float*>& magOut,
                uint32_t bins, Decide decide)
{
    for (size_t i = 0; i < freqOut.size(); ++i)
        for (uint32_t j = 0; j < bins; ++j) {
            const bool yes = decide(l[i][j], r[i][j]);
            freqOut[i][j] = yes ? freqTrue[i][j] : freqFalse[i][j];
            magOut[i][j] = yes ? magTrue[i][j] : magFalse[i][j];
        }
}
} // namespace

SpectralLogicGate::SpectralLogicGate(const char* typeId, const char* name, SignalType argumentType)
    : arguments_(argumentType)
{
    declare(typeId, name);
    if (argumentType == SignalFrequency) {
        pins(SignalFrequency, {kArgumentL, kArgumentR, kWhenTrue, kWhenFalse}, {"Result Output"});
        pins(SignalMagnitude, {kWhenTrue, kWhenFalse}, {"Result Output"});
    } else {
        pins(SignalFrequency, {kWhenTrue, kWhenFalse}, {"Result Output"});
        pins(SignalMagnitude, {kArgumentL, kArgumentR, kWhenTrue, kWhenFalse}, {"Result Output"});
    }
    // The choices stand in the order of the Operator enum, because process compares the
    // parameter's integer with those enumerators. A new operator needs the same place in both.
    param(ParamOperator, "Operator")
        .choices({"Less than", "Less than or equal", "Greater than", "Greater than or equal", "Equal", "Different",
                  "And", "Or", "XOR", "NAND", "NOR", "XNOR"})
        .value(0)
        .unit("")
        .curve(Parameter::CurveLinear);
}

bool SpectralLogicGate::decide(int32_t op, float l, float r)
{
    switch (op) {
    // Written as a negation so that NaN gives true: with l NaN and r 1, l >= r is false and the
    // result is true, where l < r would give false.
    case Less: return !(l >= r);
    case LessOrEqual: return !(l > r);
    case Greater: return l > r;
    case GreaterOrEqual: return l >= r;
    case Equal: return !ordered(l, r);
    case Different: return ordered(l, r);
    case And: return nonZero(l) && nonZero(r);
    case Or: return nonZero(l) || nonZero(r);
    case Xor: return (nonZero(l) || nonZero(r)) && ordered(l, r);
    case Nand: return !(nonZero(l) && nonZero(r));
    case Nor: return !nonZero(l) && !nonZero(r);
    case Xnor: return !((nonZero(l) || nonZero(r)) && ordered(l, r));
    default: return false;
    }
}

void SpectralLogicGate::process()
{
    const int32_t op = param(ParamOperator).integer();
    if (op < 0 || op >= OperatorCount)
        return;
    const bool freqArgs = arguments_ == SignalFrequency;
    auto& args = freqArgs ? frequencyPorts() : magnitudePorts();
    // The argument pins come first on their side. For frequency arguments the candidates are
    // therefore frequency inputs 2 and 3 and magnitude inputs 0 and 1; for magnitude arguments it
    // is the reverse.
    const size_t f0 = freqArgs ? 2 : 0;  // first candidate frequency input
    const size_t m0 = freqArgs ? 0 : 2;  // first candidate magnitude input
    auto& fp = frequencyPorts();
    auto& mp = magnitudePorts();
    const uint32_t n = dsp().fftBins;
    auto run = [&](auto decide) {
        chooseBins(args.in(0), args.in(1), fp.in(f0), fp.in(f0 + 1), mp.in(m0), mp.in(m0 + 1), fp.out(0),
                   mp.out(0), n, decide);
    };
    switch (op) {
    case Less: run([](float l, float r) { return decide(Less, l, r); }); break;
    case LessOrEqual: run([](float l, float r) { return decide(LessOrEqual, l, r); }); break;
    case Greater: run([](float l, float r) { return decide(Greater, l, r); }); break;
    case GreaterOrEqual: run([](float l, float r) { return decide(GreaterOrEqual, l, r); }); break;
    case Equal: run([](float l, float r) { return decide(Equal, l, r); }); break;
    case Different: run([](float l, float r) { return decide(Different, l, r); }); break;
    case And: run([](float l, float r) { return decide(And, l, r); }); break;
    case Or: run([](float l, float r) { return decide(Or, l, r); }); break;
    case Xor: run([](float l, float r) { return decide(Xor, l, r); }); break;
    case Nand: run([](float l, float r) { return decide(Nand, l, r); }); break;
    case Nor: run([](float l, float r) { return decide(Nor, l, r); }); break;
    // Only Xnor can arrive here, since the range check above leaves 0 to 11 and the other eleven
    // have their own case.
    default: run([](float l, float r) { return decide(Xnor, l, r); }); break;
    }
}

} // namespace tarvik
