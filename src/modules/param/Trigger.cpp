/*
 * Turns trigger requests into a single 1.0 at the output, and separately turns incoming triggers
 * into gates. Requests from the button, a start, a load or a bar start meet in pending_, where -1
 * means none and other values are a sample offset. process or processSample consumes the request,
 * stores -1 and calls release, which settles the button; manual_ records that the button made the
 * request. pending_ is a single slot, so a later request replaces one that has not gone out.
 * TriggerToGate shares none of this state.
 */
#include "modules/param/Trigger.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "util/SyncInfo.h"
#include "util/ConvertClamped.h"

#include <cstring>
#include <limits>

namespace tarvik {

namespace {
constexpr int32_t kTriggerNoBarStart = 9999999;
}

Trigger::Trigger(int discrete) : clock_(*this, *this, ClockAttachment::Side::Pre), discrete_(discrete)
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        declare(typeIdFor(kTypeIds, 1), "Trigger").addFlags(FlagSyncable);
        pins(SignalDiscrete, {}, {"Trigger Output"});
    } else
#endif
    {
        discrete_ = 0;
        declare(typeIdFor(kTypeIds, 0), "Trigger").addFlags(FlagStepByStep | FlagSyncable);
        pins(SignalSample, {}, {"Trigger Output"});
    }
    param(TriggerAt, "Trigger at")
        .choices({"Manual only", "Start of Processing", "Start of each measure", "At Load"})
        .decimals(0);
    // Only the change to true makes a request. Setting the button back to false, as release and
    // runFromClock do, passes through here without effect.
    boolParam(SendTrigger, "Send Trigger").control(Control::Button).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            if (p && param(SendTrigger).flag()) {
                manual_.store(true, std::memory_order_relaxed);
                pending_.store(0, std::memory_order_relaxed);
            }
        });
}

Trigger::~Trigger()
{
    // Detached first, so that ticks end before the members they use are destroyed.
    clock_.detach();
}

void Trigger::initialize()
{
    clock_.attach();
}

void Trigger::preDSPInfoChanged()
{
    clock_.beforeSettingsChange();
}

void Trigger::dspInfoChanged()
{
    clock_.afterSettingsChange();
}

void Trigger::start()
{
    if (param(TriggerAt).integer() == StartOfProcessing)
        pending_.store(0, std::memory_order_relaxed);
}

void Trigger::postLoad()
{
    DeclaredNodlet::postLoad();
    if (param(TriggerAt).integer() == AtLoad)
        pending_.store(0, std::memory_order_relaxed);
}

void Trigger::clockTick(uint64_t stamp, int preClock)
{
    (void)stamp;
    (void)preClock;
    // Fenced, the trigger is left by the blocks the step lasts, and its
    // cables are the step's to change: a press stays pending until the walk
    // runs it again, and one whose output leads nowhere once the step is
    // done is undone then.
    if (NodletRunState::fencedNow(*this))
        return;
    runFromClock();
}

void Trigger::runFromClock()
{
    // Only a button press is dropped here. A request from start or postLoad alone leaves manual_
    // false and stays pending even without a cable.
    if (manual_.load(std::memory_order_relaxed) && outputPins()[Output].connections == 0) {
        pending_.store(-1, std::memory_order_relaxed);
        setParameterBool(getParameter(SendTrigger), false);
        manual_.store(false, std::memory_order_relaxed);
    }
}

void Trigger::release()
{
    Parameter* send = getParameter(SendTrigger);
    // After a manual press the button is already on and only needs resetting. The exchange reads
    // and clears the mark in one step, so one press is settled once.
    if (manual_.exchange(false, std::memory_order_relaxed)) {
        setParameterBool(send, false);
        return;
    }
    // One press for the link targets, without asking this module again.
    setParameterBool(send, true);
    fireParameterUpdate(send, false);
    setParameterBool(send, false);
}

void Trigger::process()
{
    const uint32_t n = blockSize();
    // The bar start is taken in the block that contains it: with n = 512, a distance of 100 stores
    // 100 and the 1.0 lands on y[100], while a distance of 600 is left to a later block.
    if (param(TriggerAt).integer() == EachMeasure && getSyncSource()) {
        const SyncInfo* info = getSyncInfo();
        if (info && info->playing && info->samplesToNextBar != kTriggerNoBarStart && info->samplesToNextBar >= 0
            && static_cast<uint32_t>(info->samplesToNextBar) < n)
            pending_.store(info->samplesToNextBar, std::memory_order_relaxed);
    }
    const int32_t p = pending_.load(std::memory_order_relaxed);
#ifdef NODLET_DISCRETE
    if (discrete_) {
        if (p < 0)
            return;
        DiscreteEvent e;
        e.offset = static_cast<uint32_t>(p) < n ? static_cast<uint32_t>(p) : 0;
        e.value = 1.0;
        discreteOutput(Output).push_back(e);
        pending_.store(-1, std::memory_order_relaxed);
        release();
        return;
    }
#endif
    Sample* y = out(Output);
    // The buffer is cleared only in the block after a trigger, and before a new one is written, so
    // idle blocks cost no memset and an old 1.0 does not repeat.
    if (outputWritten_) {
        std::memset(y, 0, n * sizeof(Sample));
        outputWritten_ = false;
    }
    if (p < 0)
        return;
    y[static_cast<uint32_t>(p) < n ? p : 0] = 1.0;
    pending_.store(-1, std::memory_order_relaxed);
    outputWritten_ = true;
    release();
}

void Trigger::processSample()
{
    Sample& y = stepOut(Output);
    y = 0.0;
    // The offset counts down by one per call: a pending 2 becomes 1, then 0, and the third call
    // puts out the 1.0.
    const int32_t p = pending_.load(std::memory_order_relaxed);
    if (p == 0) {
        y = 1.0;
        pending_.store(-1, std::memory_order_relaxed);
        release();
    } else if (p > 0) {
        pending_.store(p - 1, std::memory_order_relaxed);
    }
}

TriggerToGate::TriggerToGate()
{
    declare(kTypeId, "Trigger To Gate").window(GUINone).addFlags(FlagStepByStep);
    pins(SignalSample, {"Trigger Input", "Gate Time In Samples"}, {"Gate Output"});
}

int32_t TriggerToGate::gateLength(Sample value)
{
    // The fallback applies when the conversion gives no value: a positive input gets the largest
    // length, while NaN fails the comparison and gets 0.
    return convertClamped<int32_t>(value).value_or(value > 0 ? std::numeric_limits<int32_t>::max() : 0);
}

// With length 3 and a trigger at sample 0, samples 0 to 2 are 1.0 and sample 3 closes the gate.
// Another trigger at sample 2 sets the counter back to 1, so the gate then lasts through sample 4.
Sample TriggerToGate::run(Sample t, Sample length)
{
    const int32_t l = gateLength(length);
    if (open_) {
        const int32_t c = counter_;
        // The counter stops at the largest value instead of overflowing; a gate of that length
        // still closes, as the test below is >=.
        if (counter_ < std::numeric_limits<int32_t>::max())
            ++counter_;
        if (c >= l) {
            open_ = false;
            counter_ = 0;
            return 0.0;
        }
        if (t == Sample(1))
            counter_ = 1;
        return 1.0;
    }
    if (t == Sample(1) && l > 0) {
        open_ = true;
        counter_ = 1;
        return 1.0;
    }
    counter_ = 0;
    return 0.0;
}

void TriggerToGate::process()
{
    const uint32_t n = blockSize();
    const Sample* t = in(TriggerIn);
    const Sample* l = in(GateTime);
    Sample* y = out(GateOut);
    for (uint32_t k = 0; k < n; ++k)
        y[k] = run(t[k], l[k]);
}

void TriggerToGate::processSample()
{
    stepOut(GateOut) = run(stepIn(TriggerIn), stepIn(GateTime));
}

} // namespace tarvik
