/*
 * Converts polyphonic aftertouch, channel pressure and program change into parameter values, with
 * one driver carrying the work the modules share. Events reach a module's convert from process()
 * in the passthrough form or from clockTick in the plain form, and convert hands each value to the
 * driver's set. That writes the parameter at once, marks its id and queues a command when none is
 * waiting. executeCommand later brings the command back to the driver, which tells the listeners.
 */
#include "modules/midi/utilities/MIDIToParams.h"

#include "engine/NodletRunState.h"
#include "model/parameters/Parameter.h"
#include "model/tables/MIDINoteNames.h"
#include "modules/common/SwitcherSelection.h"

#include <cstdio>

namespace tarvik {

namespace {
constexpr int32_t kNoParamFlags = Nodlet::FlagDefault4 | Nodlet::FlagRandomize | Nodlet::FlagPresets;
} // namespace

// Driver

ToParamDriver::ToParamDriver(Nodlet& module, ClockListener& listener, bool passthrough, int32_t ids)
    : module_(module), passthrough_(passthrough), sink_(module, listener), announcer_(ids)
{
}

void ToParamDriver::attach()
{
    // The passthrough form converts inside processBlock, and gatherForTick turns its ticks away,
    // so it leaves the sink unattached.
    if (!passthrough_)
        sink_.attach();
}

void ToParamDriver::beforeSettingsChange()
{
    sink_.beforeSettingsChange();
}

void ToParamDriver::afterSettingsChange()
{
    if (!passthrough_)
        sink_.afterSettingsChange();
}

void ToParamDriver::detach()
{
    sink_.detach();
}

bool ToParamDriver::gatherForTick(uint64_t stamp)
{
    // While a step of an edit changes the module beside the blocks (a cable
    // into it) it is fenced: the tick converts nothing, and its parameters
    // keep the values they last took until the step ends.
    if (passthrough_ || NodletRunState::fencedNow(module_) || module_.getProcessingMode() != Nodlet::ModeProcess)
        return false;
    bool cabled = false;
    for (const PinInfo& pin : module_.getConnectors(Nodlet::Inputs))
        cabled = cabled || (pin.type == SignalMIDI && pin.connections > 0);
    if (!cabled)
        return false;
    // Has to come before the true answer: tick reads the events of input 0 right after it.
    module_.gatherInputs(stamp, true);
    return true;
}

void ToParamDriver::set(Parameter* p, double value)
{
    if (!p)
        return;
    // The value goes in before the mark: mark releases and take acquires, so the GUI thread that
    // sees the mark also sees this value or a newer one.
    p->setValue(value);
    announcer_.mark(p->getId());
    if (announcer_.shouldPost())
        queueModuleCommand(module_, ParameterAnnouncer::kCommand);
}

bool ToParamDriver::runCommand(const std::string& command)
{
    if (command != ParameterAnnouncer::kCommand)
        return false;
    // Reads the value when the command runs, not when it was set: an id set to 0.2 and then to 0.7
    // before that is announced once, with 0.7.
    announcer_.take([this](int32_t id) {
        Parameter* p = module_.getParameter(id);
        double value = 0.0;
        if (!p || !p->getValue(value))
            return;
        module_.setParameterDouble(p, value);
        module_.fireParameterUpdate(p, true);
    });
    return true;
}

// Aftertouch

MIDIAftertouchToParams::MIDIAftertouchToParams(bool passthrough)
    : driver_(*this, *this, passthrough, 129)
{
    declare(typeIdFor(kTypeIds, passthrough), "Aftertouch To Params").removeFlags(kNoParamFlags);
    pins(SignalMIDI, 1, passthrough ? 1 : 0);
    boolParam(ResetOnZero, "Reset to 0 on Aftertouch value of 0");
    char name[32];
    notes_.reserve(128);
    for (int n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "Note_%03d %s", n, MIDINoteNames::name(uint8_t(n)));
        param(n + 1, name).range(0, 1).step(0.01).decimals(0).control(Control::None).saveable(false);
        // Index n holds the parameter with id n + 1, so convert finds it from the note number
        // without a lookup by id.
        notes_.push_back(getParameter(n + 1));
    }
}

MIDIAftertouchToParams::~MIDIAftertouchToParams()
{
    // Detaches while driver_ and notes_ still exist; members are destroyed only after this body
    // ends.
    driver_.detach();
}

void MIDIAftertouchToParams::initialize()
{
    driver_.attach();
}

void MIDIAftertouchToParams::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDIAftertouchToParams::dspInfoChanged()
{
    driver_.afterSettingsChange();
}

bool MIDIAftertouchToParams::executeCommand(const std::string& command, const std::string& argument)
{
    const bool handled = MIDIParamsSource::executeCommand(command, argument);
    // runCommand stands left of the ||, so the driver sees the command even when the base class
    // has handled it.
    return driver_.runCommand(command) || handled;
}

void MIDIAftertouchToParams::convert(const std::vector<MIDIEvent>& events)
{
    const bool resetOnZero = param(ResetOnZero).flag();
    for (const MIDIEvent& e : events) {
        if ((e.status & 0xF0) != 0xA0)
            continue;
        const int n = e.data1 & 0x7F;
        const int v = e.data2 & 0x7F;
        // Zero pressure is never recorded for learning; with the reset flag on it still goes on to
        // set 0.
        if (v != 0)
            recordLearnedParameter(n + 1);
        else if (!resetOnZero)
            continue;
        // Pressure 64 becomes about 0.504.
        driver_.set(notes_[size_t(n)], double(float(v) * (1.0f / 127.0f)));
    }
}

void MIDIAftertouchToParams::process()
{
    driver_.processBlock([this](const std::vector<MIDIEvent>& events) { convert(events); });
}

void MIDIAftertouchToParams::clockTick(uint64_t stamp, int)
{
    driver_.tick(stamp, [this](const std::vector<MIDIEvent>& events) { convert(events); });
}

// Channel pressure and program change

MIDIValueToParam::MIDIValueToParam(bool passthrough, const char* typeId, const char* name, uint8_t kind)
    : driver_(*this, *this, passthrough, 1), kind_(kind)
{
    declare(typeId, name).window(GUINone).removeFlags(kNoParamFlags);
    pins(SignalMIDI, 1, passthrough ? 1 : 0);
    param(Value, "Value").range(0, 127).step(0.01).decimals(3).control(Control::None).saveable(false);
}

MIDIValueToParam::~MIDIValueToParam()
{
    driver_.detach();
}

void MIDIValueToParam::initialize()
{
    driver_.attach();
}

void MIDIValueToParam::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDIValueToParam::dspInfoChanged()
{
    driver_.afterSettingsChange();
}

bool MIDIValueToParam::executeCommand(const std::string& command, const std::string& argument)
{
    const bool handled = DeclaredNodlet::executeCommand(command, argument);
    return driver_.runCommand(command) || handled;
}

void MIDIValueToParam::convert(const std::vector<MIDIEvent>& events)
{
    for (const MIDIEvent& e : events)
        if ((e.status & 0xF0) == kind_)
            driver_.set(getParameter(Value), double(e.data1 & 0x7F));
}

void MIDIValueToParam::process()
{
    driver_.processBlock([this](const std::vector<MIDIEvent>& events) { convert(events); });
}

void MIDIValueToParam::clockTick(uint64_t stamp, int)
{
    driver_.tick(stamp, [this](const std::vector<MIDIEvent>& events) { convert(events); });
}

MIDICPToParam::MIDICPToParam(bool passthrough)
    : MIDIValueToParam(passthrough, typeIdFor(kTypeIds, passthrough), "Channel Pressure To Param", 0xD0)
{
}

MIDIPCToParam::MIDIPCToParam(bool passthrough)
    : MIDIValueToParam(passthrough, typeIdFor(kTypeIds, passthrough), "Program Change To Param", 0xC0)
{
}

} // namespace tarvik
