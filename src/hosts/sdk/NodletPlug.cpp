/*
 * Drives one plug-in instance of a bundle by sending it opcodes through dispatch. Changes of the
 * DSP settings, parameter changes, start, stop and idle passes each become such calls, and most
 * are sent only while the module is enabled. Parameter texts that arrive before the parameters
 * exist are kept aside. The buffers and pointer tables are sized from the current block size and
 * ports, so dspInfoChanged rebuilds them. The destructor undoes everything in an order that keeps
 * the bundle's code loaded until its instance is gone.
 */
#include "hosts/sdk/NodletPlug.h"

#include "document/media/MediaPool.h"
#include "hosts/common/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/sync/SyncSourceManager.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

NodletPlug::NodletPlug(const std::string& typeIdentifier, const std::string& name, const std::string& bundle)
    : HostedPluginNodlet(typeIdentifier, name, std::string(), bundle, "Nodlet SDK: ")
{
}

NodletPlug::~NodletPlug()
{
    Log::info("plugin %s dtor in", getTypeId().c_str());
    // Listeners and the sync source are withdrawn first, so that none of them is left pointing at
    // this module while its instance is torn down.
    if (NodletContext* context = getContext()) {
        if (registeredIdle)
            context->removeNonGuiIdleListener(this);
        if (registeredClock)
            context->removePostClockListener(this);
        if (registeredSource && context->getSyncSourceManager())
            context->getSyncSourceManager()->removeSource(this);
    }
    if (ParameterPool::exists())
        ParameterPool::instance()->unregisterSource(this);
    // The delete function belongs to the instance's bundle, so it has to run before the bundle is
    // released below.
    if (instance_ && deleteInstanceFn)
        deleteInstanceFn(instance_);
    instance_ = nullptr;
    midiIn.clear();
    midiOut.clear();
    MediaPool* pool = MediaPool::existing();
    // One reference is given back for each entry, so a path held under two ids is released twice.
    for (const auto& [id, path] : mediaRefs_)
        if (pool)
            pool->removeRef(path);
    mediaRefs_.clear();
    if (mediaUser && pool)
        pool->removeUser(MediaPool::Audio, this);
    if (bundle)
        VSTDLLCache::instance()->release(getBundlePath());
    bundle = nullptr;
    Log::info("plugin %s dtor out", getTypeId().c_str());
}

// Returns 0 without an instance or a dispatcher, which a caller cannot tell from a bundle
// answering 0. It does not look at isEnabled; callers for which that matters test it themselves.
int64_t NodletPlug::dispatch(int32_t opcode, void* p1, void* p2)
{
    if (!instance_ || !instance_->dispatcher)
        return 0;
    return instance_->dispatcher(instance_, opcode, p1, p2);
}

void NodletPlug::start()
{
    if (instance_ && isEnabled())
        dispatch(NODLET_SDK_START);
}

void NodletPlug::stop()
{
    // The outputs are cleared even when the module is disabled or has no instance, so no old
    // signal stays in them.
    clearTypedBuffers(Outputs, kAllSignalTypes);
    if (instance_ && isEnabled())
        dispatch(NODLET_SDK_STOP);
}

void NodletPlug::fillDSPInfo(NodletSDKDSPInfo& out) const
{
    // Without DSP info the caller gets this freshly initialised struct, not what it held before.
    out = NodletSDKDSPInfo{};
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    out.sampleRate = dsp->sampleRate;
    out.intSampleRate = static_cast<int64_t>(dsp->intSampleRate);
    out.samplePeriod = dsp->samplePeriod;
    out.blockSize = dsp->bufferSize;
    out.blockDuration = dsp->bufferDuration;
    out.invBlockSize = dsp->invBufferSize;
    out.nyquist = dsp->nyquist;
    // The cast drops the fraction: 44100 Hz gives 264.6, stored as 264.
    out.samplesIn6ms = static_cast<int64_t>(dsp->sampleRate * 0.006);
    out.fftSize = dsp->fftSize;
    out.fftBins = dsp->fftBins;
    out.fftOverlap = dsp->fftOverlap;
    out.framesPerBlock = std::max<int64_t>(1, dsp->framesPerBlock);
    // Below four samples a block has no room for the vector units.
    const bool vectors = dsp->bufferSize >= 4;
    out.hasMMX = vectors && dsp->hasMMX;
    out.hasSSE = vectors && dsp->hasSSE;
    out.hasSSE2 = vectors && dsp->hasSSE2;
    out.hasSSE3 = vectors && dsp->hasSSE3;
}

void NodletPlug::allocateFloatBuffers()
{
    const size_t block = getDSPInfo() ? getDSPInfo()->bufferSize : 0;
    const size_t ins = getNumInputs(SignalSample);
    const size_t outs = getNumOutputs(SignalSample);
    floatIn.assign(ins, nullptr);
    floatOut.assign(outs, nullptr);
    // When Sample is already float no conversion store is needed; the pointer tables keep their
    // size but hold null after this call.
    if constexpr (sizeof(Sample) == sizeof(float)) {
        floatInStore.clear();
        floatOutStore.clear();
        return;
    }
    floatInStore.assign(ins * block, 0.0f);
    floatOutStore.assign(outs * block, 0.0f);
    // All channels share one block of memory. With a block size of 64, input 2 starts at offset
    // 128. The pointers lead into the vectors, so resizing a store means setting them again.
    for (size_t i = 0; i < ins; ++i)
        floatIn[i] = floatInStore.data() + i * block;
    for (size_t i = 0; i < outs; ++i)
        floatOut[i] = floatOutStore.data() + i * block;
}

// The tables point at the lanes' own storage and own nothing, so they must be rebuilt whenever the
// lanes are reallocated or their number changes.
void NodletPlug::rebuildSpectralPointers()
{
    auto build = [](std::vector<float**>& out, auto& ports, bool inputs) {
        auto& lanes = inputs ? ports.inputs() : ports.outputs();
        out.assign(lanes.size(), nullptr);
        for (size_t i = 0; i < lanes.size(); ++i)
            out[i] = lanes[i].data();
    };
    build(frequencyIn, frequencyPorts(), true);
    build(frequencyOut, frequencyPorts(), false);
    build(magnitudeIn, magnitudePorts(), true);
    build(magnitudeOut, magnitudePorts(), false);
}

void NodletPlug::dspInfoChanged()
{
    if (!instance_)
        return;
    // The struct lives on this stack frame, so its address is valid only during the call; a bundle
    // that needs the values later has to copy them.
    NodletSDKDSPInfo info;
    fillDSPInfo(info);
    dispatch(NODLET_SDK_SET_DSP_INFO, &info);
    dispatch(NODLET_SDK_ACCEPT);
    allocateFloatBuffers();
    rebuildSpectralPointers();
}

void NodletPlug::nameConnectors()
{
    if (!instance_ || !isEnabled())
        return;
    auto ask = [this](int32_t opcode, std::vector<PinInfo>& pins) {
        const size_t n = pins.size();
        if (n == 0)
            return;
        std::vector<char> names(n * NODLET_SDK_NAME_SIZE, 0);
        // Goes in as the number of name slots and comes back as the number filled. With 4 pins, an
        // answer of 9 is held to 4 and -1 counts as 0; a bundle that leaves it alone has all 4
        // read.
        int64_t answered = static_cast<int64_t>(n);
        dispatch(opcode, names.data(), &answered);
        // A bundle may lower the count, never raise it past the pins.
        const size_t count = answered < 0 ? 0 : std::min(n, static_cast<size_t>(answered));
        for (size_t i = 0; i < count; ++i) {
            const char* entry = names.data() + i * NODLET_SDK_NAME_SIZE;
            // The bound keeps a name without a terminator from running into the next slot. An
            // empty slot leaves the pin's present name as it is.
            const size_t length = strnlen(entry, NODLET_SDK_NAME_SIZE - 1);
            if (length > 0)
                pins[i].name.assign(entry, length);
        }
    };
    ask(NODLET_SDK_INPUT_NAMES, inputPins());
    ask(NODLET_SDK_OUTPUT_NAMES, outputPins());
}

void NodletPlug::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (!instance_ || !isEnabled())
        return;
    if (id == AllParameters) {
        sendAllParameterChanges();
    } else if (id >= 0) {
        // The bundle gets the id through a pointer to this 64-bit copy, not to the argument.
        // Negative ids other than AllParameters match neither branch and are not sent.
        int64_t which = id;
        dispatch(NODLET_SDK_PARAMETER_CHANGED, nullptr, &which);
    }
}

void NodletPlug::sendAllParameterChanges()
{
    std::vector<Parameter*> all;
    getParameters(all);
    std::vector<int64_t> ids;
    for (Parameter* p : all)
        if (p->getId() >= 0)
            ids.push_back(p->getId());
    // Sorting gives the bundle the changes in ascending id order, whatever order getParameters
    // lists them in.
    std::sort(ids.begin(), ids.end());
    for (int64_t id : ids)
        dispatch(NODLET_SDK_PARAMETER_CHANGED, nullptr, &id);
}

bool NodletPlug::setParameterValue(int id, const std::string& text)
{
    // Until the parameters exist there is nothing to set, so the text is kept under its id and
    // true is returned. The kept value is cut to the SDK's limit, while the saved text is passed
    // on uncut.
    if (id >= 0 && !parametersCreated) {
        values.emplace(id, text.substr(0, NODLET_SDK_TEXT_MAX));
        // Written back as read should the bundle not load.
        keepSavedParameterText(id, text);
        return true;
    }
    if (std::find(textParameterIds.begin(), textParameterIds.end(), id) != textParameterIds.end())
        return Nodlet::setParameterValue(id, text.substr(0, NODLET_SDK_TEXT_MAX));
    return Nodlet::setParameterValue(id, text);
}

// Only the ids listed as text parameters are cut to the SDK's limit; a null parameter goes
// straight to the base class.
bool NodletPlug::setParameterString(Parameter* p, const std::string& value)
{
    if (p && std::find(textParameterIds.begin(), textParameterIds.end(), p->getId()) != textParameterIds.end())
        return Nodlet::setParameterString(p, value.substr(0, NODLET_SDK_TEXT_MAX));
    return Nodlet::setParameterString(p, value);
}

void NodletPlug::pluginNonGuiIdle()
{
    // The module's own parameters (negative ids) tell its owner too.
    announcePluginChanges([](int32_t id) { return id < 0; });
    // Reading and clearing in one step means that a request made while the names are being asked
    // for stays set for the next pass.
    if (pinNamesWanted.exchange(false, std::memory_order_acq_rel))
        nameConnectors();
    // Taking the count and zeroing it is one atomic step, so events dropped in the meantime are
    // counted in the next pass. The log line gives the drops since the last pass, and
    // droppedLogged_ adds up the total.
    const uint64_t dropped = droppedInput_.exchange(0, std::memory_order_relaxed);
    if (dropped) {
        droppedLogged_ += dropped;
        Log::error("Nodlet SDK: %s dropped %llu MIDI input events beyond %zu per pin and block", getName().c_str(),
                   static_cast<unsigned long long>(dropped), kMaxEvents);
    }
    if (instance_ && isEnabled())
        dispatch(NODLET_SDK_IDLE);
}

} // namespace tarvik
