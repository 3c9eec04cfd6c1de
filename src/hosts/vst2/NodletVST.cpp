/*
 * Runs a VST2 effect as a module and keeps pins, buffers, parameters and latency in step with it.
 * Calls into the effect go through dispatch, getParameterValue and setPlugParameter, which run
 * under CallGuard and turn a crash into a report and a neutral result. start and stop resume and
 * suspend the effect and switch the mirror, which decides whether a parameter change is sent at
 * once or waits for a block. When latency first appears, followLatency queues a relink, and
 * relinkAfterIOChange rebuilds the pins with an extra output. Reports choose their route by asking
 * isProcessingThread.
 */
#include "hosts/vst2/NodletVST.h"

#include "hosts/common/CallGuard.h"
#include "hosts/common/PluginRelink.h"
#include "hosts/common/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/sync/SyncSourceManager.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/folders/Folders.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace tarvik {

using namespace vst2;

int64_t NodletVST::loadingUniqueId = 0;
std::atomic<bool> NodletVST::debugLogging{false};
std::string NodletVST::loadingBundlePath;


NodletVST::NodletVST(const std::string& typeIdentifier, const std::string& name, const std::string& vendorName,
                     const std::string& path)
    : HostedPluginNodlet(typeIdentifier, name, vendorName, path, "VST: ")
{
    changeCapabilities().window(GUIGeneric);
    auto* option = new Parameter(this, kOptionNotesOff, "Send Notes Off On Processing Changes", true, 0, false);
    // A parameter that addParameter turns down is still owned here.
    if (!addParameter(option))
        delete option;
}

NodletVST::~NodletVST()
{
    Log::info("%s dtor in", getName().c_str());
    // The editor closes while its window and the plug-in still exist.
    closeGUI();
    // The listeners go before the effect is closed, so the context does not call into a module
    // that is half gone. The steps that test opened must also come before closeEffect, which
    // resets it.
    if (NodletContext* context = getContext()) {
        if (registeredSource && context->getSyncSourceManager())
            context->getSyncSourceManager()->removeSource(this);
        if (registeredClock)
            context->removePostClockListener(this);
        if (opened) {
            context->removeGuiIdleListener(this);
            context->removeNonGuiIdleListener(this);
        }
    }
    if (opened) {
        // A plug-in that was never resumed, or suspended by stop, is not
        // suspended twice.
        if (resumed)
            dispatch(effMainsChanged, 0, 0);
        if (ParameterPool::exists())
            ParameterPool::instance()->unregisterSource(this);
    }
    closeEffect();
    // Flushed after closeEffect, so a problem reported during effClose still gets out.
    problems().flush();
    Log::info("%s dtor out", getName().c_str());
}

// Each part tests its own pointer and clears it, so a second call closes and releases nothing
// again. The effect goes first because its code lives in the bundle that is released after it.
void NodletVST::closeEffect()
{
    if (effect) {
        // The host's two reserved fields are zeroed before effClose, so a callback the plug-in
        // makes while closing finds no value there.
        effect->resvd2 = 0;
        effect->resvd1 = 0;
        dispatch(effClose);
        effect = nullptr;
    }
    if (bundle) {
        VSTDLLCache::instance()->release(getBundlePath());
        bundle = nullptr;
    }
    opened = false;
}

void NodletVST::setIOConfig(bool use, int32_t inputs, int32_t outputs)
{
    // With a config in use, updatePins skips its test for changed channel counts.
    usesIOConfig = use;
    configInputs = inputs;
    configOutputs = outputs;
}

// Returns 0 when there is no effect and, unless rethrow is set, after a crash. A caller can't tell
// either from a plug-in that answered 0, so 0 has to be a harmless answer wherever this is called.
intptr_t NodletVST::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, bool rethrow, float opt)
{
    if (!effect || !dispatcherFn)
        return 0;
    intptr_t result = 0;
    vst2::AEffect* e = effect;
    vst2::DispatcherProc fn = dispatcherFn;
    if (CallGuard::run([&] { result = fn(e, opcode, index, value, ptr, opt); }))
        return result;
    // On the processing thread the text is built in fixed stack buffers, because the stream used
    // in the other branch may allocate memory. A text that is too long is cut.
    if (isProcessingThread()) {
        // Written as the stream form below writes it (a null pointer as 0).
        char pointer[24] = "0";
        if (ptr)
            std::snprintf(pointer, sizeof pointer, "%p", ptr);
        char text[ProblemReporter::kTextBytes];
        std::snprintf(text, sizeof text, "crashed on %s with %d %ld %s %g", effectOpcodeName(opcode), index,
                      static_cast<long>(value), pointer, static_cast<double>(opt));
        problems().reportFromProcessing(true, text);
    } else {
        std::ostringstream text;
        text << "crashed on " << effectOpcodeName(opcode) << " with " << index << " " << value << " " << ptr
             << " " << opt;
        problems().report(true, text.str());
    }
    if (rethrow)
        throw std::runtime_error("plug-in call failed");
    return 0;
}

float NodletVST::getParameterValue(int32_t index)
{
    // 0 stands in for a missing effect or a crashed call, so callers always get a usable number.
    if (!effect || !getParameterFn)
        return 0.0f;
    float value = 0.0f;
    if (CallGuard::run([&] { value = getParameterFn(effect, index); }))
        return value;
    reportProblem(true, "crashed on getParameter " + std::to_string(index));
    return 0.0f;
}

void NodletVST::setPlugParameter(int32_t index, float value)
{
    if (!effect || !setParameterFn)
        return;
    if (CallGuard::run([&] { setParameterFn(effect, index, value); }))
        return;
    if (isProcessingThread()) {
        char text[ProblemReporter::kTextBytes];
        std::snprintf(text, sizeof text, "crashed on setParameter %d for val %g", index, static_cast<double>(value));
        problems().reportFromProcessing(true, text);
    } else {
        std::ostringstream text;
        text << "crashed on setParameter " << index << " for val " << value;
        problems().report(true, text.str());
    }
}

void NodletVST::restorePlugParameter(int32_t index, float value)
{
    // Sent only when the plug-in holds something else, which spares it a needless change. The
    // comparison is exact: a value the plug-in has rounded counts as different and is sent again.
    if (getParameterValue(index) != value)
        setPlugParameter(index, value);
}

void NodletVST::sendWaitingValues()
{
    // Values queued by parameterChanged go out here through the guarded setter.
    mirror().flushForPlugin([this](int32_t index, float value) { setPlugParameter(index, value); });
}

std::vector<float> NodletVST::plugValues()
{
    // A negative parameter count gives an empty list. The position in the list is the parameter
    // index, and putBackPlugValues relies on that.
    std::vector<float> values(static_cast<size_t>(effect ? std::max(effect->numParams, 0) : 0));
    for (size_t j = 0; j < values.size(); ++j)
        values[j] = getParameterValue(static_cast<int32_t>(j));
    return values;
}

void NodletVST::putBackPlugValues(const std::vector<float>& values)
{
    for (size_t j = 0; j < values.size(); ++j)
        restorePlugParameter(static_cast<int32_t>(j), values[j]);
}

void NodletVST::reportProblem(bool show, const char* text)
{
    if (isProcessingThread())
        problems().reportFromProcessing(show, text);
    else
        problems().report(show, text);
}

void NodletVST::reportProblem(bool show, const std::string& text)
{
    if (isProcessingThread())
        problems().reportFromProcessing(show, text.c_str());
    else
        problems().report(show, text);
}

void NodletVST::hostLine(bool error, const char* format, ...)
{
    char line[ProblemReporter::kTextBytes];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a line that does not fit, so it always ends within the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (isProcessingThread())
        error ? problems().errorLineFromProcessing(line) : problems().infoLineFromProcessing(line);
    else
        Log::write(error ? Log::Level::Error : Log::Level::Info, line);
}

bool NodletVST::failLoad(const std::string& errorLine)
{
    if (!errorLine.empty())
        Log::error("%s", errorLine.c_str());
    // The effect pointer is dropped before the bundle is released, since the effect may live in
    // the bundle's memory. The connectors are allocated afterwards, so the module still has its
    // pins without a plug-in.
    if (effect)
        effect->resvd1 = 0;
    effect = nullptr;
    keepSavedPatch();
    if (bundle) {
        VSTDLLCache::instance()->release(getBundlePath());
        bundle = nullptr;
    }
    changeCapabilities().window(GUINone);
    allocateConnectors();
    return false;
}

// Lays the channels of a kind end to end in one store and keeps a pointer to the start of each:
// with blocks of 256 samples, channel 2 starts at sample 512. The pointers hold only while the
// store keeps its size, so a change of block size or channel count means calling this again.
void NodletVST::allocatePluginBuffers()
{
    freePluginBuffers();
    const size_t block = getDSPInfo() ? dsp().bufferSize : 256;
    const uint32_t ins = getNumInputs(SignalSample);
    // A single input gets two channels of room: 1 input gives 2, 0 gives 0 and 6 gives 6.
    const size_t channels = ins == 1 ? 2 : ins;
    if (channels > 0) {
        if (processDoubleReplacingFn) {
            doubleInputStore.assign(channels * block, 0.0);
            for (size_t c = 0; c < channels; ++c)
                doubleInputs.push_back(doubleInputStore.data() + c * block);
        } else {
            floatInputStore.assign(channels * block, 0.0f);
            for (size_t c = 0; c < channels; ++c)
                floatInputs.push_back(floatInputStore.data() + c * block);
        }
    }
    // Float output buffers are needed only when the plug-in has no double processing. The store
    // keeps at least one block even with 0 outputs.
    if (!processDoubleReplacingFn) {
        floatOutputStore.assign(std::max<size_t>(pluginOutputs, 1) * block, 0.0f);
        for (size_t c = 0; c < pluginOutputs; ++c)
            floatOutputs.push_back(floatOutputStore.data() + c * block);
    }
    scratch.assign(block, 0.0);
    scratchFloat.assign(block, 0.0f);
}

// Pointers and stores are cleared together: the pointers would dangle otherwise, and
// allocatePluginBuffers appends to the lists.
void NodletVST::freePluginBuffers()
{
    doubleInputStore.clear();
    doubleInputs.clear();
    floatInputStore.clear();
    floatInputs.clear();
    floatOutputStore.clear();
    floatOutputs.clear();
}

void NodletVST::nameLatencyPin()
{
    // The latency pin exists only when there are more signal outputs than the plug-in has, and it
    // comes right after them: with 2 plug-in outputs they are 0 and 1, and latency is 2.
    if (pluginOutputs < getNumOutputs(SignalSample))
        for (PinInfo& pin : outputPins())
            if (pin.type == SignalSample && pin.indexInType == static_cast<int32_t>(pluginOutputs))
                pin.name = "Latency in samples";
}

void NodletVST::updatePins()
{
    if (!effect)
        return;
    // Without an IO config a changed channel count is only logged, and the pins keep their old
    // names.
    if (!usesIOConfig) {
        if (static_cast<int32_t>(getNumInputs(SignalSample)) != effect->numInputs) {
            Log::error("%s Number of input channels changed?? unsupported! old:%u new:%d", getName().c_str(),
                       getNumInputs(SignalSample), effect->numInputs);
            return;
        }
        if (static_cast<int32_t>(pluginOutputs) != effect->numOutputs) {
            Log::error("%s Number of output channels changed?? unsupported! old:%u new:%d", getName().c_str(),
                       pluginOutputs, effect->numOutputs);
            return;
        }
    }
    auto name = [this](std::vector<PinInfo>& pins, int32_t opcode, uint32_t count) {
        for (PinInfo& pin : pins) {
            if (pin.type != SignalSample || pin.indexInType < 0 || static_cast<uint32_t>(pin.indexInType) >= count)
                continue;
            VstPinProperties props{};
            const intptr_t ok = dispatch(opcode, pin.indexInType, 0, &props);
            // The plug-in wrote these texts, so both are closed by hand before they are read as
            // strings. The long label wins over the short one; with neither, the pin keeps its
            // name.
            props.label[sizeof props.label - 1] = 0;
            props.shortLabel[sizeof props.shortLabel - 1] = 0;
            if (ok && props.label[0])
                pin.name = props.label;
            else if (ok && props.shortLabel[0])
                pin.name = props.shortLabel;
        }
    };
    name(inputPins(), effGetInputProperties, getNumInputs(SignalSample));
    // Counted by pluginOutputs, so the plug-in is not asked about the latency pin, which it does
    // not know.
    name(outputPins(), effGetOutputProperties, pluginOutputs);
}

void NodletVST::allocateBuffers()
{
    if (!effect)
        return;
    freeBuffers();
    // The order matters: setChannels fixes the counts, allocateConnectors makes the pins,
    // allocatePluginBuffers reads the input count, and the naming steps need the pins. With 2
    // plug-in outputs and a latency of 64, the module gets 3 signal outputs while pluginOutputs
    // stays 2.
    pluginOutputs = static_cast<uint32_t>(effect->numOutputs);
    uint32_t outs = pluginOutputs;
    if (latency > 0) {
        Log::info("%s adding an extra output for latency", getName().c_str());
        ++outs;
    }
    setChannels(SignalSample, static_cast<uint32_t>(effect->numInputs), outs);
    allocateConnectors();
    allocatePluginBuffers();
    nameLatencyPin();
    updatePins();
}

void NodletVST::relinkAfterIOChange()
{
    if (!effect)
        return;
    // The counts come from the plug-in and size the buffers, so they are checked before
    // allocateBuffers casts them to unsigned. On this path relinkPending is not cleared and the
    // processing mode is not set back.
    if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
        effect->numOutputs > kMaxChannels) {
        Log::error("VST: %s reports %d inputs and %d outputs (at most %d each): stays bypassed", getInstanceName().c_str(),
                   effect->numInputs, effect->numOutputs, kMaxChannels);
        return;
    }
    relinkAroundRebuild(*this, [this] { allocateBuffers(); }, [this] { return pluginOutputs; });
    relinkPending = false;
    setProcessingMode(ModeProcess, false);
}

void NodletVST::followLatency(int32_t reported, const char* when)
{
    const float now = static_cast<float>(reported);
    if (now == latency)
        return;
    Log::info("%s %s with latency: %d", getName().c_str(), when, reported);
    const float old = latency;
    latency = now;
    // Only the step from 0 to a latency needs a new pin, and only if the module lacks one. Going
    // from 0 to 512 with 2 outputs and 2 pins queues a relink; going on from 512 to 256 just
    // stores the number.
    if (old == 0 && now != 0 && loadingFinished && !relinkPending && getNumOutputs(SignalSample) == pluginOutputs)
        queueRelink();
}

void NodletVST::checkLatencyAfterBlocks()
{
    // Many plug-ins set their latency as they process, at any time (a
    // parameter of theirs changes it) and without telling: each block
    // hands on what the plug-in holds, and every tick follows it.
    if (!effect || blocksSinceStart.load(std::memory_order_relaxed) == 0)
        return;
    // Relaxed order is enough, as each atomic is a plain number that guards no other data. Before
    // the first block after a start, reportedDelay may still be from an earlier run, hence the
    // test above.
    followLatency(reportedDelay.load(std::memory_order_relaxed), "processed");
}

void NodletVST::start()
{
    if (!effect)
        return;
    Log::info("%s resume in", getName().c_str());
    dispatch(effMainsChanged, 0, 1);
    resumed = true;
    Log::info("%s resume out", getName().c_str());
    // Read after the resume, since a plug-in may set its delay while it resumes.
    followLatency(effect->initialDelay, "restarted");
    blocksSinceStart.store(0, std::memory_order_relaxed);
    const int32_t t = static_cast<int32_t>(dispatch(effGetTailSize));
    // VST2 uses 1 for "no tail", so that answer does not replace a known tail, and a stored tail
    // of 0 is left alone. With 44100 stored, an answer of 22050 is taken and an answer of 1 is
    // not.
    if (tailSize != 0 && t != 1 && t != tailSize) {
        Log::info("%s restarted with tailSize: %d", getName().c_str(), t);
        tailSize = t;
    }
    // Last, so parameter changes start to wait for blocks only once the plug-in is resumed.
    mirror().setProcessing(true);
}

void NodletVST::stop()
{
    // Switched off before the flush, so new changes go straight to the plug-in. No block would
    // come to send those still waiting, so they are sent here.
    mirror().setProcessing(false);
    sendWaitingValues();
    Nodlet::stop();
    if (!effect)
        return;
    // Notes off must reach the plug-in before effMainsChanged suspends it, or notes could still
    // hang at the next start.
    if ((canReceiveVstMidiEvent || (effect->flags & effFlagsIsSynth)) && hostEvents) {
        fillNotesOff(*hostEvents, hostMidiEvents.get());
        dispatch(effProcessEvents, 0, 0, hostEvents);
    }
    Log::info("%s suspend in", getName().c_str());
    dispatch(effMainsChanged, 0, 0);
    resumed = false;
    Log::info("%s suspend out", getName().c_str());
}

void NodletVST::dspInfoChanged()
{
    if (!opened || !getDSPInfo())
        return;
    // A plug-in already started (a patch is opened and started at its own
    // rate, then played at the device's) takes the new settings suspended
    // and goes on resumed: blocks follow at once.
    if (resumed)
        dispatch(effMainsChanged, 0, 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, false, static_cast<float>(dsp().sampleRate));
    dispatch(effSetBlockSize, 0, static_cast<intptr_t>(dsp().bufferSize));
    hostTimeInfo->sampleRate = dsp().sampleRate;
    // A plug-in that was not running is resumed once with the new settings and suspended again, so
    // it ends in the state it was in. resumed is only read here, so it stays true to that state.
    dispatch(effMainsChanged, 0, 1);
    if (!resumed)
        dispatch(effMainsChanged, 0, 0);
    allocatePluginBuffers();
    nameLatencyPin();
    updatePins();
}

void NodletVST::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == kOptionNotesOff || id == AllParameters) {
        bool on = true;
        if (Parameter* option = getParameter(kOptionNotesOff))
            option->getValue(on);
        sendNotesOff = on;
        if (!on)
            Log::info("%s explicitely won't send all notes off", getName().c_str());
        // After a change of all parameters the module's values are pushed to the plug-in one by
        // one, past the queue.
        if (id == AllParameters && effect)
            for (int32_t i = 0; i < numPlugParameters; ++i)
                if (Parameter* q = getParameter(i)) {
                    double v = 0.0;
                    q->getValue(v);
                    setPlugParameter(i, static_cast<float>(v));
                }
        return;
    }
    if (!p)
        return;
    if (id == ParamPresetNumber && effect) {
        int program = 0;
        p->getValue(program);
        // With 16 programs, 0 to 15 are accepted. The program already in use is not set again,
        // since that could overwrite edits made to it.
        if (program < 0 || program >= effect->numPrograms)
            return;
        const intptr_t current = dispatch(effGetProgram);
        if (program == current)
            return;
        // What the program being left holds, for a save while blocks run.
        if (!isProcessingThread() && current >= 0)
            keepProgram(static_cast<int32_t>(current), plugValues(), nullptr);
        dispatch(effSetProgram, 0, program);
        // The new program brings its own values, so here they flow the other way: read from the
        // plug-in and shown in the module's parameters.
        for (int32_t i = 0; i < numPlugParameters; ++i)
            if (Parameter* q = getParameter(i)) {
                q->setValue(static_cast<double>(getParameterValue(i)));
                fireParameterUpdate(q, false);
            }
        return;
    }
    if (id == ParamMode) {
        int mode = 0;
        p->getValue(mode);
        // Only a flag is raised here; no events are sent from this call.
        if ((mode == ModeMute || mode == ModeBypass) && sendNotesOff)
            notesOffPending = true;
        return;
    }
    if (id >= 0 && id < numPlugParameters && effect) {
        double v = 0.0;
        // Ids from 0 up to numPlugParameters are the plug-in's own indexes. If the mirror does not
        // take the value, it is sent at once.
        p->getValue(v);
        // From another thread while blocks run, the next block sends it.
        if (!isProcessingThread() && mirror().processing() && mirror().queueForPlugin(id, static_cast<float>(v)))
            return;
        setPlugParameter(id, static_cast<float>(v));
    }
}

void NodletVST::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    const std::vector<PinInfo>& pins = direction == Outputs ? outputPins() : inputPins();
    if (channel < 0 || static_cast<size_t>(channel) >= pins.size() || pins[channel].type != SignalSample)
        return;
    // channel counts pins of every type, while the plug-in counts audio channels only. With one
    // event pin ahead of two audio pins, channel 2 is audio channel 1.
    const int32_t ch = pins[channel].indexInType;
    if (direction == Outputs) {
        if (!disconnected)
            anyOutputConnected = true;
        // The latency output belongs to the host, so the plug-in is not told about its
        // connections.
        if (effect && ch < static_cast<int32_t>(pluginOutputs))
            dispatch(effConnectOutput, ch, disconnected ? 0 : 1);
        if (disconnected) {
            // One cable less does not mean none is left, so the pins are counted afresh.
            anyOutputConnected = false;
            for (const PinInfo& pin : outputPins())
                anyOutputConnected = anyOutputConnected || pin.connections > 0;
        }
    } else if (effect) {
        dispatch(effConnectInput, ch, disconnected ? 0 : 1);
    }
}

bool NodletVST::setParameterValue(int id, const std::string& text)
{
    // Saved values can arrive before the plug-in's parameters exist. The text is kept in any case,
    // the number only if it parses, and true tells the caller that the value was dealt with.
    if (id >= 0 && !parametersCreated) {
        keepSavedParameterText(id, text);
        double v = 0.0;
        if (PStringToDouble(text, v))
            pendingParameterValues[id] = static_cast<float>(v);
        else
            Log::error("NodletVST::setParameter: PStringToDouble error");
        return true;
    }
    return HostedPluginNodlet::setParameterValue(id, text);
}

void NodletVST::formatValue(Parameter* p, std::string& out)
{
    if (p && p->getId() >= 0 && effect && p->getId() < numPlugParameters) {
        char label[128] = {}, display[128] = {};
        // The buffers start zeroed, so a plug-in that writes nothing leaves an empty text and the
        // base class formats the value. A display of "-6.0" with the label "dB" becomes "-6.0
        // (dB)".
        dispatch(effGetParamLabel, p->getId(), 0, label);
        dispatch(effGetParamDisplay, p->getId(), 0, display);
        label[sizeof label - 1] = 0;
        display[sizeof display - 1] = 0;
        if (display[0]) {
            out = display;
            if (label[0])
                out += std::string(" (") + label + ")";
            return;
        }
    }
    ParameterSource::formatValue(p, out);
}

} // namespace tarvik
