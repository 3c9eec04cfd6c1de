/*
 * Turns a block of input into parameter changes, absolute values in one class and relative steps
 * in the other. Both funnel into modulate(), reached by two routes: process() when the module is
 * evaluated, and clockTick() through runFromClock(), which gathers the inputs itself because
 * nothing downstream pulls a module without outputs. Only the forms without a pass-through output
 * attach their sink, in initialize(), and they detach it in the destructor. The absolute class
 * remembers what it last set, to suppress repeats and to inform new links; the relative class
 * keeps no such state.
 */
#include "modules/param/ParameterModulator.h"

#include "engine/NodletRunState.h"
#include "model/parameters/Parameter.h"
#include "util/ConvertClamped.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {

// Tested with != in modulate() and addLink(), so it cannot be NaN, which differs from everything.
// It lies far outside the range declared for Modulation.
constexpr double kModulatorNoValue = DBL_MAX;

const char* modulatorAbsoluteName(bool passthrough, bool trigger)
{
    if (trigger)
        return passthrough ? "Parameter Modulator Passthrough (abs) Trigger" : "Parameter Modulator (abs) Trigger";
    return passthrough ? "Parameter Modulator Passthrough (abs)" : "Parameter Modulator (abs)";
}

} // namespace

ParameterModulator::ParameterModulator(unsigned passthrough, bool trigger, int discrete)
    : passthrough_(passthrough != 0), trigger_(trigger), discrete_(discrete), lastDiscrete_(kModulatorNoValue),
      sink_(*this, *this)
{
    const uint32_t outputs = passthrough_ ? 1 : 0;
#ifdef NODLET_DISCRETE
    if (discrete_) {
        // kTypeIds has no entry that is both trigger and discrete, so a trigger request is dropped
        // before the id is looked up.
        trigger_ = false;
        declare(typeIdFor(kTypeIds, ModulatorKind{outputs, false, 1}), modulatorAbsoluteName(passthrough_, false))
            .removeFlags(FlagRandomize);
        pins(SignalDiscrete, 1, outputs);
    } else
#endif
    {
        // Also reached with a nonzero argument when NODLET_DISCRETE is off; the reset keeps later
        // tests of discrete_ in line with the sample pins declared here.
        discrete_ = 0;
        declare(typeIdFor(kTypeIds, ModulatorKind{outputs, trigger_, 0}), modulatorAbsoluteName(passthrough_, trigger_))
            .removeFlags(FlagRandomize);
        if (trigger_)
            pins(SignalSample, {"", "Trigger Input"}, std::vector<std::string>(outputs, ""));
        else
            pins(SignalSample, 1, outputs);
    }
    param(Modulation, "Modulation")
        .range(-3.4028234663852886e38, 3.4028234663852886e38)
        .value(0)
        .step(0.01)
        .decimals(3)
        .userRange(-1, 1)
        .defaultUserRange(-1, 1)
        .control(Control::None);
}

ParameterModulator::~ParameterModulator()
{
    if (!passthrough_)
        sink_.detach();
}

void ParameterModulator::initialize()
{
    if (!passthrough_)
        sink_.attach();
}

void ParameterModulator::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void ParameterModulator::dspInfoChanged()
{
    if (!passthrough_)
        sink_.afterSettingsChange();
}

double ParameterModulator::clampToUserRange(double v, double lo, double hi)
{
    // Both comparisons are false for NaN, which therefore passes through for the caller to reject.
    // With a range of -1 to 1, 1.7 becomes 1.
    if (lo > v)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

void ParameterModulator::setAndFire(double v)
{
    Parameter* p = getParameter(Modulation);
    setParameterDouble(p, v);
    fireParameterUpdate(p, true);
}

void ParameterModulator::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        modulate(nullptr, nullptr, nullptr);
        return;
    }
#endif
    // The null pointers select the behaviour: no trigger means the block maximum is used, no
    // output means nothing is copied.
    modulate(in(Input), trigger_ ? in(TriggerIn) : nullptr, passthrough_ ? out(0) : nullptr);
}

void ParameterModulator::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void ParameterModulator::runFromClock(uint64_t stamp)
{
    // Fenced while a step of an edit changes it beside the blocks (a cable
    // into it): the tick leaves it, and its parameter holds the last value
    // it set until the step ends.
    if (getProcessingMode() != ModeProcess || NodletRunState::fencedNow(*this))
        return;
    // Only the discrete form stops without a cable; the sample form goes on, unlike
    // ParameterModulatorRelative, which returns in both forms.
    if (discrete_ && connections(Input) == 0)
        return;
    gatherInputs(stamp, true);
#ifdef NODLET_DISCRETE
    if (discrete_) {
        modulate(nullptr, nullptr, nullptr);
        return;
    }
#endif
    modulate(in(Input), trigger_ ? in(TriggerIn) : nullptr, nullptr);
}

void ParameterModulator::modulate(const Sample* input, const Sample* trigger, Sample* output)
{
    const Parameter* p = getParameter(Modulation);
    const double lo = p->getUserMin();
    const double hi = p->getUserMax();
#ifdef NODLET_DISCRETE
    if (discrete_) {
        // Starts afresh each block, so the first value event fires even if it repeats the previous
        // block's value. In the range -1 to 1, events 0.5, 0.5, 2, 3 fire 0.5 and then 1 once,
        // since 2 and 3 both clamp to 1.
        double blockLast = kModulatorNoValue;
        for (const DiscreteEvent& e : discreteInput(Input)) {
            if (e.kind == 0) {
                const double v = clampToUserRange(e.value, lo, hi);
                if (!std::isnan(v)) {
                    if (v != blockLast) {
                        setAndFire(v);
                        blockLast = v;
                    }
                    lastDiscrete_ = v;
                }
            }
            // Events of other kinds and NaN values are forwarded too, and values go out unclamped.
            if (passthrough_)
                discreteOutput(0).push_back(e);
        }
        return;
    }
#endif
    const uint32_t n = blockSize();
    // Copied before the reduction because the returns below would otherwise leave the output
    // unwritten in blocks without a trigger or a change.
    if (output)
        std::memcpy(output, input, n * sizeof(Sample));
    if (trigger) {
        int32_t last = -1;
        for (uint32_t k = 0; k < n; ++k)
            if (isTrigger(trigger[k]))
                last = static_cast<int32_t>(k);
        if (last < 0)
            return;
        double v = input[last];
        // Written as a negated comparison so that NaN becomes lo, whereas clampToUserRange would
        // keep it. The trigger form also fires when the value is unchanged.
        if (!(v >= lo))
            v = lo;
        if (v > hi)
            v = hi;
        setAndFire(v);
        return;
    }
    // The m != m test replaces a NaN start with the next sample: NaN, 0.2, 0.1 gives 0.2. Later
    // NaN samples lose the comparison, so m stays NaN only if the whole block is NaN.
    Sample m = input[0];
    for (uint32_t k = 1; k < n; ++k)
        if (input[k] > m || m != m)
            m = input[k];
    const double v = clampToUserRange(m, lo, hi);
    // NaN never counts as a change.
    if (std::isnan(v) || v == lastSet_)
        return;
    // The comparison uses the clamped value: inputs peaking at 3 and then 5 with a maximum of 1
    // fire once. lastSet_ starts at 0, the initial parameter value, so a first result of 0 fires
    // nothing.
    setAndFire(v);
    lastSet_ = v;
}

void ParameterModulator::addLink(int id, Parameter* listener)
{
    // The link is added before firing so that the new listener is among those reached; the update
    // goes to the existing links as well.
    DeclaredNodlet::addLink(id, listener);
    if (discrete_ && id == Modulation && lastDiscrete_ != kModulatorNoValue)
        setAndFire(lastDiscrete_);
}

ParameterModulatorRelative::ParameterModulatorRelative(unsigned passthrough, int discrete)
    : passthrough_(passthrough != 0), discrete_(discrete), sink_(*this, *this)
{
    const uint32_t outputs = passthrough_ ? 1 : 0;
    const char* name = passthrough_ ? "Parameter Modulator Passthrough (rel)" : "Parameter Modulator (rel)";
#ifdef NODLET_DISCRETE
    if (discrete_) {
        declare(typeIdFor(kTypeIds, ModulatorKind{outputs, false, 1}), name)
            .removeFlags(FlagRandomize | FlagPresets)
            .window(GUINone);
        pins(SignalDiscrete, 1, outputs);
    } else
#endif
    {
        discrete_ = 0;
        declare(typeIdFor(kTypeIds, ModulatorKind{outputs, false, 0}), name)
            .removeFlags(FlagRandomize | FlagPresets)
            .window(GUINone);
        pins(SignalSample, 1, outputs);
    }
    param(RelativeModulation, "Relative Modulation")
        .range(0, 1)
        .value(0)
        .step(0.01)
        .decimals(3)
        .userRange(0, 1)
        .control(Control::None);
}

ParameterModulatorRelative::~ParameterModulatorRelative()
{
    if (!passthrough_)
        sink_.detach();
}

void ParameterModulatorRelative::initialize()
{
    if (!passthrough_)
        sink_.attach();
}

void ParameterModulatorRelative::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void ParameterModulatorRelative::dspInfoChanged()
{
    if (!passthrough_)
        sink_.afterSettingsChange();
}

int32_t ParameterModulatorRelative::stepsOf(double v)
{
    // The lower bound is -kMost, not the smallest int32_t, because step() negates n and that
    // smallest value has no positive counterpart. NaN is handled first, since v > 0 is false for
    // it and the fallback would pick -kMost.
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    if (std::isnan(v))
        return 0;
    return convertClamped<int32_t>(v, -kMost, kMost).value_or(v > 0 ? kMost : -kMost);
}

void ParameterModulatorRelative::step(int32_t n)
{
    Parameter* p = getParameter(RelativeModulation);
    if (n > 0)
        fireParameterStepUp(p, n);
    else if (n < 0)
        fireParameterStepDown(p, -n);
}

void ParameterModulatorRelative::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        modulate(nullptr, nullptr);
        return;
    }
#endif
    modulate(in(Input), passthrough_ ? out(0) : nullptr);
}

void ParameterModulatorRelative::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void ParameterModulatorRelative::runFromClock(uint64_t stamp)
{
    // Fenced, it holds its parameter as ParameterModulator does.
    if (getProcessingMode() != ModeProcess || NodletRunState::fencedNow(*this) || connections(Input) == 0)
        return;
    gatherInputs(stamp, true);
#ifdef NODLET_DISCRETE
    if (discrete_) {
        modulate(nullptr, nullptr);
        return;
    }
#endif
    modulate(in(Input), nullptr);
}

void ParameterModulatorRelative::modulate(const Sample* input, Sample* output)
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        for (const DiscreteEvent& e : discreteInput(Input)) {
            // Equal events in a row each step again; nothing is filtered here as it is in
            // ParameterModulator.
            if (e.kind == 0)
                step(stepsOf(e.value));
            if (passthrough_)
                discreteOutput(0).push_back(e);
        }
        return;
    }
#endif
    const uint32_t n = blockSize();
    // The strict comparison keeps the earliest of equal magnitudes: 0.5, -3.7, 3.7 picks -3.7,
    // which truncates to -3 and moves three steps down. An input held at 1 steps up once in every
    // block.
    uint32_t at = 0;
    for (uint32_t k = 1; k < n; ++k)
        if (std::fabs(input[k]) > std::fabs(input[at]))
            at = k;
    if (output)
        std::memcpy(output, input, n * sizeof(Sample));
    step(stepsOf(input[at]));
}

} // namespace tarvik
