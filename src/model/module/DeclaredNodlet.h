#pragma once
#include "model/module/Nodlet.h"
#include "model/module/params/ParameterPath.h"
#include "model/module/params/ParameterRamp.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvik {

// How to write a module. Derive from DeclaredNodlet; name the type once
// (kTypeId, or kTypeIds for a class that builds several: TypeIdFor.h) and
// declare it from there, so its folder's table row and a panel take the
// same id; declare pins and parameters by named enums (Pin for the
// inputs, OutPin for the outputs where they differ, Param; their order is
// the saved order: never reorder or renumber), and read them in process()
// through in/out/param, never by number:
//
//     class Gain : public DeclaredNodlet {
//     public:
//         static constexpr const char* kTypeId = "com.tarvik.Gain";
//         enum Pin { Left, Right };
//         enum Param { Amplitude };
//         Gain()
//         {
//             declare(kTypeId, "Gain").addFlags(FlagStepByStep);
//             pins(SignalSample, {"", ""}, {"", ""});   // "": the default name
//             param(Amplitude, "Amplitude").range(0, 3.1622776601683795).value(1).step(0.01)
//                 .unit("dB").decimals(3).curve(Parameter::CurveAmplitudeCube).control(Control::Slider)
//                 .onChange([this] { gain_.setTarget(param(Amplitude).value()); });
//         }
//         void process() override
//         {
//             const ParameterRamp::Block b = gain_.nextBlock(blockSize());
//             ... out(Left)[i] = g * in(Left)[i] ...
//         }
//     private:
//         ParameterRamp gain_;
//     };
//
// Its row goes in its folder's table of types (model/registry/TypeRow.h). Parameters are
// real by default; intParam, boolParam and textParam declare the others.
// Unset settings take the Parameter constructors' defaults (see below).
//
// What a change does is declared with the parameter (onChange), or, for one
// reaction to several parameters, by onChange({A, B}, ...) after them: it
// runs when its parameter changes and, on a full refresh (AllParameters),
// once, in the order the reactions were declared. A reaction taking the
// Parameter* gets nullptr on the refresh: a button's tests it, so loading a
// patch presses nothing. Override parameterChanged only for logic across
// parameters (call the base first: the reactions run there).
//
// Which path a value takes into process() (nothing there may allocate, lock
// or log):
// - plain values: read param(Id).value()/integer()/choice()/flag() where
//   needed (relaxed atomics; never read text parameters in process()).
// - values that glide (gains, pans): a ParameterRamp whose target
//   the parameter's reaction sets; process() takes the next block or step from it.
// - derived state (coefficients): the reaction marks a ChangeFlags; the
//   block start takes the marks and recomputes from param(Id) (Filter).
// - heavy state (tables, taps, buffers): built on the GUI thread, handed
//   over through a HandOver<T>; process() acquires it at the block start,
//   the GUI thread frees what it replaced (FIR).
// - anything process() wants said to the GUI thread (a parameter it moved,
//   a window update) is queued as an instance event or left in an atomic for
//   an idle listener: never announce parameters from process() (AudioSwitcher).
//
// Threads: the declaration calls run in the module's constructor; the
// accessors on the processing thread (param() from any thread).
class DeclaredNodlet : public Nodlet {
public:
    // A typed, lock-free read of one parameter's value; a missing parameter
    // reads 0 / false.
    class Value {
    public:
        explicit Value(const Parameter* p) : p_(p) {}
        // Inline: modules read a few of these every block.
        double value() const
        {
            double v = 0.0;
            if (p_)
                p_->getValue(v);
            return v;
        }
        // Rounded by the parameters' rounding switch.
        int integer() const
        {
            int v = 0;
            if (p_)
                p_->getValue(v);
            return v;
        }
        // The index of a choice parameter.
        int choice() const { return integer(); }
        bool flag() const
        {
            bool v = false;
            if (p_)
                p_->getValue(v);
            return v;
        }
        const Parameter* parameter() const { return p_; }

    private:
        const Parameter* p_;
    };

    using Reaction = std::function<void(Parameter*)>;

    // The chained settings of one parameter. The parameter is made and added
    // when the statement ends (the declaration's destructor), with the
    // Parameter constructor of its type, and then the settings that
    // constructor does not take are applied in a fixed order: choices, user
    // range, default user range, flags, mutation factor, default text,
    // properties.
    class Declaration {
    public:
        Declaration(DeclaredNodlet& owner, int id, std::string name, int type);
        ~Declaration();
        Declaration(const Declaration&) = delete;
        Declaration& operator=(const Declaration&) = delete;

        // Real and int: hard range (also the user range unless set).
        Declaration& range(double minimum, double maximum);
        Declaration& value(double v);
        Declaration& text(std::string v);  // text parameters
        Declaration& step(double s);       // real
        Declaration& unit(std::string u);
        Declaration& decimals(uint16_t d); // real
        Declaration& curve(int c);
        Declaration& control(Control c);
        // Choices of a real, int or text parameter. On a real parameter
        // whose range, step, decimals or control were not set, the choices
        // also make them 0..n-1, 1, 0 and Control::Choice.
        Declaration& choices(std::vector<std::string> texts);
        Declaration& userRange(double minimum, double maximum);
        Declaration& defaultUserRange(double minimum, double maximum);
        // Shown in the generic panel / offered to remote control (both follow
        // the constructor's flag unless set apart).
        Declaration& visible(bool on);
        Declaration& remote(bool on);
        Declaration& state(bool on);
        Declaration& saveable(bool on);
        Declaration& locked(bool on);
        Declaration& trigger(bool on);
        Declaration& mutation(double factor);
        Declaration& defaultText(std::string t);
        Declaration& property(std::string key, std::string value);
        // What a change of the parameter does: f() or f(Parameter*), given
        // the parameter parameterChanged was given (nullptr on a full
        // refresh); run on the thread that changed it.
        template <class F>
        Declaration& onChange(F f)
        {
            reaction_ = reaction(std::move(f));
            return *this;
        }

    private:
        DeclaredNodlet& owner_;
        int id_;
        std::string name_;
        int type_;
        double value_ = 0.0;
        std::string text_;
        double min_ = 0.0, max_ = 1.0, step_ = 0.01;
        std::string unit_;
        uint16_t decimals_ = 2;
        int curve_ = Parameter::CurveLinear;
        int control_;
        bool rangeSet_ = false, stepSet_ = false, decimalsSet_ = false, controlSet_ = false;
        std::vector<std::string> choices_;
        bool userRangeSet_ = false, defaultUserRangeSet_ = false;
        double userMin_ = 0.0, userMax_ = 0.0, defaultUserMin_ = 0.0, defaultUserMax_ = 0.0;
        int visible_ = -1, remote_ = -1, state_ = -1, saveable_ = -1, locked_ = -1, trigger_ = -1;
        bool mutationSet_ = false, defaultTextSet_ = false;
        double mutation_ = 0.0;
        std::string defaultText_;
        std::vector<std::pair<std::string, std::string>> properties_;
        Reaction reaction_;
    };

    // declare() and the flags, window kind and schedule settings chained
    // after it are the base's (Nodlet::Declared).

    // Pin names are applied after the pins are built; modules whose names
    // depend on the DSP settings override nameConnectors and call this first.
    void nameConnectors() override;

    // A declared OSC method: its name, help text and what a message does.
    struct RemoteMethod {
        std::string name;
        std::string help;
        std::function<void(const std::vector<OSCArgument>&)> take;
    };
    // The base's reactions, then the declared ones: those of id, or every
    // one in declaration order for AllParameters.
    void parameterChanged(int id, Parameter* p) override;

    // The base's OSC methods, then the module's declared ones (remoteMethod).
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

protected:
    DeclaredNodlet() = default;

    // Pins of one signal type by name, in enum order ("" keeps the default
    // name "Sample Input Channel 1" ...), or by count with default names.
    void pins(SignalType type, std::initializer_list<const char*> inputs, std::initializer_list<const char*> outputs);
    void pins(SignalType type, std::vector<std::string> inputs, std::vector<std::string> outputs);
    void pins(SignalType type, uint32_t inputs, uint32_t outputs);

    // Defaults: real 0 in 0..1, step 0.01, 2 decimals, linear, Slider,
    // visible and remote; int 0 in 0..1, Slider; bool false, Checkbox; text
    // "", TextBox, locked for random, mutation 0.
    Declaration param(int id, std::string name) { return Declaration(*this, id, std::move(name), Parameter::RealType); }
    Declaration intParam(int id, std::string name) { return Declaration(*this, id, std::move(name), Parameter::IntType); }
    Declaration boolParam(int id, std::string name)
    {
        return Declaration(*this, id, std::move(name), Parameter::BoolType);
    }
    Declaration textParam(int id, std::string name)
    {
        return Declaration(*this, id, std::move(name), Parameter::StringType);
    }
    // A choice of a media-pool file: "        None" first, the pool's names
    // of the kind added by the module, marked "isFilename" and with the
    // kind's property ("isMediaPoolAudio", "isMediaPoolPVOC", ...).
    void poolFileParam(int id, std::string name, const char* kindProperty);
    // The hidden "MediaPool Shortcut" (remote, 0..1) that goes with it.
    void poolShortcutParam(int id);

    // A method the module answers by OSC (the last part of the address),
    // declared in its constructor: listed after the base's with its help
    // text; a message to it runs take (on the OSC receive thread) and goes
    // no further. takes::fileNameMethod (modules/common/RemoteFileName.h)
    // builds the recorders' "filename_set".
    void remoteMethod(RemoteMethod method) { remoteMethods_.push_back(std::move(method)); }

    // One reaction to any of several parameters, declared after them: run
    // once on a full refresh, in its place among the parameters' own.
    template <class F>
    void onChange(std::initializer_list<int> ids, F f)
    {
        addReaction(ids, reaction(std::move(f)));
    }

    // For executeCommand()
    // A command of the module's own: the base's commands run first; the one
    // named name runs action and counts as handled.
    //     return moduleCommand(command, argument, kPublish, [this] { publish(); });
    template <class Action>
    bool moduleCommand(const std::string& command, const std::string& argument, const char* name, Action action)
    {
        const bool handled = DeclaredNodlet::executeCommand(command, argument);
        if (command != name)
            return handled;
        action();
        return true;
    }

    // For the few parameterChanged overrides that keep a ladder: an arm runs
    // when one of its parameters changed and on a full refresh
    // (AllParameters):  if (changed(id, Attack, Release)) ...
    template <class... Ids>
    static constexpr bool changed(int32_t id, Ids... ids)
    {
        return id == AllParameters || ((id == static_cast<int32_t>(ids)) || ...);
    }

    // For process() and processSample()
    Value param(int id) const { return Value(declared(id)); }
    uint32_t blockSize() const;
    const Sample* in(int pin) const { return samplePorts().in(static_cast<size_t>(pin)); }
    Sample* out(int pin) const { return samplePorts().out(static_cast<size_t>(pin)); }
    Sample stepIn(int pin) const { return samplePorts().extra().inStep[static_cast<size_t>(pin)]; }
    Sample& stepOut(int pin) { return samplePorts().extra().outStep[static_cast<size_t>(pin)]; }
    const std::vector<MIDIEvent>& midiInput(int port) const { return midiPorts().in(static_cast<size_t>(port)); }
    // Output events of the block; vectors hold 32 events without allocating.
    std::vector<MIDIEvent>& midiOutput(int port) { return midiPorts().out(static_cast<size_t>(port)); }
#ifdef NODLET_DISCRETE
    const std::vector<DiscreteEvent>& discreteInput(int port) const { return discretePorts().in(static_cast<size_t>(port)); }
    std::vector<DiscreteEvent>& discreteOutput(int port) { return discretePorts().out(static_cast<size_t>(port)); }
#endif
    // Connected cables on a sample/MIDI/... input pin (by pin index).
    int connections(int inputPin) const { return inputPins()[static_cast<size_t>(inputPin)].connections; }

private:
    template <class F>
    static Reaction reaction(F f)
    {
        if constexpr (std::is_invocable_v<F&, Parameter*>)
            return Reaction(std::move(f));
        else
            return Reaction([f = std::move(f)](Parameter*) mutable { f(); });
    }
    void addReaction(std::initializer_list<int> ids, Reaction r);
    void react(int id, Parameter* p);

    const Parameter* declared(int id) const
    {
        if (id >= 0 && static_cast<size_t>(id) < byId_.size() && byId_[static_cast<size_t>(id)].parameter)
            return byId_[static_cast<size_t>(id)].parameter;
        return undeclared(id);
    }
    const Parameter* undeclared(int id) const;

    // A declared id: its parameter and the first of its reactions' links.
    struct Slot {
        Parameter* parameter = nullptr;
        int32_t firstLink = -1;
    };
    // One reaction of an id, chained from its slot; those of ids outside
    // the direct table are found by their id.
    struct Link {
        int32_t id;
        int32_t reaction;
        int32_t next;
    };
    static constexpr int kDirectIds = 4096;
    static bool direct(int id) { return id >= 0 && id < kDirectIds; }
    std::vector<Slot> byId_;  // ids 0 .. kDirectIds-1, as declared
    std::vector<Reaction> reactions_;  // in declaration order
    std::vector<Link> links_;
    std::vector<std::string> pinNames_[2][kSignalTypeCount];
    std::vector<RemoteMethod> remoteMethods_;
};

} // namespace tarvik
