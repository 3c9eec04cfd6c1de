/*
 * Feeds one signal into a ring and reads it back at four independent delays. process and
 * processSample share step, which handles the trigger, writes the sample and then reads the taps.
 * New rings come from resizeBuffer or offerSilentRing, are published through ring_, and are picked
 * up by takeRing at the start of a block or sample run. Size changes and deferred clearings arrive
 * as atomic flags that onNonGuiIdle serves, so processing never allocates. An immediate clearing
 * asked for by message is also only a flag, which takeRing carries out.
 */
#include "modules/audio/delays/MultitapDelay.h"
#include "modules/common/ModuleMemory.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/audio/common/ModuleMath.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tarvik {

namespace {

// How many samples past the whole delay each interpolation reads.
uint32_t reachOf(int32_t interpolation)
{
    switch (interpolation) {
    case MultitapDelay::Linear:
        return 1;
    case MultitapDelay::Spline4:
    case MultitapDelay::Hermite4:
        return 2;
    case MultitapDelay::Spline6:
        return 3;
    default:
        return 0;
    }
}
} // namespace

// Takes ownership of the block. The length must be a power of two, because length - 1 serves as
// the wrapping mask; writing starts at the last slot and moves down.
MultitapDelay::Ring::Ring(Sample* block, uint64_t ringLength)
    : samples(block), writePos(static_cast<uint32_t>(ringLength - 1)), mask(static_cast<uint32_t>(ringLength - 1)),
      length(ringLength)
{
}

MultitapDelay::MultitapDelay()
{
    declare(kTypeId, "Multi-tap Delay").removeFlags(FlagRandomize).addFlags(FlagStepByStep);
    pins(SignalSample,
         {"Audio Input", "Delay for Tap 1 in samples", "Delay for Tap 2 in samples", "Delay for Tap 3 in samples",
          "Delay for Tap 4 in samples", "Clear Contents Trigger"},
         {"Tap 1 Output", "Tap 2 Output", "Tap 3 Output", "Tap 4 Output"});
    param(SizeMs, "Size in ms")
        .range(kMinSizeMs, kMaxSizeMs)
        .value(5000)
        .step(0.01)
        .decimals(0)
        .control(Control::TextBox)
        .visible(false)
        .onChange([this](Parameter* p) {
            // A call that carries the parameter leaves the work to the idle pass; a call with null
            // resizes at once on the calling thread.
            if (p)
                resizePending_.store(true, std::memory_order_release);
            else
                resizeBuffer();
        });
    param(InterpolationType, "Interpolation")
        .choices(interpolationChoices())
        .value(Linear);
    boolParam(ImmediateClearing, "Immediate buffer clearing");
}

MultitapDelay::~MultitapDelay()
{
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

// Gives the smallest power of two above the wanted sample count: 5000 ms at 44100 Hz is 220500
// samples and gives 262144. The product is formed in 64 bits, as long sizes at high rates exceed
// 32.
uint64_t MultitapDelay::lengthFor(int32_t sizeMs, uint32_t sampleRate)
{
    const uint64_t wanted = static_cast<uint64_t>(std::max(sizeMs, 0)) * sampleRate / 1000;
    uint64_t length = 1;
    while (length <= wanted)
        length <<= 1;
    return length;
}

void MultitapDelay::initialize()
{
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void MultitapDelay::dspInfoChanged()
{
    // The length depends on the rate, so a new ring is needed; the old contents are not carried
    // over.
    resizeBuffer();
}

int32_t MultitapDelay::interpolation() const
{
    return std::clamp(param(InterpolationType).choice(), 0, 5);
}

// Returns true only if a new silent ring was published, which onNonGuiIdle relies on to count a
// resize as a clearing as well.
bool MultitapDelay::resizeBuffer()
{
    if (!getDSPInfo())
        return false;
    Parameter* sizeParameter = getParameter(SizeMs);
    int size = 0;
    sizeParameter->getValue(size);
    if (size < kMinSizeMs || size > kMaxSizeMs) {
        // An out-of-range size is rejected by writing the last accepted one back to the parameter,
        // so that the shown value matches the ring in use.
        if (acceptedSizeMs_ > 0) {
            setParameterFloat(sizeParameter, static_cast<float>(acceptedSizeMs_));
            fireParameterUpdate(sizeParameter, true);
            return false;
        }
        // Nothing accepted yet to fall back on: take the nearest size, so
        // that the module has a buffer at all.
        size = std::clamp(size, kMinSizeMs, kMaxSizeMs);
    }
    const uint64_t length = lengthFor(size, dsp().intSampleRate);
    // Two minutes at 768 kHz pass the limit: the previous buffer (or none:
    // silence) stays in use.
    if (!fitsModuleMemory(getName(), "a delay buffer", length, sizeof(Sample)))
        return false;
    // The nothrow form reports failure as null, and the parentheses zero the samples.
    Sample* fresh = new (std::nothrow) Sample[length]();
    if (!fresh) {
        // The previous buffer (or none: silence) stays in use.
        Log::error("%s: no memory for a delay buffer of %llu samples", getName().c_str(),
                   static_cast<unsigned long long>(length));
        return false;
    }
    ring_.publish(std::make_unique<Ring>(fresh, length));
    // Recorded only after success, so offerSilentRing later repeats the length of the newest ring
    // and not that of a failed attempt.
    offeredLength_ = length;
    acceptedSizeMs_ = size;
    return true;
}

bool MultitapDelay::offerSilentRing()
{
    if (offeredLength_ == 0)
        return false;
    // On failure the caller leaves clearPending_ set: the output stays silent and the next idle
    // pass tries again.
    Sample* fresh = new (std::nothrow) Sample[offeredLength_]();
    if (!fresh)
        return false;
    ring_.publish(std::make_unique<Ring>(fresh, offeredLength_));
    return true;
}

void MultitapDelay::zeroRing(Ring& ring)
{
    std::memset(ring.samples.get(), 0, sizeof(Sample) * ring.length);
}

// Touches no ring, because a block may be using it: the immediate form is carried out by the next
// takeRing, the deferred one by the idle pass.
void MultitapDelay::clearFromOutside()
{
    if (param(ImmediateClearing).flag())
        zeroRequested_.store(true, std::memory_order_release);
    else
        clearPending_.store(true, std::memory_order_release);
}

// Reads the sample d steps older than slot w, which holds the newest one, and blends by the
// fraction f towards older samples.
Sample MultitapDelay::readTap(const Ring& ring, uint32_t w, double delay, int32_t interpolation)
{
    // Delays of -1 or less become huge and read silence; NaN is delay 0.
    const uint32_t d = static_cast<uint32_t>(ModuleMath::toInt32(delay));
    double f = delay - static_cast<double>(static_cast<int32_t>(d));
    if (!std::isfinite(f))
        f = 0.0;
    // The farthest sample read must lie inside the ring: beyond it the read
    // would wrap onto the newest samples.
    if (static_cast<uint64_t>(d) + reachOf(interpolation) >= ring.length)
        return 0;
    const Sample* b = ring.samples.get();
    const uint32_t mask = ring.mask;
    const uint32_t i = w + d;
    // Unsigned wrap-around plus the mask brings a negative j or a position past the end to the
    // right slot.
    auto P = [&](int32_t j) { return static_cast<double>(b[(i + static_cast<uint32_t>(j)) & mask]); };

    switch (interpolation) {
    case Linear:
        return static_cast<Sample>((1.0 - f) * P(0) + f * P(1));
    // The polynomials use the same coefficients as DelayLine::writeAndRead. This one and Hermite4
    // yield P(0) at f = 0 and approach P(1) as f nears 1.
    case Spline4: {
        const double pm1 = P(-1), p0 = P(0), p1 = P(1), p2 = P(2);
        const double c1 = p1 - pm1;
        const double c2 = pm1 - 2.0 * p0 + p1;
        const double c3 = 3.0 * (pm1 - p2) + 9.0 * (p1 - p0);
        const double c4 = 5.0 * (p2 - pm1) + 15.0 * (p0 - p1);
        const double c5 = 2.0 * (pm1 - p2) + 6.0 * (p1 - p0);
        return static_cast<Sample>(p0 + (f * 0.5) * (c1 + f * (c2 + f * (c3 + f * (c4 + f * c5)))));
    }
    case Hermite4: {
        const double pm1 = P(-1), p0 = P(0), p1 = P(1), p2 = P(2);
        const double c1 = 0.5 * (p1 - pm1);
        const double c2 = pm1 - 2.5 * p0 + 2.0 * p1 - 0.5 * p2;
        const double c3 = 0.5 * (p2 - pm1) + 1.5 * (p0 - p1);
        return static_cast<Sample>(p0 + f * (c1 + f * (c2 + f * c3)));
    }
    case Spline6: {
        const double pm2 = P(-2), pm1 = P(-1), p0 = P(0), p1 = P(1), p2 = P(2), p3 = P(3);
        const double c1 = 2.0 * (pm2 - p2) + 16.0 * (p1 - pm1);
        const double c2 = 16.0 * (p1 + pm1) - 30.0 * p0 - pm2 - p2;
        const double c3 = 39.0 * pm1 - 9.0 * pm2 - 70.0 * p0 + 66.0 * p1 - 33.0 * p2 + 7.0 * p3;
        const double c4 = 13.0 * pm2 - 64.0 * pm1 + 126.0 * p0 - 124.0 * p1 + 61.0 * p2 - 12.0 * p3;
        const double c5 = 25.0 * (pm1 - p2) + 50.0 * (p1 - p0) + 5.0 * (p3 - pm2);
        return static_cast<Sample>(p0 + (f * ModuleMath::kSixPointScale) * (c1 + f * (c2 + f * (c3 + f * (c4 + f * c5)))));
    }
    default:
        // Truncation and rounding both drop the fraction.
        return static_cast<Sample>(P(0));
    }
}

MultitapDelay::Ring* MultitapDelay::takeRing(bool& silent)
{
    // Read before the ring is acquired. The idle pass clears the flag after publishing, so a false
    // seen here means the acquire gets the silent ring; in the reverse order an old ring could be
    // paired with a false flag and its tail would sound.
    silent = clearPending_.load(std::memory_order_acquire);
    Ring* ring = ring_.acquire();
    // The ring is tested first, so that without one the request stays set until there is something
    // to zero.
    if (ring && zeroRequested_.exchange(false, std::memory_order_acq_rel))
        zeroRing(*ring);
    return ring;
}

// silent is carried from sample to sample by the caller. Once a deferred trigger sets it, the taps
// stay at 0 until takeRing reads the flag anew, and further triggers do not repeat the request.
void MultitapDelay::step(Ring& ring, Sample x, const Sample* delays, Sample trigger, Sample* taps,
                         int32_t interpolation, bool immediateClear, bool& silent)
{
    if (trigger == Sample(1)) {
        if (immediateClear) {
            zeroRing(ring);
        } else if (!silent) {
            silent = true;
            clearPending_.store(true, std::memory_order_release);
        }
    }
    const uint32_t w = ring.writePos;
    // Written before the taps are read, so a delay of 0 returns the current input. Writing goes on
    // while silent, which does no harm to the output, as the taps are forced to 0.
    ring.samples[w] = x;
    ring.writePos = (w - 1) & ring.mask;
    if (silent) {
        taps[0] = taps[1] = taps[2] = taps[3] = 0;
        return;
    }
    for (int k = 0; k < 4; ++k)
        taps[k] = readTap(ring, w, static_cast<double>(delays[k]), interpolation);
}

void MultitapDelay::process()
{
    const uint32_t n = blockSize();
    bool silent = false;
    Ring* ring = takeRing(silent);
    if (!ring) {
        clearTypedBuffers(Outputs, SignalSample);
        return;
    }
    const int32_t interpolationType = interpolation();
    const bool immediateClear = param(ImmediateClearing).flag();
    Sample delays[4];
    Sample taps[4];
    for (uint32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k)
            delays[k] = in(Tap1 + k)[i];
        step(*ring, in(AudioInput)[i], delays, in(ClearTrigger)[i], taps, interpolationType, immediateClear, silent);
        for (int k = 0; k < 4; ++k)
            out(k)[i] = taps[k];
    }
}

void MultitapDelay::beginSampleRun()
{
    // One ring serves the whole run, so the steps in between need no acquire and keep their silent
    // state in stepSilent_.
    stepRing_ = takeRing(stepSilent_);
}

void MultitapDelay::processSample()
{
    // Points straight at the step outputs, so step fills them without a copy.
    Sample* taps = samplePorts().extra().outStep.data();
    if (!stepRing_) {
        taps[0] = taps[1] = taps[2] = taps[3] = 0;
        return;
    }
    const Sample delays[4] = {stepIn(Tap1), stepIn(Tap2), stepIn(Tap3), stepIn(Tap4)};
    step(*stepRing_, stepIn(AudioInput), delays, stepIn(ClearTrigger), taps, interpolation(),
         param(ImmediateClearing).flag(), stepSilent_);
}

void MultitapDelay::endSampleRun()
{
    // Drops the pointer because a later acquire may move on to a newer ring and leave this one to
    // be freed. A step without a ring outputs zeros.
    stepRing_ = nullptr;
}

void MultitapDelay::onNonGuiIdle()
{
    ring_.collect();
    // Sampled once before any ring is made: a clearing raised later in this pass is not
    // acknowledged below and waits for the next one.
    const bool clear = clearPending_.load(std::memory_order_acquire);
    bool offered = false;
    // The flag is reset before the resize reads the parameter, so a change arriving meanwhile sets
    // it again and is served by another pass.
    if (resizePending_.exchange(false, std::memory_order_acq_rel))
        offered = resizeBuffer();
    // A ring just handed over is silent: it serves the clearing too.
    if (clear && !offered)
        offered = offerSilentRing();
    if (clear && offered)
        clearPending_.store(false, std::memory_order_release);
}

void MultitapDelay::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    // These names have to match the strings compared in getOSCMethodHelp and oscMessage.
    methods.push_back("delay_size_set");
    methods.push_back("delay_clear");
}

bool MultitapDelay::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "delay_size_set") {
        help = "Set the delay line size in milliseconds :\n[float|int]";
        return true;
    }
    if (method == "delay_clear") {
        help = "Clear the delay line contents";
        return true;
    }
    return false;
}

void MultitapDelay::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    std::vector<std::string> parts;
    PSimpleStringTokenizer(address, "/", parts);
    // Only the last part of the address selects the method, whatever precedes it; an address
    // without parts gives an empty name that matches neither method.
    const std::string method = parts.empty() ? std::string() : parts.back();
    if (method == "delay_size_set") {
        if (args.empty())
            return;
        Parameter* size = getParameter(SizeMs);
        // An argument of another type leaves the size as it is. The range is not checked here but
        // in resizeBuffer.
        if (args[0].type == OSCArgument::Int)
            setParameterInt(size, args[0].intValue);
        else if (args[0].type == OSCArgument::Float)
            setParameterFloat(size, args[0].floatValue);
        fireParameterUpdate(size, true);
        return;
    }
    if (method == "delay_clear")
        clearFromOutside();
    // Everything but delay_size_set goes on to the base class, delay_clear included.
    DeclaredNodlet::oscMessage(address, args);
}

} // namespace tarvik
