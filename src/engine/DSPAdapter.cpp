/*
 * Runs a wrapped group on inner DSP settings, turning each outer block into one inner block
 * through resamplers or into a series of single-sample steps. Construction cuts outside links and
 * adopts the group, init builds the buffers and resamplers, and process then picks the path from
 * the inner block size. On both paths the inputs are lent to the group's input pin, the output pin
 * gathers through the members, and the results are copied to the adapter's outputs. New settings
 * replace inner_, the lanes and the group's walk together, because the modules inside point at
 * inner_. lock_ keeps setRateFactor apart from resampled processing.
 */
#include "engine/DSPAdapter.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"

#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/context/UserMessenger.h"
#include "model/groups/GroupConnector.h"
#include "model/registry/InstantiationException.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "util/Log.h"
#include "util/SettingNames.h"
#include "platform/preferences/Settings.h"
#include "util/StringTools.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace tarvik {

// Both keys end up in saved groups through preSave. If one is changed, readModeProperties no
// longer finds the mode or factor in groups saved under the old key.
const char* const DSPAdapter::kModeProperty = "DSPAdapter.mode";
const char* const DSPAdapter::kFactorProperty = "DSPAdapter.rateFactor";

namespace {

// These texts are written by savedAttributes and preSave and compared by readSavedMode, where a
// mode other than "resampling" counts as 1-sample mode.
constexpr const char* kModeResampling = "resampling";
constexpr const char* kModeOneSample = "1sample";

// Every module inside the group at any depth (nested groups and their
// contents), the group itself excluded.
void collectInside(NodletGroup* group, std::vector<Nodlet*>& out)
{
    for (const auto& [uid, child] : group->getChildMap()) {
        out.push_back(child);
        // A nested group goes into the list itself before its contents, so links of the nested
        // group's own parameters are examined too.
        if (auto* nested = dynamic_cast<NodletGroup*>(child))
            collectInside(nested, out);
    }
}

// The classic locale keeps the decimal point a point: one half is written 0.5 even where the
// global locale would write 0,5.
std::string factorText(double factor)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << factor;
    return s.str();
}

// Visits direct children only. A nested group is handed to f as one module, and its contents are
// left to whatever f makes that group do. The pins come last, and either may be absent.
template <class F>
void forEachChildAndPin(NodletGroup* group, F f)
{
    for (const auto& [uid, child] : group->getChildMap())
        f(child);
    if (GroupConnector* in = group->getInputPin())
        f(in);
    if (GroupConnector* out = group->getOutputPin())
        f(out);
}

} // namespace

std::unique_ptr<DSPInfo> DSPAdapter::makeInnerSettings(const DSPInfo& outer, bool resampling,
                                                        double factor, std::string& message)
{
    // 1-sample mode keeps the outer rate and ignores the factor, so this branch cannot refuse. The
    // last argument is 0 here and 1 for resampling, and the constructor passes the same values
    // when it copies the prototype.
    if (!resampling)
        return std::make_unique<DSPInfo>(static_cast<int32_t>(outer.intSampleRate), 1,
                                         static_cast<int32_t>(outer.fftSize),
                                         static_cast<int32_t>(outer.fftOverlap),
                                         outer.fftHigherPrecision, 0);
    const double rate = static_cast<double>(outer.intSampleRate) * factor;
    const double block = static_cast<double>(outer.bufferSize) * factor;
    // Both products must be whole numbers, since a rounded rate or block would drift away from the
    // factor. With outer blocks of 512, a factor of 0.5 gives 256 and passes this test, while 0.3
    // gives 153.6 and is refused. The upper limits keep the casts to int32_t below in range.
    const bool whole = std::isfinite(rate) && std::isfinite(block) && rate == std::floor(rate) &&
                       block == std::floor(block) && rate <= INT32_MAX && block <= INT32_MAX;
    // The order matters: the casts are reached only once the factor is positive and both products
    // are whole and in range. Writing !(factor > 0) rather than factor <= 0 also refuses NaN.
    if (!(factor > 0) || !whole || !DSPInfo::isAcceptedSampleRate(static_cast<int32_t>(rate)) ||
        !DSPInfo::isNativeBufferSize(static_cast<int32_t>(block))) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The rate factor %g would run the group at %.2f Hz with blocks of %.2f "
                      "samples, which is not supported. Please choose another factor.",
                      factor, rate, block);
        message = text;
        return nullptr;
    }
    return std::make_unique<DSPInfo>(static_cast<int32_t>(rate), static_cast<int32_t>(block),
                                     static_cast<int32_t>(outer.fftSize),
                                     static_cast<int32_t>(outer.fftOverlap),
                                     outer.fftHigherPrecision, 1);
}

// Takes over the group, which the destructor deletes unless releaseGroup has handed it back. The
// factor is forced to 1 outside resampling mode. No resampler exists yet after construction; init
// builds them once the connectors are there.
DSPAdapter::DSPAdapter(NodletContext* context, NodletGroup* group, const DSPInfo* prototype,
                       bool resampling, double factor, bool adopt)
    : group_(group), resampling_(resampling), factor_(resampling ? factor : 1.0)
{
    if (!group_ || !prototype)
        throw InstantiationException("DSP adapter without group or settings");
    setContext(context);
    inner_ = std::make_unique<DSPInfo>(static_cast<int32_t>(prototype->intSampleRate),
                                       static_cast<int32_t>(prototype->bufferSize),
                                       static_cast<int32_t>(prototype->fftSize),
                                       static_cast<int32_t>(prototype->fftOverlap),
                                       prototype->fftHigherPrecision, resampling ? 1 : 0);

    // Links within the group survive; links across its boundary and links of
    // the group's own parameters are cut.
    std::vector<Nodlet*> inside;
    // Links are first gathered into cut and removed afterwards, so the pool is not changed while
    // it is still being asked for the links of further modules.
    collectInside(group_, inside);
    ParameterPool& pool = *ParameterPool::instance();
    std::vector<ParameterLink> cut;
    {
        std::vector<ParameterLink> links;
        pool.getLinksOf(group_, links);
        cut.insert(cut.end(), links.begin(), links.end());
    }
    for (Nodlet* module : inside) {
        std::vector<ParameterLink> links;
        pool.getLinksOf(module, links);
        for (const ParameterLink& link : links) {
            Nodlet* from = link.producer ? link.producer->getOwnerModule() : nullptr;
            Nodlet* to = link.listener ? link.listener->getOwnerModule() : nullptr;
            // A link survives only if both ends have an owner module, neither owner is the group
            // itself, and the group contains both. A link with an ownerless end is therefore cut
            // as well.
            const bool within = from && to && from != group_ && to != group_ &&
                                group_->hasNodlet(from->uidRef()) && group_->hasNodlet(to->uidRef());
            if (!within)
                cut.push_back(link);
        }
    }
    for (const ParameterLink& link : cut)
        pool.unlink(link.producer, link.listener, nullptr);

    declare("com.tarvik.DSPAdapter", group_->getInstanceName()).window(group_->getGUIType());
    // "Open UI" opens the group's window, whatever window kind it has.
    keepOpenUIParameter();
    setInstanceName(group_->getName());

    for (int32_t type : {int32_t(SignalSample), int32_t(SignalMIDI)
#ifdef NODLET_DISCRETE
                         , int32_t(SignalDiscrete)
#endif
         })
        Nodlet::setChannels(type, group_->getNumInputs(type), group_->getNumOutputs(type));
    for (int32_t type : {int32_t(SignalMagnitude), int32_t(SignalFrequency)}) {
        const uint32_t pins = group_->getNumInputs(type) + group_->getNumOutputs(type);
        for (uint32_t i = 0; i < pins; ++i)
            Log::error("DSP Adapter BAD! shouldn't get spectral channels");
    }

    bodyGeometry().setBodies(group_->getGeometries());

    if (adopt)
        adoptGroup();

    // Speex accepts qualities from 0 to 10, so a setting outside that range is clamped: -3 becomes
    // 0 and 12 becomes 10. The value takes effect when buildResamplingState next creates the
    // resamplers.
    int32_t quality = 4;
    readConfigIntValue(setting::DSP_resamplerQuality, quality);
    if (quality < 0) {
        Log::info("auto correcting resample quality from %d to 0.", quality);
        quality_ = 0;
    } else if (quality > 10) {
        Log::info("auto correcting resample quality from %d to 10.", quality);
        quality_ = 10;
    } else {
        Log::info("DSPAdapter will use resample quality : %d", quality);
        quality_ = quality;
    }
}

DSPAdapter::~DSPAdapter()
{
    // The group is deleted in the body because inner_, being a member, is destroyed only after the
    // body ends. After releaseGroup the pointer is null and the delete does nothing.
    freeResamplingState();
    // The modules inside keep pointers to the inner settings (and its
    // clock) until they are gone.
    delete group_;
    group_ = nullptr;
}

void DSPAdapter::adoptGroup()
{
    // The modules are told before the reset, while they still have their previous settings.
    // applyInnerSettings keeps the same order.
    forEachChildAndPin(group_, [](Nodlet* m) { m->preDSPInfoChanged(); });
    group_->resetDSPInfo(inner_.get());
    group_->wrapperMarked = true;
    group_->wrapperOwnerUID = uidRef();
}

// Ownership passes to the caller. With group_ null the destructor leaves the group alone and
// process only clears its sample outputs. Both wrapper marks set by adoptGroup are taken off here.
NodletGroup* DSPAdapter::releaseGroup()
{
    NodletGroup* g = group_;
    if (g) {
        g->wrapperMarked = false;
        g->wrapperOwnerUID.clear();
    }
    group_ = nullptr;
    return g;
}

bool DSPAdapter::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    if (resampling_ && dsp) {
        std::string message;
        // The inner settings were fixed at construction, perhaps for another outer rate or block
        // size. They are worked out again from dsp and compared, and a mismatch ends init before
        // connectors or buffers are created.
        std::unique_ptr<DSPInfo> expected = makeInnerSettings(*dsp, true, factor_, message);
        if (!expected || expected->intSampleRate != inner_->intSampleRate ||
            expected->bufferSize != inner_->bufferSize) {
            Log::error("DSPAdapter: inner settings do not match the rate factor %g", factor_);
            return false;
        }
    }
    allocateConnectors();
    for (int32_t direction : {Inputs, Outputs}) {
        std::vector<PinInfo>& groupPins = group_->getConnectors(direction);
        // Pins are matched by signal type and index within that type, not by position in the list,
        // so the order of the two lists does not matter.
        for (PinInfo& pin : getConnectors(direction))
            for (const PinInfo& g : groupPins)
                if (g.type == pin.type && g.indexInType == pin.indexInType)
                    pin.name = g.name;
    }
    // Space for 32 events per MIDI input is reserved now. Processing clears these lists and
    // refills them, so up to that number no allocation is needed while audio runs.
    innerMIDI_.assign(getNumInputs(SignalMIDI), {});
    for (auto& v : innerMIDI_)
        v.reserve(32);
    stepInputs_.assign(getNumInputs(SignalSample), nullptr);
    stepMIDI_.assign(getNumInputs(SignalMIDI), {});
    for (auto& v : stepMIDI_)
        v.reserve(32);
    if (resampling_)
        buildResamplingState();
    return true;
}

// Leaves the lanes at their old count while innerInputs_ becomes empty. processResampled indexes
// innerInputs_ by lane, so buildResamplingState has to run before the next resampled block.
void DSPAdapter::freeResamplingState()
{
    if (inputResampler_)
        speex_resampler_destroy(inputResampler_);
    if (outputResampler_)
        speex_resampler_destroy(outputResampler_);
    inputResampler_ = outputResampler_ = nullptr;
    innerInputBlock_.clear();
    innerInputs_.clear();
}

// Creates resamplers, channel buffers and empty lanes from the current outer and inner settings.
// The resampler pointers are overwritten without being destroyed, so a caller that already has
// some must run freeResamplingState first. Audio still waiting in the old lanes is discarded.
void DSPAdapter::buildResamplingState()
{
    if (!getDSPInfo() || !inner_)
        return;
    const uint32_t n = dsp().bufferSize;
    const uint32_t m = inner_->bufferSize;
    const uint32_t ins = getNumInputs(SignalSample);
    const uint32_t outs = getNumOutputs(SignalSample);
    int err = 0;
    if (ins > 0) {
        inputResampler_ = speex_resampler_init(ins, dsp().intSampleRate, inner_->intSampleRate,
                                               quality_, &err);
        // Drops the zeros that the filter would put out first, which has to happen before any
        // audio is fed. The first blocks may then yield fewer samples than wanted, and runLane
        // fills that gap with silence.
        if (inputResampler_)
            speex_resampler_skip_zeros(inputResampler_);
        // All channels share one allocation and innerInputs_ points into it: with inner blocks of
        // 256, channel 1 starts at sample 256. Resizing the block may move it, so the pointers are
        // set again each time.
        innerInputBlock_.assign(static_cast<size_t>(ins) * m, 0);
        innerInputs_.resize(ins);
        for (uint32_t c = 0; c < ins; ++c)
            innerInputs_[c] = innerInputBlock_.data() + static_cast<size_t>(c) * m;
    }
    if (outs > 0) {
        outputResampler_ = speex_resampler_init(outs, inner_->intSampleRate, dsp().intSampleRate,
                                                quality_, &err);
        if (outputResampler_)
            speex_resampler_skip_zeros(outputResampler_);
    }
    // Room for two blocks and the resampler's jitter on each side.
    auto makeLanes = [](std::vector<Lane>& lanes, uint32_t count, uint32_t inBlock, uint32_t outBlock) {
        // For outer blocks of 512 and inner blocks of 256, an input lane holds 2 * 512 + 64 = 1088
        // pending and 2 * 256 + 64 = 576 ready samples. An output lane has the two sizes swapped.
        lanes.assign(count, {});
        for (Lane& lane : lanes) {
            lane.pending.assign(2 * static_cast<size_t>(inBlock) + 64, 0.0f);
            lane.ready.assign(2 * static_cast<size_t>(outBlock) + 64, 0.0f);
        }
    };
    makeLanes(inputLanes_, ins, n, m);
    makeLanes(outputLanes_, outs, m, n);
    innerScratch_.assign(m, 0.0f);
    outerScratch_.assign(n, 0.0f);
}

// Swaps the settings under a living group. The caller must have freed the resampling state, since
// it is built again here from the new inner_.
void DSPAdapter::applyInnerSettings(std::unique_ptr<DSPInfo> settings)
{
    // The group's walk was compiled for the old settings: the group pulls
    // its members until the walk is compiled again.
    clearGroupWalk(*group_);
    // The old settings stay alive until this method returns, because the modules point at them
    // until resetDSPInfo has moved them to the new ones.
    std::unique_ptr<DSPInfo> old = std::move(inner_);
    inner_ = std::move(settings);
    if (resampling_)
        buildResamplingState();
    forEachChildAndPin(group_, [](Nodlet* m) { m->preDSPInfoChanged(); });
    group_->resetDSPInfo(inner_.get());
    // Inner time starts again at 0. The context is told last, when the group already has its new
    // settings, so that a walk compiled in response sees those.
    innerStamp_ = 0;
    if (NodletContext* context = getContext())
        context->graphChanged(group_);
    // old goes now: nothing inside points at it any more.
}

bool DSPAdapter::setRateFactor(double factor)
{
    if (!resampling_ || !getDSPInfo() || !group_)
        return false;
    std::string message;
    // The new settings are made before the lock is taken and before anything is changed, so a
    // refused factor leaves the adapter running as it was.
    std::unique_ptr<DSPInfo> settings = makeInnerSettings(dsp(), true, factor, message);
    if (!settings) {
        Log::error("DSPAdapter: %s", message.c_str());
        UserMessenger::message(message, UserMessenger::Error);
        return false;
    }
    const bool locked = lock_.lock();
    factor_ = factor;
    freeResamplingState();
    applyInnerSettings(std::move(settings));
    if (locked)
        lock_.unlock();
    return true;
}

void DSPAdapter::dspInfoChanged()
{
    if (!getDSPInfo() || !group_)
        return;
    std::string message;
    // The factor is kept and the inner settings follow the new outer ones. Only resampling mode
    // can fail here; suspended_ then makes process output silence until a later change of settings
    // succeeds.
    std::unique_ptr<DSPInfo> settings = makeInnerSettings(dsp(), resampling_, factor_, message);
    if (!settings) {
        // The group keeps its old settings and does not run until the outer
        // settings allow the factor again.
        suspended_ = true;
        Log::error("DSPAdapter: %s", message.c_str());
        UserMessenger::message(message, UserMessenger::Error);
        return;
    }
    suspended_ = false;
    freeResamplingState();
    applyInnerSettings(std::move(settings));
}

// Each call takes in count samples and hands out exactly want, whatever the resampler yields this
// time. The surplus on either side stays in the lane for the next call, which keeps the stream
// continuous over block borders.
void DSPAdapter::runLane(SpeexResamplerState_* resampler, uint32_t channel, Lane& lane,
                         const float* in, uint32_t count, float* out, uint32_t want)
{
    const size_t room = lane.pending.size();
    // Only the newest samples that fit are kept. With count at most room, drop below can never
    // exceed pendingCount, so the length given to memmove does not wrap.
    if (count > room) {
        in += count - room;
        count = static_cast<uint32_t>(room);
    }
    // With room 1088, 600 samples pending and 512 arriving, the total is 1112, so the oldest 24
    // are dropped and the lane is exactly full.
    if (lane.pendingCount + count > room) {
        // Cannot happen while blocks keep their ratio; the oldest input goes.
        const size_t drop = lane.pendingCount + count - room;
        std::memmove(lane.pending.data(), lane.pending.data() + drop,
                     sizeof(float) * (lane.pendingCount - drop));
        lane.pendingCount -= drop;
    }
    std::memcpy(lane.pending.data() + lane.pendingCount, in, sizeof(float) * count);
    lane.pendingCount += count;

    // Without a resampler nothing is consumed and nothing becomes ready, so the output is silence
    // while pending keeps only the newest input.
    if (resampler) {
        // Speex reads both lengths as limits and overwrites them with the samples consumed and
        // produced. Input it did not take moves to the front of pending for the next call.
        spx_uint32_t inLen = static_cast<spx_uint32_t>(lane.pendingCount);
        spx_uint32_t outLen = static_cast<spx_uint32_t>(lane.ready.size() - lane.readyCount);
        speex_resampler_process_float(resampler, channel, lane.pending.data(), &inLen,
                                      lane.ready.data() + lane.readyCount, &outLen);
        std::memmove(lane.pending.data(), lane.pending.data() + inLen,
                     sizeof(float) * (lane.pendingCount - inLen));
        lane.pendingCount -= inLen;
        lane.readyCount += outLen;
    }

    if (lane.readyCount >= want) {
        std::memcpy(out, lane.ready.data(), sizeof(float) * want);
        std::memmove(lane.ready.data(), lane.ready.data() + want,
                     sizeof(float) * (lane.readyCount - want));
        lane.readyCount -= want;
    } else {
        // Not enough yet (the resampler's start): silence first, so that
        // the stream keeps its order and gains a fixed latency.
        const size_t gap = want - lane.readyCount;
        std::fill(out, out + gap, 0.0f);
        std::memcpy(out + gap, lane.ready.data(), sizeof(float) * lane.readyCount);
        lane.readyCount = 0;
    }
}

void DSPAdapter::cleanUp()
{
    if (group_)
        if (GroupConnector* out = group_->getOutputPin())
            out->resetInputsAfterBlock();
}

void DSPAdapter::process()
{
    if (!group_ || !inner_ || suspended_) {
        clearTypedBuffers(Outputs, SignalSample);
        return;
    }
    if (inner_->bufferSize == 1)
        processSteps();
    else
        processResampled(false);
}

void DSPAdapter::processResampled(bool stepRun)
{
    // A step run does not try the lock because beginSampleRun already holds it for the whole run;
    // for the same reason it is not released at the end here.
    if (!stepRun && !lock_.tryLock()) {
        // A rate change is rebuilding the group's pins: touch nothing inside.
        clearTypedBuffers(Outputs, SignalSample);
        return;
    }
    const uint32_t n = dsp().bufferSize;
    const uint32_t m = inner_->bufferSize;
    const double f = factor_;
    if (GroupConnector* in = group_->getInputPin()) {
        for (size_t i = 0; i < innerMIDI_.size() && i < midiPorts().inputs().size(); ++i) {
            innerMIDI_[i].clear();
            for (MIDIEvent e : midiPorts().in(i)) {
                // Offsets are rescaled to inner samples and truncated. At a factor of 0.5 an event
                // at offset 101 goes in at 50, and an event leaving at inner offset 50 comes out
                // at 100.
                e.offset = static_cast<int32_t>(static_cast<double>(e.offset) * f);
                innerMIDI_[i].push_back(e);
            }
        }
        for (size_t c = 0; c < inputLanes_.size(); ++c) {
            // A step run has a single value per input, which is repeated over the outer block; on
            // the way out only the first sample is used.
            if (stepRun)
                std::fill(outerScratch_.begin(), outerScratch_.end(),
                          static_cast<float>(c < getStepInputs().size() ? getStepInputs()[c] : 0));
            else
                for (uint32_t k = 0; k < n; ++k)
                    outerScratch_[k] = static_cast<float>(samplePorts().in(c)[k]);
            runLane(inputResampler_, static_cast<uint32_t>(c), inputLanes_[c], outerScratch_.data(),
                    n, innerScratch_.data(), m);
            for (uint32_t k = 0; k < m; ++k)
                innerInputs_[c][k] = static_cast<Sample>(innerScratch_[k]);
        }
        // The struct is local, but the sample and MIDI lists it points to are members and remain
        // valid when the output pin gathers further down. The input has to be lent before that
        // gathering, as the members read it then.
        GroupConnector::Borrowed borrowed;
        borrowed.samples = &innerInputs_;
        borrowed.midi = &innerMIDI_;
        borrowed.magnitude = &magnitudePorts().inputs();
        borrowed.frequency = &frequencyPorts().inputs();
        in->lend(borrowed, false);
    }
    GroupConnector* out = group_->getOutputPin();
    if (out) {
        // The inner stamp counts inner samples and moves on by m per block: 0, 256, 512 for inner
        // blocks of 256. The inner clock is called before and after the gathering with the same
        // stamp, and the stamp advances only afterwards.
        const uint64_t t = innerStamp_;
        if (inner_->clock)
            inner_->clock->preClock(t);
        out->gatherInputs(t, false);
        if (inner_->clock)
            inner_->clock->postClock(t);
        // Members ticked on the instance's clock tick after the outer block,
        // with its stamp: they read what this inner block's walk gathered.
        if (!stepRun)
            if (BlockRunner* walk =
                    BlockRunner::from(NodletRunState::of(*out).groupWalk.load(std::memory_order_acquire)))
                if (const BlockSchedule* inner = walk->current())
                    inner->gatheredForBlock(getCurrentStamp());
        for (size_t c = 0; c < outputLanes_.size(); ++c) {
            const Sample* src = out->getSampleInput(c);
            // An input without a source still feeds m samples of silence, so each output lane
            // takes in and gives out the same amounts.
            for (uint32_t k = 0; k < m; ++k)
                innerScratch_[k] = src ? static_cast<float>(src[k]) : 0.0f;
            runLane(outputResampler_, static_cast<uint32_t>(c), outputLanes_[c],
                    innerScratch_.data(), m, outerScratch_.data(), n);
            if (stepRun) {
                if (c < samplePorts().extra().outStep.size())
                    samplePorts().extra().outStep[c] = static_cast<Sample>(outerScratch_[0]);
            } else {
                for (uint32_t k = 0; k < n; ++k)
                    samplePorts().out(c)[k] = static_cast<Sample>(outerScratch_[k]);
            }
        }
        innerStamp_ += m;
        for (size_t i = 0; i < midiPorts().outputs().size(); ++i)
            for (MIDIEvent e : out->getMIDIInputEvents(i)) {
                e.offset = static_cast<int32_t>(static_cast<double>(e.offset) / f);
                midiPorts().out(i).push_back(e);
            }
    } else if (!stepRun) {
        clearTypedBuffers(Outputs, SignalSample);
    }
    if (!stepRun)
        lock_.unlock();
    cleanUp();
}

void DSPAdapter::processSteps()
{
    // The group runs one inner block of one sample per outer sample: a
    // cycle inside reads the previous block's output, i.e. one sample back.
    const uint32_t n = dsp().bufferSize;
    const uint64_t s = getCurrentStamp();
    GroupConnector* in = group_->getInputPin();
    GroupConnector* out = group_->getOutputPin();
    // The outputs are cleared before the steps because the loop writes only channels that have a
    // source. The others, or all of them when there is no output pin, stay silent.
    clearTypedBuffers(Outputs, SignalSample);
    if (!out) {
        cleanUp();
        return;
    }
    stepInputs_.resize(samplePorts().inputs().size());
    stepMIDI_.resize(midiPorts().inputs().size());
    for (uint32_t k = 0; k < n; ++k) {
        if (in) {
            // The pointers go straight into the outer input buffers, moved on by k, so a block of
            // one sample is lent without copying audio.
            for (size_t c = 0; c < samplePorts().inputs().size(); ++c)
                stepInputs_[c] = samplePorts().in(c) + k;
            for (size_t i = 0; i < midiPorts().inputs().size(); ++i) {
                stepMIDI_[i].clear();
                for (MIDIEvent e : midiPorts().in(i))
                    if (e.offset == static_cast<int32_t>(k)) {
                        e.offset = 0;
                        stepMIDI_[i].push_back(e);
                    }
            }
            GroupConnector::Borrowed borrowed;
            borrowed.samples = &stepInputs_;
            borrowed.midi = &stepMIDI_;
            borrowed.magnitude = &magnitudePorts().inputs();
            borrowed.frequency = &frequencyPorts().inputs();
            in->lend(borrowed, false);
        }
        // Every step has a stamp of its own, from s to s + n - 1, so that each counts as a new
        // block inside the group.
        out->gatherInputs(s + k, false);
        for (size_t c = 0; c < samplePorts().outputs().size(); ++c)
            if (const Sample* src = out->getSampleInput(c))
                samplePorts().out(c)[k] = src[0];
        for (size_t i = 0; i < midiPorts().outputs().size(); ++i)
            for (MIDIEvent e : out->getMIDIInputEvents(i)) {
                e.offset = static_cast<int32_t>(k);
                midiPorts().out(i).push_back(e);
            }
        // The reset follows the copying of samples and events, and runs once per step so that the
        // next step gathers afresh.
        out->resetInputsAfterBlock();
    }
    // The schedule is told once, after the last step, with the outer stamp s rather than the stamp
    // of that step.
    if (BlockRunner* walk = BlockRunner::from(NodletRunState::of(*out).groupWalk.load(std::memory_order_acquire)))
        if (const BlockSchedule* steps = walk->current())
            steps->gatheredForBlock(s);
    cleanUp();
}

// The lock is held from here to endSampleRun, so setRateFactor cannot rebuild between two samples.
// If it is already taken, processSample does nothing for the whole run instead of trying again at
// each sample.
void DSPAdapter::beginSampleRun()
{
    if (resampling_)
        stepLockHeld_ = lock_.tryLock();
}

void DSPAdapter::processSample()
{
    if (resampling_ && stepLockHeld_ && group_ && !suspended_)
        processResampled(true);
}

void DSPAdapter::endSampleRun()
{
    if (resampling_ && stepLockHeld_) {
        lock_.unlock();
        stepLockHeld_ = false;
    }
}

void DSPAdapter::start()
{
    if (group_)
        for (const auto& [uid, child] : group_->getChildMap())
            child->start();
}

void DSPAdapter::stop()
{
    clearTypedBuffers(Outputs, kAllSignalTypes);
    if (!group_)
        return;
    group_->clearTypedBuffers(Outputs, kAllSignalTypes);
    for (const auto& [uid, child] : group_->getChildMap())
        child->stop();
}

void DSPAdapter::offlineChanged()
{
    if (group_)
        forEachChildAndPin(group_, [](Nodlet* m) { m->offlineChanged(); });
}

// Saved form

std::vector<std::pair<std::string, std::string>> DSPAdapter::savedAttributes() const
{
    static const char* const modes[] = {"process", "mute", "passthrough"};
    const int32_t mode = getProcessingMode();
    std::vector<std::pair<std::string, std::string>> a;
    a.emplace_back("id", uidRef());
    // A processing mode outside 0 to 2 is saved as empty text rather than read past the end of the
    // table.
    a.emplace_back("processingMode", mode >= 0 && mode <= 2 ? modes[mode] : "");
    a.emplace_back("instanceName", getName());
    a.emplace_back("bufferSize", std::to_string(inner_ ? inner_->bufferSize : 0));
    a.emplace_back("sampleRate", std::to_string(inner_ ? inner_->intSampleRate : 0));
    if (resampling_)
        a.emplace_back("sampleRateMultiplier", factorText(factor_));
    a.emplace_back("fftWindowSize", std::to_string(inner_ ? inner_->fftSize : 0));
    a.emplace_back("fftOverlap", std::to_string(inner_ ? inner_->fftOverlap : 0));
    a.emplace_back("resamplingAlgorithm", "default");
    a.emplace_back("mode", resampling_ ? kModeResampling : kModeOneSample);
    return a;
}

// "mode" wins over the multiplier: "1sample" with a multiplier of 2 gives factor 1, and
// "resampling" without a usable multiplier also gives 1. Without "mode", a multiplier of 2 means
// resampling at 2. Text that is not a finite number above 0 counts as 1.
void DSPAdapter::readSavedMode(const std::map<std::string, std::string>& attributes,
                               bool& resampling, double& factor)
{
    double multiplier = 1.0;
    bool parsed = false;
    if (auto it = attributes.find("sampleRateMultiplier"); it != attributes.end())
        parsed = PStrtod(it->second, multiplier) && std::isfinite(multiplier) && multiplier > 0;
    if (!parsed)
        multiplier = 1.0;
    if (auto it = attributes.find("mode"); it != attributes.end()) {
        resampling = it->second == kModeResampling;
        factor = resampling ? multiplier : 1.0;
        return;
    }
    resampling = multiplier != 1.0;
    factor = multiplier;
}

void DSPAdapter::preSave()
{
    if (!group_)
        return;
    group_->setProperty(kModeProperty, resampling_ ? kModeResampling : kModeOneSample);
    group_->setProperty(kFactorProperty, factorText(factor_));
}

void DSPAdapter::postLoad()
{
    Nodlet::postLoad();
    if (!group_)
        return;
    group_->removeProperty(kModeProperty);
    group_->removeProperty(kFactorProperty);
}

// The properties are set before the group prepares itself, so they are already in place when its
// own save steps run.
void DSPAdapter::prepareSave()
{
    storeCustomBodyColour();
    preSave();
    if (group_)
        group_->prepareSave();
}

// The group finishes first, and postLoad then removes the two properties. Code that wants the mode
// from them must call readModeProperties before this.
void DSPAdapter::finishLoad()
{
    if (group_)
        group_->finishLoad();
    postLoad();
}

// When the mode key is absent, both results are left untouched, so the caller's values remain.
// Otherwise the properties go through readSavedMode and follow the same rules as a saved element.
bool DSPAdapter::readModeProperties(NodletGroup* group, bool& resampling, double& factor)
{
    if (!group || !group->hasProperty(kModeProperty))
        return false;
    std::map<std::string, std::string> attributes;
    attributes["mode"] = group->getProperty(kModeProperty);
    if (group->hasProperty(kFactorProperty))
        attributes["sampleRateMultiplier"] = group->getProperty(kFactorProperty);
    readSavedMode(attributes, resampling, factor);
    return true;
}

} // namespace tarvik
