/*
 * Applies one arithmetic or comparison operator to matching bins of two inputs. The choice travels
 * in two steps: parameterChanged stores it in pending_, fftTick copies it to active_, and process
 * reads only active_. The ticks arrive only while the module is joined to its context's
 * synchronizer, which join keeps track of across setting changes and destruction.
 */
#include "modules/spectral/perbin/SpectralBinaryOperator.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"

namespace tarvik {

namespace {
// Indexed by the Operator enum, so the order here, in the enum and in the parameter's choices must
// stay the same.
constexpr const char* kOperatorSymbols[] = {"+", "-", "*", "/", "Min", "Max"};

template <class Op>
void combineFrames(const std::vector<float*>& a, const std::vector<float*>& b, std::vector<float*>& out,
                   uint32_t bins, Op op)
{
    // The output's frame count drives the loop, so both inputs must hold at least as many frames,
    // each with `bins` values.
    for (size_t i = 0; i < out.size(); ++i)
        for (uint32_t j = 0; j < bins; ++j)
            out[i][j] = op(a[i][j], b[i][j]);
}
} // namespace

SpectralBinaryOperator::SpectralBinaryOperator(const char* typeId, const char* name, SignalType type)
    : type_(type)
{
    declare(typeId, name);
    pins(type, 2, 1);
    param(ParamOperator, "Operator").choices({"+", "-", "*", "/", "Min", "Max"}).value(0).unit("");
}

SpectralBinaryOperator::~SpectralBinaryOperator()
{
    // A listener still registered after destruction would leave the synchronizer with a dangling
    // pointer.
    join(false);
}

void SpectralBinaryOperator::join(bool on)
{
    NodletContext* context = getContext();
    // joined_ makes repeated calls harmless: initialize followed by dspInfoChanged registers the
    // listener once.
    if (!context || on == joined_)
        return;
    if (on)
        context->addFFTSyncListener(this);
    else
        context->removeFFTSyncListener(this);
    joined_ = on;
}

void SpectralBinaryOperator::initialize()
{
    join(true);
}

void SpectralBinaryOperator::preDSPInfoChanged()
{
    join(false);
}

void SpectralBinaryOperator::dspInfoChanged()
{
    join(true);
}

// A refresh makes the operator active at once; a change waits for the
// next frame and renames the module.
void SpectralBinaryOperator::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters) {
        const int32_t op = param(ParamOperator).integer();
        pending_ = op;
        active_ = op;
    } else if (id == ParamOperator) {
        const int32_t op = param(ParamOperator).integer();
        pending_ = op;
        requestRename(op >= 0 && op < OperatorCount ? std::string(kOperatorSymbols[op]) : getName());
    }
}

void SpectralBinaryOperator::fftTick(uint64_t)
{
    active_ = pending_.load();
}

void SpectralBinaryOperator::process()
{
    auto& ports = type_ == SignalFrequency ? frequencyPorts() : magnitudePorts();
    const auto& a = ports.in(0);
    const auto& b = ports.in(1);
    auto& out = ports.out(0);
    const uint32_t n = dsp().fftBins;
    // Read once per block, so a tick during processing cannot mix two operators within it.
    switch (active_.load()) {
    case Add:
        combineFrames(a, b, out, n, [](float x, float y) { return x + y; });
        break;
    case Subtract:
        combineFrames(a, b, out, n, [](float x, float y) { return x - y; });
        break;
    case Multiply:
        combineFrames(a, b, out, n, [](float x, float y) { return x * y; });
        break;
    case Divide:
        combineFrames(a, b, out, n, [](float x, float y) {
            // A divisor within 5e-10 of zero gives 1 whatever x is: 0.3 / 0 yields 1, not
            // infinity.
            const double d = y;
            return d >= -5e-10 && d <= 5e-10 ? 1.0f : x / y;
        });
        break;
    case Min:
        combineFrames(a, b, out, n, [](float x, float y) { return y < x ? y : x; });
        break;
    case Max:
        combineFrames(a, b, out, n, [](float x, float y) { return x < y ? y : x; });
        break;
    default:
        break;  // outside the choices: the outputs keep their frames
    }
}

} // namespace tarvik
