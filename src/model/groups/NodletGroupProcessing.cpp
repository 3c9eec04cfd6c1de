// How a group runs as a module of its parent: block and step processing
// through its pin modules, pin changes, DSP settings and the operations it
// carries to its children.
#include "model/groups/NodletGroup.h"
#include "model/module/CarriedPins.h"
#include "model/module/NodletStepClaim.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/threads/MutexOLD.h"

#include <cstring>
#include <map>
#include <utility>

namespace tarvik {

namespace {

// A module without any pins is not a sink: it needs at least one input and no outputs.
bool isSink(Nodlet* module)
{
    return !module->getConnectors(Nodlet::Inputs).empty() &&
           module->getConnectors(Nodlet::Outputs).empty();
}

} // namespace

// Lends pointers to the group's own port containers, not copies, so they must stay in place while
// the inner modules read through the pin. Nodlet::isEnabled asks for the group's own switch; the
// override below would answer false as soon as one child is off.
GroupConnector* NodletGroup::lendInputs(bool stepMode)
{
    if (!Nodlet::isEnabled() || !inputPin)
        return nullptr;
    GroupConnector::Borrowed borrowed;
    borrowed.samples = &samplePorts().inputs();
    borrowed.steps = &samplePorts().extra().inStep;
    borrowed.midi = &midiPorts().inputs();
#ifdef NODLET_DISCRETE
    borrowed.discrete = &discretePorts().inputs();
#endif
    borrowed.magnitude = &magnitudePorts().inputs();
    borrowed.frequency = &frequencyPorts().inputs();
    inputPin->lend(borrowed, stepMode);
    return inputPin;
}

void NodletGroup::process()
{
    // Set even when the group is switched off. setChannels polls this flag, and the release store
    // at the end pairs with its acquire load, so a group seen idle has finished its writes.
    processing.store(true, std::memory_order_release);
    if (Nodlet::isEnabled()) {
        lendInputs(false);
        if (GroupConnector* out = outputPin) {
            out->gatherInputs(getCurrentStamp(), false);
            // Without DSP settings both sizes are 0, and the copies below then move no bytes.
            const uint32_t blockSize = getDSPInfo() ? dsp().bufferSize : 0;
            const uint32_t bins = getDSPInfo() ? dsp().fftBins : 0;
            for (size_t i = 0; i < samplePorts().outputs().size(); ++i)
                if (samplePorts().out(i) && out->getSampleInput(i))
                    std::memcpy(samplePorts().out(i), out->getSampleInput(i), sizeof(Sample) * blockSize);
            for (size_t i = 0; i < midiPorts().outputs().size(); ++i)
                midiPorts().out(i) = out->getMIDIInputEvents(i);
#ifdef NODLET_DISCRETE
            for (size_t i = 0; i < discretePorts().outputs().size(); ++i)
                discretePorts().out(i) = out->getDiscreteInputEvents(i);
#endif
            // Each output frame is copied only where both ends have a buffer. With 513 bins of
            // 4-byte floats, that is 2052 bytes per frame.
            for (size_t i = 0; i < magnitudePorts().outputs().size(); ++i)
                for (size_t f = 0; f < magnitudePorts().out(i).size(); ++f)
                    if (float* src = out->getMagnitudeInputFrame(i, f); src && magnitudePorts().out(i)[f])
                        std::memcpy(magnitudePorts().out(i)[f], src, sizeof(float) * bins);
            for (size_t i = 0; i < frequencyPorts().outputs().size(); ++i)
                for (size_t f = 0; f < frequencyPorts().out(i).size(); ++f)
                    if (float* src = out->getFrequencyInputFrame(i, f); src && frequencyPorts().out(i)[f])
                        std::memcpy(frequencyPorts().out(i)[f], src, sizeof(float) * bins);
            // Must follow the copies above, which still read the inputs of the output pin.
            out->resetInputsAfterBlock();
        }
    }
    processing.store(false, std::memory_order_release);
}

// The single-step counterpart of process: samples come from the step values instead of block
// buffers, and magnitude and frequency outputs are not touched.
void NodletGroup::processSample()
{
    processing.store(true, std::memory_order_release);
    if (Nodlet::isEnabled()) {
        lendInputs(true);
        if (GroupConnector* out = outputPin) {
            out->pullStep(getCurrentStamp());
            std::vector<Sample>& stepIn = out->getStepInputs();
            // Stops at the shorter list: with 4 step outputs and 2 step inputs, outputs 0 and 1
            // are written and the other two keep their values.
            for (size_t i = 0; i < samplePorts().extra().outStep.size() && i < stepIn.size(); ++i)
                samplePorts().extra().outStep[i] = stepIn[i];
            for (size_t i = 0; i < midiPorts().outputs().size(); ++i)
                midiPorts().out(i) = out->getMIDIInputEvents(i);
#ifdef NODLET_DISCRETE
            for (size_t i = 0; i < discretePorts().outputs().size(); ++i)
                discretePorts().out(i) = out->getDiscreteInputEvents(i);
#endif
            out->resetInputsAfterStep();
        }
    }
    processing.store(false, std::memory_order_release);
}

// Channels and settings

void NodletGroup::setChannels(uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn,
                              uint32_t midiOut, uint32_t discreteIn, uint32_t discreteOut,
                              uint32_t frequencyIn, uint32_t frequencyOut, uint32_t magnitudeIn,
                              uint32_t magnitudeOut, bool placed, const std::vector<Nodlet*>& readers)
{
    // Rebuild only while holding the graph lock and seeing the group idle:
    // a block that starts between a poll and the free would read freed pins.
    // A group not yet placed is run by no block: it is shaped without the
    // lock, so no block waits for it. A switched-off one whose cables were
    // taken away (readers: the listeners of those from its outputs) may be
    // rebuilt beside the blocks (NodletContext::lockPinRebuild).
    NodletContext* context = getContext();
    // Stays null for a group not yet placed, or without a context, and the waiting loop is then
    // skipped altogether.
    MutexOLD* graph = placed && context ? context->getGraphLock() : nullptr;
    bool locked = false;
    // Sleeps before taking the lock, never while holding it, so the running block can finish. The
    // idle test is made after the lock attempt; if the group is busy, the lock is given back and
    // the round starts again. locked remembers whether there is something to unlock at the end.
    while (graph) {
        PmilliSleep(10);
        locked = context->lockPinRebuild(*this, readers);
        if (!nodletRunBusy(*this) && !processing.load(std::memory_order_acquire))
            break;
        if (locked)
            graph->unlock();
    }

    channelsSet = true;
    // Told before the buffers are freed, so listeners can still read the old pins. Both pin events
    // are sent with the graph lock held if it was taken, so a listener must not call anything that
    // takes it.
    tellListeners(NodletGroupEvent::PinsChanging, this);
    // Pins that survive the change keep the names their user gave them.
    std::map<std::pair<int32_t, int32_t>, std::string> keptNames[2];
    // Names are kept by type and position within the type, since the overall index of a pin can
    // shift when another type changes its count. Going from 4 sample inputs to 2 keeps the names
    // of positions 0 and 1 and drops the other two. Inputs and Outputs also serve as array indexes
    // here, so they must stay 0 and 1.
    for (int32_t direction : {Inputs, Outputs})
        for (const PinInfo& pin : getConnectors(direction))
            keptNames[direction][{pin.type, pin.indexInType}] = pin.name;
    freeBuffers();
    Nodlet::setChannels(SignalSample, sampleIn, sampleOut);
    Nodlet::setChannels(SignalMIDI, midiIn, midiOut);
    Nodlet::setChannels(SignalDiscrete, discreteIn, discreteOut);
    // Without the discrete type the group keeps those pins as saved, so that
    // the cables to them inside and outside stay.
    carriedDiscrete[0] = kSignalTypeCount > SignalDiscrete ? 0 : discreteIn;
    carriedDiscrete[1] = kSignalTypeCount > SignalDiscrete ? 0 : discreteOut;
    Nodlet::setChannels(SignalFrequency, frequencyIn, frequencyOut);
    Nodlet::setChannels(SignalMagnitude, magnitudeIn, magnitudeOut);
    allocateConnectors();
    for (int32_t direction : {Inputs, Outputs})
        for (PinInfo& pin : getConnectors(direction)) {
            // Done after allocateConnectors, so a kept name wins over the one the pin was just
            // given; a pin with no kept name is left as it is.
            auto kept = keptNames[direction].find({pin.type, pin.indexInType});
            if (kept != keptNames[direction].end())
                pin.name = kept->second;
        }
    // The pin modules are exchanged only after this event: a listener that asks for getInputPin or
    // getOutputPin here still gets the old one.
    tellListeners(NodletGroupEvent::PinsChanged, this);

    // The walks a hold keeps running may still name the old pin modules:
    // the context frees them once no block can (NodletContext::freeRemoved).
    for (GroupConnector** pin : {&inputPin, &outputPin}) {
        if (*pin && placed && context)
            context->freeRemoved(*pin);
        else
            delete *pin;
        *pin = nullptr;
    }
    // A side without pins keeps a null pin module, which is why the other methods test for it.
    // Seen from inside, the directions turn round: 2 sample inputs of the group become 0 inputs
    // and 2 outputs of the input pin module, while the output pin module takes the group's outputs
    // as its inputs.
    if (!inputPins().empty()) {
        inputPin = new GroupConnector(true, this);
        inputPin->init(context, getDSPInfo());
        for (int32_t type = 0; type < kSignalTypeCount; ++type)
            inputPin->setChannels(type, 0, getNumInputs(type));
        // The loop above ends at kSignalTypeCount and so misses discrete pins where the build
        // lacks that type; they are handed over separately.
        inputPin->carryPins(carriedDiscrete[0]);
        inputPin->allocateConnectors();
    }
    if (!outputPins().empty()) {
        outputPin = new GroupConnector(false, this);
        outputPin->init(context, getDSPInfo());
        for (int32_t type = 0; type < kSignalTypeCount; ++type)
            outputPin->setChannels(type, getNumOutputs(type), 0);
        outputPin->carryPins(carriedDiscrete[1]);
        outputPin->allocateConnectors();
    }
    // The lock is held from the waiting loop down to here, so a return added in between would
    // leave it locked.
    if (locked)
        graph->unlock();
}

void NodletGroup::nameConnectors()
{
    // The carried pins are appended before the saved names are applied, so that those names can
    // reach them too. Saved names go by overall pin index; an index beyond the present pins is
    // dropped, and clearing the maps makes each name apply once.
    appendCarriedPins(inputPins(), SignalDiscrete, carriedDiscrete[0], "Discrete Input Port ");
    appendCarriedPins(outputPins(), SignalDiscrete, carriedDiscrete[1], "Discrete Output Port ");
    for (const auto& [index, name] : savedInputNames)
        if (index >= 0 && static_cast<size_t>(index) < inputPins().size())
            inputPins()[index].name = name;
    for (const auto& [index, name] : savedOutputNames)
        if (index >= 0 && static_cast<size_t>(index) < outputPins().size())
            outputPins()[index].name = name;
    savedInputNames.clear();
    savedOutputNames.clear();
}

bool NodletGroup::resetDSPInfo(DSPInfo* dsp)
{
    // The current names are stored first, to be put back when nameConnectors next runs.
    for (const PinInfo& pin : inputPins())
        savedInputNames[pin.index] = pin.name;
    for (const PinInfo& pin : outputPins())
        savedOutputNames[pin.index] = pin.name;
    bool ok = Nodlet::resetDSPInfo(dsp);
    // Stops at the first refusal: the remaining children and the pin modules are not called, and
    // those already reset are not set back.
    for (const auto& entry : children)
        if (ok && entry.second)
            ok = entry.second->resetDSPInfo(dsp);
    if (ok && inputPin)
        ok = inputPin->resetDSPInfo(dsp);
    if (ok && outputPin)
        ok = outputPin->resetDSPInfo(dsp);
    return ok;
}

// Operations carried to the children

NodletRect NodletGroup::getGeometry(size_t index)
{
    // Only index 0 can have a rectangle of its own, and only once a body exists; any other request
    // gets the default one.
    if (index == 0 && !bodyGeometry().bodies().empty())
        return bodyGeometry().body(0);
    return defaultRect;
}

void NodletGroup::prepareSave()
{
    Nodlet::prepareSave();
    forEachChild([&](Nodlet* child) { child->prepareSave(); });
}

void NodletGroup::finishLoad()
{
    Nodlet::finishLoad();
    forEachChild([&](Nodlet* child) { child->finishLoad(); });
}

void NodletGroup::acquire()
{
    forEachChild([&](Nodlet* child) { child->acquire(); });
}

void NodletGroup::release()
{
    forEachChild([&](Nodlet* child) { child->release(); });
}

void NodletGroup::start()
{
    forEachChild([&](Nodlet* child) { child->start(); });
}

void NodletGroup::stop()
{
    Nodlet::stop();
    forEachChild([&](Nodlet* child) { child->stop(); });
}

// Answers for the children, not for the group's own switch: one disabled child, even deep inside a
// subgroup, makes it false, and an empty group counts as enabled.
bool NodletGroup::isEnabled()
{
    for (const auto& entry : children)
        if (entry.second && !entry.second->isEnabled())
            return false;
    return true;
}

void NodletGroup::setEnabled(bool on)
{
    Nodlet::setEnabled(on);
    forEachChild([&](Nodlet* child) { child->setEnabled(on); });
    // forEachChild walks the child map only, so the pin modules need this walk of their own.
    forEachPin([&](GroupConnector* pin) { pin->setEnabled(on); });
}

void NodletGroup::setProcessingMode(int32_t mode, bool notify)
{
    Nodlet::setProcessingMode(mode, notify);
    // The mode goes to subgroups, which pass it on in the same way, and to sinks. Other children
    // keep theirs, and children are always notified, whatever notify says.
    for (const auto& entry : children) {
        Nodlet* child = entry.second;
        if (child && (dynamic_cast<NodletGroup*>(child) || isSink(child)))
            child->setProcessingMode(mode, true);
    }
}

// Unlike setProcessingMode, leaves the mode of the groups themselves alone and notifies nobody.
// With a sink A, a filter B and a subgroup holding a sink C, only A and C change.
void NodletGroup::setSinksMode(int32_t mode)
{
    for (const auto& entry : children) {
        Nodlet* child = entry.second;
        if (!child)
            continue;
        if (auto* sub = dynamic_cast<NodletGroup*>(child))
            sub->setSinksMode(mode);
        else if (isSink(child))
            child->setProcessingMode(mode, false);
    }
}

void NodletGroup::processSinks()
{
    setSinksMode(ModeProcess);
}

void NodletGroup::bypassSinks()
{
    setSinksMode(ModeBypass);
}

void NodletGroup::beginSampleRun()
{
    forEachChild([&](Nodlet* child) { child->beginSampleRun(); });
    // The pins get the same resetStep at the end of the run, so their step state is reset on both
    // sides of it.
    forEachPin([&](GroupConnector* pin) { pin->resetStep(); });
}

void NodletGroup::endSampleRun()
{
    forEachChild([&](Nodlet* child) { child->endSampleRun(); });
    forEachPin([&](GroupConnector* pin) { pin->resetStep(); });
}

void NodletGroup::offlineChanged()
{
    forEachChild([&](Nodlet* child) { child->offlineChanged(); });
    forEachPin([&](GroupConnector* pin) { pin->offlineChanged(); });
}

void NodletGroup::preDSPInfoChanged()
{
    forEachChild([&](Nodlet* child) { child->preDSPInfoChanged(); });
    forEachPin([&](GroupConnector* pin) { pin->preDSPInfoChanged(); });
}

void NodletGroup::sendParametersOSC()
{
    Nodlet::sendParametersOSC();
    forEachChild([&](Nodlet* child) { child->sendParametersOSC(); });
}

void NodletGroup::configChanged(const std::string& key, const std::string& value)
{
    forEachChild([&](Nodlet* child) { child->configChanged(key, value); });
}

bool NodletGroup::hasFlags(int32_t mask)
{
    // Asked for exactly one of these flags, the group works out the answer from its children and
    // stores it in its own flags, so the question has a side effect. One child without the flag
    // removes it; an empty group gets it. A mask that combines both flags skips this and reads
    // what was stored last.
    if (mask == FlagOffline || mask == FlagStepByStep) {
        bool all = true;
        for (const auto& entry : children)
            if (entry.second && !entry.second->hasFlags(mask)) {
                all = false;
                break;
            }
        if (all)
            changeCapabilities().addFlags(mask);
        else
            changeCapabilities().removeFlags(mask);
    }
    return (getFlags() & mask) == mask;
}

// The group's window

void NodletGroup::recomputeGUIType()
{
    // Starts from no window, so each early return leaves the group without one. A single parameter
    // is not enough, and lower_bound(0) passes over negative ids such as -10 and -11: with ids
    // -11, -10 and 3, only 3 is examined, and a GUI kind other than 0 gives the generic window.
    changeCapabilities().window(GUINone);
    const auto& map = parameterMap();
    if (map.size() < 2)
        return;
    for (auto it = map.lower_bound(0); it != map.end(); ++it)
        if (it->second && it->second->getGUIKind() != 0) {
            changeCapabilities().window(GUIGeneric);
            return;
        }
}

void NodletGroup::showGUI(WindowHandle* parent)
{
    // Recomputed only if the exports changed since the window type was last worked out, and before
    // the base class shows the window.
    if (parametersChanged) {
        parametersChanged = false;
        recomputeGUIType();
    }
    Nodlet::showGUI(parent);
}

bool NodletGroup::closeWindowNoting(WindowHandle*& parentWindow)
{
    // Both answers are read before closeGUI, as the window may be gone afterwards. Without a
    // window, parentWindow is set to null.
    const bool shown = getWindow() && getWindow()->isShown();
    parentWindow = getWindow() ? getWindow()->getParentWindow() : nullptr;
    closeGUI();
    return shown;
}

void NodletGroup::reopenWindow(WindowHandle* parentWindow)
{
    // The type is recomputed here regardless of the flag, so clearing it spares the next showGUI
    // the same work.
    parametersChanged = false;
    recomputeGUIType();
    Nodlet::showGUI(parentWindow);
}

} // namespace tarvik
