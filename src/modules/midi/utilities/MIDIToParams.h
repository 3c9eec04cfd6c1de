#pragma once
#include "model/context/Clock.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/routing/TerminalSink.h"
#include "modules/midi/utilities/ParameterAnnouncer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What the to-parameter modules share: the plain form has a MIDI input only
// and converts after every block as a post-clock listener (pulling its input
// while its mode is Processing and the input has a cable); the passthrough
// form converts while it is evaluated and hands every event on unchanged.
// A converted value is written straight into the parameter on the converting
// thread; the window and the parameter's listeners are told on the GUI
// thread (ParameterAnnouncer), never on the processing thread.
//
// Threads: attach/detach and the settings hooks on the GUI thread while no
// block runs; shouldConvert and announce on the converting thread; post
// through the module's context (an instance event, no allocation).
class ToParamDriver {
public:
    ToParamDriver(Nodlet& module, ClockListener& listener, bool passthrough, int32_t ids);

    bool passthrough() const { return passthrough_; }
    void attach();
    void beforeSettingsChange();
    void afterSettingsChange();
    void detach();
    // Clock tick of the plain form: gathers the input and answers whether
    // its events are to be converted now (never while a step of an edit
    // holds the module fenced: the modules that tick through it return true
    // from ticksBesideEdits).
    bool gatherForTick(uint64_t stamp);
    // The module's process(): the passthrough form converts the block's
    // input and hands it on unchanged; the plain form does nothing here.
    template <class Convert>
    void processBlock(Convert convert)
    {
        if (!passthrough_)
            return;
        const std::vector<MIDIEvent>& in = module_.getMIDIInputEvents(0);
        convert(in);
        std::vector<MIDIEvent>& out = module_.getMIDIOutputEvents(0);
        out.insert(out.end(), in.begin(), in.end());
    }
    // The module's clock tick: the plain form converts its gathered input.
    template <class Convert>
    void tick(uint64_t stamp, Convert convert)
    {
        if (gatherForTick(stamp))
            convert(module_.getMIDIInputEvents(0));
    }

    // Converting thread: the parameter takes value now; the GUI thread is
    // asked to tell its listeners.
    void set(Parameter* p, double value);
    // GUI thread, from the module's command: tells the listeners of every
    // parameter moved since the last call (with the module itself).
    bool runCommand(const std::string& command);

private:
    Nodlet& module_;
    bool passthrough_;
    TerminalSink sink_;
    ParameterAnnouncer announcer_;
};

// "Aftertouch To Params": 128 parameters "Note_%03d <name>" (ids 1..128),
// set to pressure / 127 from polyphonic aftertouch of their note on any
// channel; pressure 0 is skipped unless "Reset to 0 on Aftertouch value of
// 0". MIDI learn selects the parameter of the first note with pressure.
class MIDIAftertouchToParams : public MIDIParamsSource, public ClockListener {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDIAftertouchToParams"},
                                                   {true, "com.tarvik.MIDIAftertouchToParams1"}};
    enum Param { ResetOnZero = 0 };  // then note n at id n + 1

    explicit MIDIAftertouchToParams(bool passthrough = false);
    ~MIDIAftertouchToParams() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (ToParamDriver::gatherForTick).
    bool ticksBesideEdits() const override { return true; }

private:
    void convert(const std::vector<MIDIEvent>& events);

    ToParamDriver driver_;
    std::vector<Parameter*> notes_;
};

// "Channel Pressure To Param" and "Program Change To Param": "Value" (id 0)
// takes the pressure or the program number, 0..127, of the last message of
// its kind on any channel.
class MIDIValueToParam : public DeclaredNodlet, public ClockListener {
public:
    enum Param { Value = 0 };

    ~MIDIValueToParam() override;
    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (ToParamDriver::gatherForTick).
    bool ticksBesideEdits() const override { return true; }

protected:
    MIDIValueToParam(bool passthrough, const char* typeId, const char* name, uint8_t kind);

private:
    void convert(const std::vector<MIDIEvent>& events);

    ToParamDriver driver_;
    uint8_t kind_;
};

class MIDICPToParam : public MIDIValueToParam {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDICPToParam"},
                                                   {true, "com.tarvik.MIDICPToParam1"}};
    explicit MIDICPToParam(bool passthrough = false);
};

class MIDIPCToParam : public MIDIValueToParam {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDIPCToParam"},
                                                   {true, "com.tarvik.MIDIPCToParam1"}};
    explicit MIDIPCToParam(bool passthrough = false);
};

} // namespace tarvik
