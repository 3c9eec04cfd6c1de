// New pins after the plug-in changed its buses or its latency.
#include "hosts/vst3/NodletVST3.h"

#include "hosts/common/PluginRelink.h"
#include "model/context/InstanceEvent.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

namespace tarvik {

using namespace vst3;

bool NodletVST3::hasLatencyPin() const
{
    return latencySamples_ != 0 && static_cast<int32_t>(getNumOutputs(SignalSample)) > latencyPin_;
}

void NodletVST3::queueRelink()
{
    if (!pinsBuilt_ || relinkPending_.exchange(true, std::memory_order_acq_rel))
        return;
    postEvent(InstanceEvent::Redraw);
    InstanceEvent event(InstanceEvent::PinsChanged, uidRef());
    postEvent(event.kind, &event);
}

void NodletVST3::relinkAfterIOChange()
{
    if (!component_ || !audioProcessor_ || !relinkPending_.load(std::memory_order_acquire))
        return;
    const std::string problem = busesProblem(*component_);
    if (!problem.empty()) {
        Log::error("VST3: %s reports %s: stays silent", moduleName().c_str(), problem.c_str());
        return;
    }
    // The plug-in stops and starts again outside the graph lock, which the
    // pins' rebuild alone holds: its own blocks are silent meanwhile (the
    // relink is pending), the rest of the patch plays on.
    const bool wasActive = active_;
    {
        MutexLocker locker(processMutex_);
        if (wasActive) {
            audioProcessor_->setProcessing(0);
            component_->setActive(0);
        }
        setUpProcessing();
        readLatency();
    }
    relinkAroundRebuild(*this, [this] { rebuildBuses(); },
                        [this] { return static_cast<uint32_t>(latencyPin_); });
    if (wasActive) {
        MutexLocker locker(processMutex_);
        component_->setActive(1);
        audioProcessor_->setProcessing(1);
    }
    relinkPending_.store(false, std::memory_order_release);
}

void NodletVST3::rebuildBuses()
{
    MutexLocker locker(processMutex_);
    freeBuffers();
    inputBuses_.clear();
    outputBuses_.clear();
    readAllBuses();
    makePins();
}

} // namespace tarvik
