/*
 * Turns stage times into per-sample linear steps and runs them through a stage machine that emits
 * a value and an activity level for each sample. Two module families share the machine: one takes
 * its times from parameters, the other from sample inputs. Both refresh the stages and switches
 * first and then call run, which calls step once per sample. Value, stage and target persist
 * between calls, so block and single-sample processing continue the same envelope. The target is a
 * level in most stages but a sample counter during Hold.
 */
#include "modules/generators/StagedEnvelopes.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

namespace stagedenvelopes {

// A negative time acts as its magnitude. At 44.1 samples per ms, 5 ms gives 220.5 before the
// conversion to an integer.
int32_t lengthOf(double ms, double samplesPerMs)
{
    return ModuleMath::toInt32(std::fabs(ms) * samplesPerMs);
}

double stepOver(double distance, int32_t length)
{
    // A length below 1 returns the whole distance, so the stage completes in one step and nothing
    // divides by zero.
    return length < 1 ? distance : distance / length;
}

} // namespace stagedenvelopes

EnvelopeStages EnvelopeStages::from(double attackMs, double holdMs, double decayMs, double sustainPercent,
                                    double releaseMs, double samplesPerMs)
{
    using stagedenvelopes::lengthOf;
    using stagedenvelopes::stepOver;
    EnvelopeStages s;
    s.attackLength = lengthOf(attackMs, samplesPerMs);
    s.holdLength = lengthOf(holdMs, samplesPerMs);
    s.decayLength = lengthOf(decayMs, samplesPerMs);
    s.releaseLength = lengthOf(releaseMs, samplesPerMs);
    // There is no upper limit: 75 gives 0.75, and an input of 150 gives 1.5, above the attack's
    // peak of 1.
    s.sustainLevel = std::isfinite(sustainPercent) ? std::fabs(sustainPercent) * 0.01 : 0.0;
    s.attackStep = stepOver(1.0, s.attackLength);
    // Negative for a sustain below 100 %: a level of 0.75 over 220 samples gives -0.25 / 220,
    // about -0.00114 per sample.
    s.decayStep = stepOver(s.sustainLevel - 1.0, s.decayLength);
    // Reads sustainLevel and releaseLength, so both must be set by now.
    s.setReleaseFromSustain();
    return s;
}

double EnvelopeStages::releaseStepFrom(double level) const
{
    return stagedenvelopes::stepOver(-level, releaseLength);
}

void EnvelopeStages::setReleaseFromSustain()
{
    // A step of 0 doubles as the mark for "no step of its own", which makes the machine's release
    // use zeroSustainStep_ instead.
    releaseStep = sustainLevel > 0.0 ? releaseStepFrom(sustainLevel) : 0.0;
}

void EnvelopeMachine::reset()
{
    // The fade index and the zero-sustain step can stay as they are, because retrigger and
    // beginRelease set them before they are read.
    stage_ = Idle;
    value_ = 0.0;
    target_ = 0.0;
}

EnvelopeMachine::Output EnvelopeMachine::attackFrom(double start)
{
    // The step is added before the test, so the first sample of an open gate is already above 0.
    // With a step of 0.25 the outputs are 0.25, 0.5, 0.75 and 1. The step is fixed, so an attack
    // starting at 0.5 takes half as long.
    value_ = start + stages.attackStep;
    if (value_ >= 1.0) {
        value_ = 1.0;
        if (withHold_) {
            stage_ = Hold;
            // From here target_ counts held samples instead of naming a level.
            target_ = 0.0;
        } else {
            stage_ = Decay;
            target_ = stages.sustainLevel;
        }
    } else {
        stage_ = Attack;
    }
    return {value_, 1.0};
}

EnvelopeMachine::Output EnvelopeMachine::releaseStep()
{
    // A sustain level of 0 gives no step: the release then runs from the
    // value it began at, so that it cannot hang above 0.
    const double step = stages.releaseStep != 0.0 ? stages.releaseStep : zeroSustainStep_;
    value_ += step;
    // Reaching or passing 0 snaps to exactly 0. That last sample still reports activity 1; the
    // next Idle step reports 0.
    if (value_ > target_) {
        stage_ = Release;
    } else {
        value_ = 0.0;
        stage_ = Idle;
    }
    return {value_, 1.0};
}

EnvelopeMachine::Output EnvelopeMachine::beginRelease()
{
    target_ = 0.0;
    // Without this switch the slope comes from the sustain level. With sustain 0.75 and a release
    // of 441 samples, a gate closing at 0.2 reaches 0 after 118 samples; with the switch it takes
    // the full 441.
    if (releaseFromCurrent)
        stages.releaseStep = stages.releaseStepFrom(value_);
    // Must use the value before releaseStep moves it, as the step has to cover the whole remaining
    // way to 0.
    zeroSustainStep_ = stages.releaseStepFrom(value_);
    return releaseStep();
}

EnvelopeMachine::Output EnvelopeMachine::retrigger(const double* fadeTable, uint32_t fadeLength)
{
    if (!zeroOnRetrigger) {
        target_ = 1.0;
        return attackFrom(value_);
    }
    if (!smoothZero) {
        target_ = 1.0;
        return attackFrom(0.0);
    }
    // The fade may stop once the value is no higher than one attack step, the level the attack
    // reaches first from 0.
    target_ = stages.attackStep;
    fadeIndex_ = 0;
    return fadeStep(fadeTable, fadeLength);
}

EnvelopeMachine::Output EnvelopeMachine::fadeStep(const double* fadeTable, uint32_t fadeLength)
{
    // Each factor applies to the already faded value, so the reductions multiply up. Past the
    // table's end the value is 0, which also covers an empty table.
    value_ = fadeIndex_ < fadeLength ? value_ * (1.0 - fadeTable[fadeIndex_]) : 0.0;
    ++fadeIndex_;
    if (value_ > target_ && fadeIndex_ < fadeLength) {
        stage_ = Fade;
    } else {
        value_ = 0.0;
        // This sample outputs 0; the attack adds its first step on the next one.
        target_ = 1.0;
        stage_ = Attack;
    }
    return {value_, 0.0};
}

EnvelopeMachine::Output EnvelopeMachine::step(bool gate, bool retrig, const double* fadeTable, uint32_t fadeLength)
{
    // Idle, Release and Fade return before the common gate test below. A fade therefore runs to
    // its end even if the gate closes meanwhile, and a retrigger in Idle does nothing without an
    // open gate.
    switch (stage_) {
    case Idle:
        if (!gate) {
            value_ = 0.0;
            return {0.0, 0.0};
        }
        target_ = 1.0;
        return attackFrom(value_);
    case Release:
        // A gate reopening during the release follows the same zero and fade switches as a
        // retrigger pulse.
        if (gate || retrig)
            return retrigger(fadeTable, fadeLength);
        return releaseStep();
    case Fade:
        return fadeStep(fadeTable, fadeLength);
    default:
        break;
    }
    // Tested before the retrigger, so a closing gate wins when both fall on one sample.
    if (!gate)
        return beginRelease();
    if (retrig)
        return retrigger(fadeTable, fadeLength);
    switch (stage_) {
    case Attack:
        return attackFrom(value_);
    case Hold:
        // The sample that reached 1 is not counted. A hold length of 3 gives three more samples at
        // 1, and lengths 0 and 1 both give one.
        target_ += 1.0;
        if (target_ >= stages.holdLength) {
            stage_ = Decay;
            target_ = stages.sustainLevel;
        }
        return {value_, 1.0};
    case Decay:
        value_ += stages.decayStep;
        // The negated test also ends the decay on NaN. With a sustain of 100 % or more it is met
        // on the first decay sample, which jumps to the sustain level.
        if (!(value_ > target_)) {
            value_ = stages.sustainLevel;
            stage_ = Sustain;
        }
        return {value_, 1.0};
    // Only Sustain gets here. The value stays put, so a new sustain level does not move an
    // envelope already sustaining.
    default:
        return {value_, 1.0};
    }
}

void EnvelopeMachine::run(const DSPInfo& dsp, const Sample* gate, const Sample* retrigger, Sample* value,
                          Sample* activity, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        // Levels are tested, not edges: a retrigger input held at 1 asks for a restart on each
        // sample.
        const Output o = step(gate[k] == Sample(1), retrigger[k] == Sample(1), dsp.fadeTable, dsp.fadeLength);
        value[k] = static_cast<Sample>(o.value);
        activity[k] = static_cast<Sample>(o.activity);
    }
}

// Parameter envelopes

ParameterEnvelope::ParameterEnvelope(bool withHold) : machine_(withHold)
{
    // The ids below come from idOf, which asks machine_ for its variant, so machine_ has to be
    // constructed first.
    declare(withHold ? AHDSREnvelope::kTypeId : ADSREnvelope::kTypeId, withHold ? "AHDSR" : "ADSR").addFlags(FlagStepByStep);
    pins(SignalSample, {"Gate Input", "Retrigger Input"}, {"Envelope Output", "Activity gate"});
    const auto time = [this](Param p, const char* name, double minimum, double value) {
        param(idOf(p), name).range(minimum, 60000).value(value).step(0.01).decimals(3).unit("ms");
    };
    time(Attack, "Attack", 0.2, 5);
    if (withHold)
        time(Hold, "Hold", 0.2, 5);
    time(Decay, "Decay", 1, 5);
    param(idOf(Sustain), "Sustain").range(0, 100).value(75).step(0.01).decimals(3).unit("%");
    time(Release, "Release", 10, 10);
    boolParam(idOf(ZeroOnRetrigger), "Zero on Retrigger");
    boolParam(idOf(SmoothZero), "Smooth Zero on Retrigger");
    boolParam(idOf(ReleaseFromCurrent), "Release time from current value");
}

EnvelopeStages ParameterEnvelope::fromParameters() const
{
    const double perMs = getDSPInfo() ? dsp().samplesPerMs : 44.1;
    // Hold must not be read in the ADSR: idOf(Hold) would give 0 there, which is the id of Attack.
    return EnvelopeStages::from(ms(Attack), withHold() ? ms(Hold) : 0.0, ms(Decay), ms(Sustain), ms(Release), perMs);
}

// The stage ids depend on the variant (idOf, withHold); a refresh marks
// everything.
void ParameterEnvelope::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters)
        changed_.mark();
    else if (id == idOf(Attack))
        changed_.mark(AttackBit);
    else if (withHold() && id == idOf(Hold))
        changed_.mark(HoldBit);
    else if (id == idOf(Decay) || id == idOf(Sustain) || id == idOf(Release))
        changed_.mark(DecaySustainReleaseBit);
    else if (id == idOf(ZeroOnRetrigger) || id == idOf(SmoothZero))
        changed_.mark(FlagsBit);
    else if (id == idOf(ReleaseFromCurrent))
        changed_.mark(FromCurrentBit | FlagsBit);
}

void ParameterEnvelope::takeChanges()
{
    const uint32_t changes = changed_.take();
    if (!changes)
        return;
    // Everything is computed, but only marked groups are copied. An attack change thus leaves
    // alone a release step that beginRelease derived from the current value.
    const EnvelopeStages s = fromParameters();
    EnvelopeStages& m = machine_.stages;
    if (changes & AttackBit) {
        m.attackLength = s.attackLength;
        m.attackStep = s.attackStep;
    }
    if (changes & HoldBit)
        m.holdLength = s.holdLength;
    // These share one bit because the decay and release steps both depend on the sustain level.
    if (changes & DecaySustainReleaseBit) {
        m.decayLength = s.decayLength;
        m.sustainLevel = s.sustainLevel;
        m.releaseLength = s.releaseLength;
        m.decayStep = s.decayStep;
        m.releaseStep = s.releaseStep;
    }
    // Has to precede the FromCurrentBit test below, which reads the switch from the machine; that
    // is why its change marks both bits.
    if (changes & FlagsBit) {
        machine_.zeroOnRetrigger = param(idOf(ZeroOnRetrigger)).flag();
        machine_.smoothZero = param(idOf(SmoothZero)).flag();
        machine_.releaseFromCurrent = param(idOf(ReleaseFromCurrent)).flag();
    }
    // Switching "from current value" off goes back to the sustain's step;
    // switching it on leaves the step until the next gate closing.
    if ((changes & FromCurrentBit) && !machine_.releaseFromCurrent)
        m.setReleaseFromSustain();
}

void ParameterEnvelope::dspInfoChanged()
{
    // Stage lengths are counted in samples, so a new rate invalidates all of them; the envelope
    // restarts from Idle.
    machine_.reset();
    changed_.mark();
    takeChanges();
}

void ParameterEnvelope::process()
{
    takeChanges();
    machine_.run(dsp(), in(GateIn), in(RetriggerIn), out(EnvelopeOut), out(ActivityOut), blockSize());
}

void ParameterEnvelope::processSample()
{
    takeChanges();
    const Sample gate = stepIn(GateIn);
    const Sample retrigger = stepIn(RetriggerIn);
    machine_.run(dsp(), &gate, &retrigger, &stepOut(EnvelopeOut), &stepOut(ActivityOut), 1);
}

// Input envelopes

InputEnvelope::InputEnvelope(bool withHold) : machine_(withHold)
{
    declare(withHold ? BasicAHDSREnvelope::kTypeId : BasicADSREnvelope::kTypeId, withHold ? "Basic AHDSR" : "Basic ADSR").removeFlags(FlagRandomize | FlagPresets).addFlags(FlagStepByStep);
    if (withHold)
        pins(SignalSample,
             {"Attack Time (ms) [0,...]", "Hold Time (ms) [0,...]", "Decay Time (ms) [0,...]", "Sustain (%) [0,...]",
              "Release Time (ms) [0,...]", "Gate Input", "Retrigger Input"},
             {"Envelope Output", "Activity gate"});
    else
        pins(SignalSample,
             {"Attack Time (ms) [0,...]", "Decay Time (ms) [0,...]", "Sustain (%) [0,...]",
              "Release Time (ms) [0,...]", "Gate Input", "Retrigger Input"},
             {"Envelope Output", "Activity gate"});
    // Unlike in the parameter variant these ids need no shift, since the hold time is a pin here.
    boolParam(ZeroOnRetrigger, "Zero on Retrigger");
    boolParam(SmoothZero, "Smooth Zero on Retrigger");
    boolParam(ReleaseFromCurrent, "Release time from current value");
}

EnvelopeStages InputEnvelope::fromInputs(const Sample* v) const
{
    const double perMs = getDSPInfo() ? dsp().samplesPerMs : 44.1;
    // The order of v follows the pins: index 1 is the hold time with a hold stage and the decay
    // time without.
    if (machine_.withHold())
        return EnvelopeStages::from(v[0], v[1], v[2], v[3], v[4], perMs);
    return EnvelopeStages::from(v[0], 0.0, v[1], v[2], v[3], perMs);
}

void InputEnvelope::takeFlags()
{
    machine_.zeroOnRetrigger = param(ZeroOnRetrigger).flag();
    machine_.smoothZero = param(SmoothZero).flag();
    machine_.releaseFromCurrent = param(ReleaseFromCurrent).flag();
}

void InputEnvelope::dspInfoChanged()
{
    // No lengths are recomputed here, as each block or step derives them anew.
    machine_.reset();
}

void InputEnvelope::process()
{
    takeFlags();
    // Five slots fit both variants; the ADSR fills four, since its gate is pin 4.
    Sample first[5] = {};
    for (int pin = 0; pin < gatePin(); ++pin)
        first[pin] = in(pin)[0];
    machine_.stages = fromInputs(first);
    machine_.run(dsp(), in(gatePin()), in(gatePin() + 1), out(EnvelopeOut), out(ActivityOut), blockSize());
}

void InputEnvelope::processSample()
{
    takeFlags();
    Sample now[5] = {};
    for (int pin = 0; pin < gatePin(); ++pin)
        now[pin] = stepIn(pin);
    machine_.stages = fromInputs(now);
    const Sample gate = stepIn(gatePin());
    const Sample retrigger = stepIn(gatePin() + 1);
    machine_.run(dsp(), &gate, &retrigger, &stepOut(EnvelopeOut), &stepOut(ActivityOut), 1);
}

} // namespace tarvik
