/*
 * Counts samples and moves an integer count on by one each time a period has gone by.
 * sampleCounter_ stands at 1 right after a step or reset, and once the samples counted exceed
 * period_, step() moves the count and sets sampleCounter_ back to 1. The audio form does this in
 * advance(), for a block or a single step; the discrete form walks the block's event groups and
 * lets passSamples() count the stretches between them. Parameter changes reach processing through
 * the atomic bounds and count.
 */
#include "modules/math/Counter.h"

#include "modules/audio/common/ModuleMath.h"

#include <climits>
#include <tuple>

namespace tarvik {

Counter::Counter(int discrete) : discrete_(discrete)
{
    // The form made is kept, not the one asked for: a build without discrete signals returns 0
    // here even when discrete is 1.
    discrete_ = declareForm(discrete, kTypeIds, "Counter", {"Number of samples to increment at", "Reset Trigger Input"},
                            {"Counter Value"},
                            {.sample = FlagStepByStep, .discrete = FlagStepByStep, .removed = FlagRandomize});
    // The count starts at the minimum and the first step comes after
    // period - 1 samples; the discrete form sends nothing before its first
    // step, which sends the minimum.
    sampleCounter_ = 1;
    fresh_ = discrete_ != 0;
    for (const auto& [id, name, value] :
         {std::tuple{MinValue, "Min Value", 1.0}, std::tuple{MaxValue, "Max Value", 16.0}})
        param(id, name)
            .range(-3.4028234663852886e38, 3.4028234663852886e38)
            .value(value)
            .step(0.01)
            .decimals(0)
            .control(Control::TextBox)
            .userRange(-1000000, 1000000)
            .defaultUserRange(-1000000, 1000000);
}

void Counter::initialize()
{
#ifdef NODLET_DISCRETE
    // A period of 1 or less steps at every sample: room for a whole block
    // of steps and as many resets, so that processing never grows the list.
    if (discrete_ && getDSPInfo())
        discreteOutput(Value).reserve(2 * size_t(blockSize()));
#endif
}

void Counter::dspInfoChanged()
{
    // A new block size changes how many events one block can send, so the room is made again.
    initialize();
}

// The bounds keep the count inside them, and a refresh starts a new
// counter at the minimum.
void Counter::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    const int lo = param(MinValue).integer();
    const int hi = param(MaxValue).integer();
    if (id == MinValue) {
        minimum_.store(lo, std::memory_order_relaxed);
        // Raising the minimum pulls the count up at once: at count 3, a new minimum of 5 gives 5
        // without waiting for a step.
        if (count_.load(std::memory_order_relaxed) < lo)
            count_.store(lo, std::memory_order_relaxed);
    } else if (id == MaxValue) {
        maximum_.store(hi, std::memory_order_relaxed);
        if (count_.load(std::memory_order_relaxed) > hi)
            count_.store(hi, std::memory_order_relaxed);
    } else if (id == AllParameters) {
        minimum_.store(lo, std::memory_order_relaxed);
        maximum_.store(hi, std::memory_order_relaxed);
        // A new counter starts at the minimum; reloaded bounds keep the count
        // within them.
        const int c = count_.load(std::memory_order_relaxed);
        // The flag matters for negative bounds: with a minimum of -5 the initial count of 0 is not
        // below it, yet a new counter must start at -5. When the bounds are crossed (lo above hi),
        // the count is not pulled down to hi.
        if (!initialised_ || c < lo)
            count_.store(lo, std::memory_order_relaxed);
        else if (c > hi && lo <= hi)
            count_.store(hi, std::memory_order_relaxed);
        initialised_ = true;
    }
}

void Counter::step()
{
    const int lo = minimum_.load(std::memory_order_relaxed);
    const int c = count_.load(std::memory_order_relaxed);
    // With bounds 1 and 16, a count of 16 goes back to 1. Testing for at least the maximum also
    // catches a count left above it, and c + 1 cannot overflow because it is reached only below
    // the maximum.
    if (fresh_ || c >= maximum_.load(std::memory_order_relaxed))
        count_.store(lo, std::memory_order_relaxed);
    else
        count_.store(c + 1, std::memory_order_relaxed);
    fresh_ = false;
    sampleCounter_ = 1;
}

void Counter::countSample()
{
    // Saturates: with a period no count reaches, the counter stays put for
    // good instead of wrapping after 2^31 samples.
    if (sampleCounter_ < INT_MAX)
        ++sampleCounter_;
}

// With period_ 4 and no reset, sampleCounter_ goes 2, 3, 4, 5, so the step falls on the fourth
// sample and on every fourth one after it.
int Counter::advance(double reset)
{
    countSample();
    // A reset of 1.9 counts as 1, while 2 or -1 does nothing. The audio form keeps period_ at 1 or
    // more, so no step can follow in the same sample.
    if (ModuleMath::toInt32(reset) == 1) {
        count_.store(minimum_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        sampleCounter_ = 1;
    }
    if (sampleCounter_ > period_)
        step();
    return count_.load(std::memory_order_relaxed);
}

void Counter::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        collectDiscreteInputs();
        // The first sample of the block not yet counted.
        uint32_t next = 0;
        for (const DiscreteEventGroup& g : getDiscreteEventGroups()) {
            // Samples before the event still run on the old period; the new one applies from the
            // event's own offset.
            passSamples(next, g.offset);
            next = g.offset > next ? g.offset : next;
            if (g.slots[Period] >= 0) {
                const DiscreteEvent& e = discreteInput(Period)[size_t(g.slots[Period])];
                if (e.kind == 0) {
                    // Zero and negative periods are taken here and step at every sample, unlike in
                    // the audio form, which ignores them.
                    period_ = ModuleMath::toInt32(e.value);
                    periodKnown_ = true;
                }
            }
            if (g.slots[Reset] >= 0 && periodKnown_
                && ModuleMath::toInt32(discreteInput(Reset)[size_t(g.slots[Reset])].value) != 0) {
                sampleCounter_ = 1;
                // The minimum goes out with this reset, so the next step must move to minimum + 1
                // instead of sending it again.
                fresh_ = false;
                const int lo = minimum_.load(std::memory_order_relaxed);
                count_.store(lo, std::memory_order_relaxed);
                sendValue(Value, g.offset, lo);
            }
        }
        passSamples(next, blockSize());
        return;
    }
#endif
    const uint32_t n = blockSize();
    // The period is read once, from the block's first sample; a change later in the block is not
    // seen until it shows at the start of another.
    const int p = ModuleMath::toInt32(in(Period)[0]);
    if (p > 0)
        period_ = p;
    const Sample* reset = in(Reset);
    Sample* y = out(Value);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(advance(reset[i]));
}

void Counter::passSamples(uint32_t from, uint32_t to)
{
#ifdef NODLET_DISCRETE
    for (uint32_t s = from; s < to; ++s) {
        const int before = sampleCounter_;
        countSample();
        // Samples are counted even while no period is known: if the first period, say 4, arrives
        // after 100 samples, the step comes at once.
        if (periodKnown_ && before >= period_) {
            step();
            sendValue(Value, s, count_.load(std::memory_order_relaxed));
        }
    }
#else
    (void)from;
    (void)to;
#endif
}

void Counter::processSample()
{
    if (discrete_)
        return;
    const int p = ModuleMath::toInt32(stepIn(Period));
    if (p > 0)
        period_ = p;
    stepOut(Value) = static_cast<Sample>(advance(stepIn(Reset)));
}

void Counter::getOSCMethods(std::vector<std::string>& methods)
{
    MathNodlet::getOSCMethods(methods);
    methods.push_back("min_set");
    methods.push_back("max_set");
}

bool Counter::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (MathNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "min_set") {
        help = "Set the min value:\n[int]";
        return true;
    }
    if (method == "max_set") {
        help = "Set the max value:\n[int]";
        return true;
    }
    return false;
}

void Counter::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method != "min_set" && method != "max_set") {
        MathNodlet::oscMessage(address, args);
        return;
    }
    // A first argument that is not an int, or no argument, leaves the bound as it is.
    if (args.empty() || args.front().type != OSCArgument::Int)
        return;
    if (Parameter* p = getParameter(method == "min_set" ? MinValue : MaxValue)) {
        setParameterInt(p, args.front().intValue);
        fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
