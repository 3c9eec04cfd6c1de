/*
 * Stands in for a module that could not be made and is built up from its saved data. init reports
 * a missing MIDI port to the shared tables and the destructor withdraws it. Parameters come into
 * being as text when an id is first set, requested or given a preset value. Pin counts of signal
 * types without buffers wait in a map until nameConnectors appends them.
 */
#include "model/registry/UnknownNodlet.h"

#include "model/module/CarriedPins.h"

#include "model/midi/MissingMIDIDevices.h"
#include "model/parameters/Parameter.h"

#include <atomic>

namespace tarvik {

namespace {

// The release store pairs with the acquire loads, so a thread that sees the pointer also sees what
// was written to the tables before.
std::atomic<MissingMIDIDevices*> missingDevices{nullptr};

bool isMIDIInput(const std::string& id)
{
    return id.find("MidiInput_") != std::string::npos;
}

bool isMIDIOutput(const std::string& id)
{
    return id.find("MidiOutput_") != std::string::npos;
}

} // namespace

void UnknownNodlet::setMissingMIDIDevices(MissingMIDIDevices* tables)
{
    missingDevices.store(tables, std::memory_order_release);
}

MissingMIDIDevices* UnknownNodlet::missingMIDIDevices()
{
    return missingDevices.load(std::memory_order_acquire);
}

UnknownNodlet::UnknownNodlet(const std::string& savedTypeId_) : savedTypeId(savedTypeId_)
{
    declare(kTypeId, savedTypeId).window(GUINone).flags(DefaultFlags & ~FlagDefault4);
    setInstanceName(savedTypeId);
    // Keeps "Open UI" so a saved value of it survives.
    keepOpenUIParameter();
    // Outputs are handed out as allocated (silence, no events).
    switchEnabled(false);
}

UnknownNodlet::~UnknownNodlet()
{
    // Tests the saved id in the same order as init, so the UID leaves the list it joined.
    if (MissingMIDIDevices* tables = missingDevices.load(std::memory_order_acquire)) {
        if (isMIDIInput(savedTypeId))
            tables->forgetMissingMIDIInput(uidRef());
        else if (isMIDIOutput(savedTypeId))
            tables->forgetMissingMIDIOutput(uidRef());
    }
    // Destroyed as an enabled module, like every other, so the base frees
    // whatever the patch reader allocated.
    switchEnabled(true);
}

bool UnknownNodlet::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    if (MissingMIDIDevices* tables = missingDevices.load(std::memory_order_acquire)) {
        if (isMIDIInput(savedTypeId))
            tables->addMissingMIDIInput(uidRef(), savedTypeId);
        else if (isMIDIOutput(savedTypeId))
            tables->addMissingMIDIOutput(uidRef(), savedTypeId);
    }
    return true;
}

void UnknownNodlet::setSavedPins(int32_t type, uint32_t inputs, uint32_t outputs)
{
    // Types with buffers go to setChannels; others, negative ones included, are only recorded.
    // Counts 2 and 1 give two input pins and one output pin at each layout; a later call replaces
    // them, and 0 and 0 drop the record.
    if (type >= 0 && type < kSignalTypeCount) {
        setChannels(type, inputs, outputs);
        return;
    }
    if (inputs == 0 && outputs == 0)
        pinsWithoutBuffers.erase(type);
    else
        pinsWithoutBuffers[type] = {inputs, outputs};
}

void UnknownNodlet::nameConnectors()
{
    for (const auto& [type, counts] : pinsWithoutBuffers) {
        for (int32_t direction : {Inputs, Outputs})
            appendCarriedPins(getConnectors(direction), type, direction == Inputs ? counts.first : counts.second,
                              std::string(type == SignalDiscrete ? "Discrete " : "") +
                                  (direction == Inputs ? "Input Port " : "Output Port "));
    }
}

Parameter* UnknownNodlet::createTextParameter(int id, const std::string& text)
{
    auto* p = new Parameter(this, id, "Parameter " + std::to_string(id), text, 0, true);
    // A refused parameter is still owned here and must be freed; the answer is then the one
    // already held under the id.
    if (!addParameter(p)) {
        delete p;
        return getParameter(id);
    }
    holdNewParameter(*p);
    return p;
}

bool UnknownNodlet::setParameterValue(int id, const std::string& text)
{
    // A new parameter takes the text in its constructor, so the base call serves only existing
    // ones.
    if (!getParameter(id)) {
        createTextParameter(id, text);
        refreshWindow(id);
        return true;
    }
    return Nodlet::setParameterValue(id, text);
}

Parameter* UnknownNodlet::getOrCreateParameter(int id)
{
    if (Parameter* p = getParameter(id))
        return p;
    return createTextParameter(id, "0.0");
}

void UnknownNodlet::setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text,
                                   bool locked, double userMin, double userMax, double mutationFactor)
{
    // The parameter and its entry in this preset must exist before the base call. An index past
    // the list or a negative id creates nothing.
    if (index < presetList().size() && id >= 0 && !parameter) {
        parameter = getOrCreateParameter(id);
        presetList()[index]->ensureValue(id, *parameter);
    }
    Nodlet::setPresetValue(index, id, parameter, text, locked, userMin, userMax, mutationFactor);
}

} // namespace tarvik
