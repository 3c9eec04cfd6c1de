// Keeping the plug-in's processing set up with the module's DSP settings:
// start, stop, the offline switch and new block sizes; edits taken before
// the plug-in's state is read.
#include "hosts/vst3/NodletVST3.h"

#include "hosts/common/CallGuard.h"
#include "model/context/DSPInfo.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

using namespace vst3;

// Follows the order VST 3 asks for: setupProcessing while inactive, then setActive, then
// setProcessing. Errors from these calls are logged and the sequence goes on, so active_ tells
// that start ran through, not that every call succeeded.
void NodletVST3::start()
{
    ProcessSetup setup = makeSetup();
    // Recorded so that offlineChanged can tell a real switch from a repeated notice.
    offline_ = setup.processMode == kOffline;
    if (!audioProcessor_) {
        Log::error("%sno _audioProcessor!?!?", moduleName().c_str());
        return;
    }
    if (const tresult r = audioProcessor_->setupProcessing(setup))
        Log::error("setupProcessing failed %s :%d", pluginName_.c_str(), r);
    if (!component_) {
        Log::error("%sno _component!?!?", moduleName().c_str());
        return;
    }
    if (const tresult r = component_->setActive(1))
        Log::error("setActive failed %s :%d", pluginName_.c_str(), r);
    const tresult r = audioProcessor_->setProcessing(1);
    // Plug-ins may leave setProcessing unimplemented, so that answer is no error.
    if (r != kResultOk && r != kNotImplemented)
        Log::error("setProcessing failed %s :%d", pluginName_.c_str(), r);
    active_ = true;
    activeRate_ = setup.sampleRate;
    activeBlock_ = setup.maxSamplesPerBlock;
    // Asked after the setup, because the latency may depend on the rate and block size just given.
    const uint32_t latency = audioProcessor_->getLatencySamples();
    if (latency != latencySamples_) {
        Log::info("latency changed to %u", latency);
        latencySamples_ = latency;
        latency_.store(static_cast<Sample>(latency), std::memory_order_relaxed);
    }
}

void NodletVST3::stop()
{
    Nodlet::stop();
    if (!audioProcessor_ || !component_)
        return;
    // From here on dspInfoChanged leaves the plug-in alone, and flushEdits activates it for its
    // own block.
    active_ = false;
    const tresult r = audioProcessor_->setProcessing(0);
    if (r != kResultOk && r != kNotImplemented)
        Log::error("setProcessing(false) failed : %s", pluginName_.c_str());
    if (component_->setActive(0) != kResultOk)
        Log::error("setActive(false) failed : %s", pluginName_.c_str());
}

void NodletVST3::offlineChanged()
{
    // Missing DSP info counts as realtime.
    const bool offline = getDSPInfo() && getDSPInfo()->offline != 0;
    if (offline == offline_)
        return;
    Log::info("VST3 %s offline changed : %s", moduleName().c_str(), offline ? "offline" : "realtime");
    // These early returns leave offline_ as it was, so the next call sees the difference again.
    if (!audioProcessor_) {
        Log::error("%s offlineChanged no _audioProcessor!?!?", moduleName().c_str());
        return;
    }
    if (!component_) {
        Log::error("%s offlineChanged no _component!?!?", moduleName().c_str());
        return;
    }
    MutexLocker locker(processMutex_);
    tresult r = audioProcessor_->setProcessing(0);
    if (r != kResultOk && r != kNotImplemented)
        Log::error("offlineChanged setProcessing(false) failed : %s", pluginName_.c_str());
    if (component_->setActive(0) != kResultOk)
        Log::error("offlineChanged setActive(false) failed : %s", pluginName_.c_str());
    ProcessSetup setup = makeSetup();
    if ((r = audioProcessor_->setupProcessing(setup)))
        Log::error("offlineChanged setupProcessing failed %s :%d", pluginName_.c_str(), r);
    // Kept current so that a following dspInfoChanged with the same rate and block size does not
    // repeat the whole cycle.
    activeRate_ = setup.sampleRate;
    activeBlock_ = setup.maxSamplesPerBlock;
    if ((r = component_->setActive(1)))
        Log::error("offlineChanged setActive failed %s :%d", pluginName_.c_str(), r);
    r = audioProcessor_->setProcessing(1);
    if (r != kResultOk && r != kNotImplemented)
        Log::error("offlineChanged setProcessing failed %s :%d", pluginName_.c_str(), r);
    offline_ = offline;
}

void NodletVST3::dspInfoChanged()
{
    if (!isEnabled())
        return;
    // Comes before the comparison below, so the buffers are made anew for a stopped plug-in too.
    allocateBusBuffers();
    // Started under other settings (a patch is opened and started at its
    // own rate, then played at the device's): the plug-in is set up again,
    // as it may be only while inactive.
    const ProcessSetup setup = makeSetup();
    // Started at 44100 Hz with 512 samples and now at 48000 Hz with 512, the plug-in is set up
    // again; with both values unchanged it keeps running undisturbed.
    if (!active_ || !audioProcessor_ || !component_ ||
        (setup.sampleRate == activeRate_ && setup.maxSamplesPerBlock == activeBlock_))
        return;
    Log::info("VST3 %s set up again for %g Hz, %d samples", moduleName().c_str(), setup.sampleRate,
              setup.maxSamplesPerBlock);
    MutexLocker locker(processMutex_);
    tresult r = audioProcessor_->setProcessing(0);
    if (r != kResultOk && r != kNotImplemented)
        Log::error("dspInfoChanged setProcessing(false) failed : %s", pluginName_.c_str());
    component_->setActive(0);
    // setupProcessing gets a copy it may write to, so activeRate_ and activeBlock_ below record
    // the settings that were asked for.
    ProcessSetup again = setup;
    if ((r = audioProcessor_->setupProcessing(again)))
        Log::error("dspInfoChanged setupProcessing failed %s :%d", pluginName_.c_str(), r);
    if ((r = component_->setActive(1)))
        Log::error("dspInfoChanged setActive failed %s :%d", pluginName_.c_str(), r);
    r = audioProcessor_->setProcessing(1);
    if (r != kResultOk && r != kNotImplemented)
        Log::error("dspInfoChanged setProcessing failed %s :%d", pluginName_.c_str(), r);
    activeRate_ = setup.sampleRate;
    activeBlock_ = setup.maxSamplesPerBlock;
}

void NodletVST3::flushEdits()
{
    // The controller gets its values first, and gets them even when there is no processor to run a
    // block.
    toController_.take([this](ParamID id, double value) {
        if (editController_)
            editController_->setParamNormalized(id, value);
    });
    if (!audioProcessor_ || !component_)
        return;
    // Keeps a block on the processing thread from using the plug-in and inputParameterChanges_ at
    // the same time.
    MutexLocker lock(processMutex_);
    bool any = false;
    toProcessor_.take([&](ParamID id, double value) {
        inputParameterChanges_.addPoint(id, 0, value);
        any = true;
    });
    // Without waiting edits the plug-in is neither activated nor run.
    if (!any)
        return;
    // Remembers whether the plug-in was stopped, so that it is left as it was found; active_
    // itself does not change here.
    const bool wasActive = active_;
    if (!wasActive) {
        ProcessSetup setup = makeSetup();
        audioProcessor_->setupProcessing(setup);
        component_->setActive(1);
        audioProcessor_->setProcessing(1);
    }
    // One sample of silence: plug-ins may ignore the changes of a block of
    // none. What it sends goes to lists of its own and is dropped: the
    // module's output lists may still be read after the last block.
    ProcessData flush = processData_;
    flush.numSamples = 1;
    // Without DSP info or with a block size of 0 there may be no room for even one sample, so the
    // plug-in is shown no buses at all.
    if (!getDSPInfo() || getDSPInfo()->bufferSize == 0) {
        flush.numInputs = flush.numOutputs = 0;
        flush.inputs = flush.outputs = nullptr;
    }
    // Zero bytes are 0.0 in both float and double, so this gives silence for either sample size.
    std::fill(sampleStore_.begin(), sampleStore_.end(), uint8_t(0));
    NodletVST3EventList noEvents;
    NodletVST3EventList eventsOut;
    NodletVST3ParameterChanges changesOut;
    changesOut.prepare(16, kPointRoom);
    flush.inputEvents = &noEvents;
    flush.outputEvents = &eventsOut;
    flush.outputParameterChanges = &changesOut;
    char what[200] = {};
    // A failure inside the plug-in is caught and logged here, so the clearing and deactivation
    // below still take place.
    if (!CallGuard::run([&] { audioProcessor_->process(flush); }, what, sizeof what))
        Log::error("%s failed while taking its edits: %s", moduleName().c_str(), what);
    // Otherwise the next block would send the same points again.
    inputParameterChanges_.clear();
    if (!wasActive) {
        audioProcessor_->setProcessing(0);
        component_->setActive(0);
    }
}

} // namespace tarvik
