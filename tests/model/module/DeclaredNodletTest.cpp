/*
 * Checks that a module set up through DeclaredNodlet's chained declarations behaves like one built
 * by direct calls. The main test makes each parameter twice, once declared and once with the
 * Parameter constructor, and compares text dumps of the two. The others read values back through
 * typed handles, trace which reactions run for a change or a full refresh, and check pins and
 * remote methods. In these tests param with an id and a name declares a parameter, while param
 * with an id alone looks one up. Pin names are read after init.
 */
#include "model/module/DeclaredNodlet.h"

#include "model/context/DSPInfo.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Everything a patch, a preset or the generic panel takes from a parameter.
std::string fields(const Parameter& p)
{
    // All fields go into one string, so a single comparison covers them and a failure prints both
    // sides in full. A field that isn't written here is not compared.
    std::ostringstream out;
    double real = 0;
    int integer = 0;
    bool flag = false;
    // The value is read in three forms, because a parameter of one type can also be asked for as
    // another and both ways of making it must convert alike.
    p.getValue(real);
    p.getValue(integer);
    p.getValue(flag);
    out << p.getId() << ' ' << p.getName() << " type=" << p.getType() << " value=" << real << '/' << integer << '/'
        << flag << " text=" << p.getStringValue() << " min=" << p.getMin() << " max=" << p.getMax()
        << " step=" << p.getStep() << " unit=" << p.getUnit() << " decimals=" << p.getDecimals()
        << " format=" << p.getFormat() << " curve=" << p.getCurve() << " gui=" << p.getGUIKind()
        << " visible=" << p.isVisible() << " remote=" << p.isRemote() << " saveable=" << p.isSaveable()
        << " state=" << p.getState() << " locked=" << p.isLockedForRandom() << " trigger=" << p.isTrigger()
        << " choice=" << p.isChoice() << " user=" << p.getUserMin() << ".." << p.getUserMax()
        << " defaultUser=" << p.getDefaultUserMin() << ".." << p.getDefaultUserMax()
        << " mutation=" << p.getMutationFactor() << '/' << p.getDefaultMutationFactor()
        << " defaultText=" << p.getDefaultText() << " choices=";
    for (const std::string& c : p.getChoices())
        out << c << ';';
    Parameter::Properties properties;
    p.copyPropertiesTo(properties);
    for (const auto& [k, v] : properties)
        out << " " << k << '=' << v;
    return out.str();
}

// The using lines make these members public, so the tests can declare from outside what a module
// would declare in its own constructor.
class Declared : public DeclaredNodlet {
public:
    using DeclaredNodlet::blockSize;
    using DeclaredNodlet::boolParam;
    using DeclaredNodlet::intParam;
    using DeclaredNodlet::onChange;
    using DeclaredNodlet::textParam;
    using DeclaredNodlet::declare;
    using DeclaredNodlet::in;
    using DeclaredNodlet::out;
    using DeclaredNodlet::param;
    using DeclaredNodlet::pins;
    using DeclaredNodlet::remoteMethod;
    void process() override {}
};

// Owns the reference parameters and lends its remote method list as a baseline; it adds nothing of
// its own to Nodlet.
class Plain : public Nodlet {
public:
    void process() override {}
};

struct Case {
    const char* what;
    // declare adds its parameter to the module, while reference returns a new one that the caller
    // must delete.
    std::function<void(Declared&)> declare;
    std::function<Parameter*(Plain&)> reference;
};

// Each declaration must make exactly the parameter the constructor call
// (and setters) of the old way made.
TEST(DeclaredNodlet, DeclarationsMakeTheSameParametersAsTheConstructors)
{
    const Case cases[] = {
        {"real with every constructor setting",
         [](Declared& m) {
             m.param(0, "Amplitude").range(0, 3.16).value(1).step(0.01).unit("dB").decimals(3)
                 .curve(Parameter::CurveAmplitudeCube).control(Control::Slider);
         },
         [](Plain& m) {
             // The constructor for reals takes value, minimum, maximum, step, control, visible,
             // unit, decimals and curve after the name. Here that is 1.0, 0 to 3.16, step 0.01,
             // control 1, visible, "dB", 3 decimals and curve 4.
             return new Parameter(&m, 0, "Amplitude", 1.0, 0.0, 3.16, 0.01, 1, true, "dB", 3, 4);
         }},
        {"real defaults",
         [](Declared& m) { m.param(1, "Mix"); },
         [](Plain& m) { return new Parameter(&m, 1, "Mix", 0.0, 0.0, 1.0, 0.01, 1, true, "", 2, 0); }},
        {"hidden real with user ranges, flags, mutation, text and properties",
         [](Declared& m) {
             m.param(2, "Gain").range(0.1, 500000).value(1).step(0.01).decimals(5).userRange(0, 100)
                 .defaultUserRange(0, 50).visible(false).state(false).saveable(false).locked(true).trigger(true)
                 .mutation(0.3).defaultText("one").property("isDynamicChoice", "1");
         },
         [](Plain& m) {
             auto* p = new Parameter(&m, 2, "Gain", 1.0, 0.1, 500000.0, 0.01, 1, false, "", 5, 0);
             p->setUserMin(0);
             p->setUserMax(100);
             p->setDefaultUserRange(0, 50);
             p->setState(false);
             p->setSaveable(false);
             p->setLockedForRandom(true);
             p->setTrigger(true);
             p->setMutationFactor(0.3);
             p->setDefaultText("one");
             p->setProperty("isDynamicChoice", "1");
             return p;
         }},
        {"visible but not remote",
         [](Declared& m) { m.param(3, "Level").remote(false); },
         [](Plain& m) {
             auto* p = new Parameter(&m, 3, "Level", 0.0, 0.0, 1.0, 0.01, 1, true, "", 2, 0);
             p->setRemote(false);
             return p;
         }},
        {"choice on a real takes its range, step, decimals and control from the choices",
         [](Declared& m) { m.param(4, "Filter Type").choices({"Low pass", "High pass", "Notch"}); },
         [](Plain& m) {
             // Three choices give a range of 0 to 2, in steps of 1 and without decimals, so each
             // value is the index of a choice.
             auto* p = new Parameter(&m, 4, "Filter Type", 0.0, 0.0, 2.0, 1.0, 3, true, "", 0, 0);
             p->addChoices({"Low pass", "High pass", "Notch"});
             return p;
         }},
        {"choice with an explicit range and control keeps them",
         [](Declared& m) {
             m.param(5, "Intented SR").choices({"Any", "8000"}).range(0, 16).control(Control::None).decimals(1);
         },
         [](Plain& m) {
             // Range, control and decimals come from the declaration, though it sets them after
             // the choices. The step was not set and so still comes from the choices as 1, not the
             // usual 0.01.
             auto* p = new Parameter(&m, 5, "Intented SR", 0.0, 0.0, 16.0, 1.0, 0, true, "", 1, 0);
             p->addChoices({"Any", "8000"});
             return p;
         }},
        {"int",
         [](Declared& m) { m.intParam(6, "Steps").range(1, 32).value(16).unit("st").curve(6).control(Control::Knob); },
         [](Plain& m) { return new Parameter(&m, 6, "Steps", 16, 14, "st", 1, 32, 6); }},
        {"bool",
         [](Declared& m) { m.boolParam(7, "Use fade windows").value(true).remote(true).visible(true); },
         [](Plain& m) { return new Parameter(&m, 7, "Use fade windows", true, 2, true); }},
        {"hidden bool button",
         [](Declared& m) { m.boolParam(8, "Reset").control(Control::Button).visible(false).trigger(true); },
         [](Plain& m) {
             auto* p = new Parameter(&m, 8, "Reset", false, 6, false);
             p->setTrigger(true);
             return p;
         }},
        {"text",
         [](Declared& m) { m.textParam(9, "Zeroes").text("1, 0.5").control(Control::TextArea).visible(false); },
         [](Plain& m) { return new Parameter(&m, 9, "Zeroes", std::string("1, 0.5"), 5, false); }},
        {"text choice",
         [](Declared& m) { m.textParam(10, "File").choices({"a.wav", "b.wav"}).control(Control::Choice); },
         [](Plain& m) {
             auto* p = new Parameter(&m, 10, "File", std::string(), 3, true);
             p->addChoices({"a.wav", "b.wav"});
             return p;
         }},
    };
    for (const Case& c : cases) {
        Declared declared;
        c.declare(declared);
        Plain plain;
        // The reference parameter is not added to plain, so it needs an owner here. Being declared
        // after plain, it is destroyed before the module it refers to.
        std::unique_ptr<Parameter> reference(c.reference(plain));
        Parameter* made = declared.getParameter(reference->getId());
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(fields(*made), fields(*reference)) << c.what;
        // Compared on its own, since the two parameters rightly belong to different modules and
        // the dump leaves the owner out.
        EXPECT_EQ(made->getOwner(), &declared) << c.what;
    }
}

TEST(DeclaredNodlet, TypedReadsFollowTheParameters)
{
    // A plain enum, so its names convert to the integer ids that param and getParameter take.
    enum Param { Level, Mode, On, Steps };
    Declared m;
    m.param(Level, "Level").range(-1, 1).value(0.25);
    m.param(Mode, "Mode").choices({"a", "b", "c"}).value(2);
    m.boolParam(On, "On").value(true);
    m.intParam(Steps, "Steps").range(0, 10).value(7);

    EXPECT_DOUBLE_EQ(m.param(Level).value(), 0.25);
    EXPECT_EQ(m.param(Mode).choice(), 2);
    EXPECT_TRUE(m.param(On).flag());
    EXPECT_EQ(m.param(Steps).integer(), 7);

    // The values are changed through the module and read again through new handles, which must
    // show the current value and not the declared one.
    m.setParameterDouble(m.getParameter(Level), -0.5);
    m.setParameterBool(m.getParameter(On), false);
    EXPECT_DOUBLE_EQ(m.param(Level).value(), -0.5);
    EXPECT_FALSE(m.param(On).flag());
    // Unknown ids read as nothing rather than crash.
    EXPECT_EQ(m.param(42).value(), 0.0);
    EXPECT_FALSE(m.param(42).flag());
    EXPECT_EQ(m.param(42).parameter(), nullptr);
}

// A reaction runs once for its own id (with the changed parameter), once on
// a full refresh in declaration order, and never for other ids; a reaction
// to several ids runs once on the refresh too.
TEST(DeclaredNodlet, ReactionsRunForTheirIdsAndOnceOnAFullRefresh)
{
    enum Param { Level, Mode, On };
    constexpr int kFar = 5000000;  // past the direct table
    Declared m;
    std::vector<std::string> ran;
    std::vector<const Parameter*> given;
    // A reaction may take no argument or the changed parameter; both forms are used here.
    m.param(Level, "Level").onChange([&] { ran.push_back("level"); });
    m.param(Mode, "Mode").choices({"a", "b"}).onChange([&](Parameter* p) {
        ran.push_back("mode");
        given.push_back(p);
    });
    m.boolParam(On, "On");
    m.param(kFar, "Far").onChange([&] { ran.push_back("far"); });
    // One reaction for two ids, one of them beyond the direct table, so both kinds of lookup must
    // lead to it.
    m.onChange({Level, kFar}, [&] { ran.push_back("level or far"); });

    using Ran = std::vector<std::string>;
    auto set = [&m](int id, double v) {
        // Storing the value and announcing it are separate steps; the reactions run from the
        // update fired next.
        m.setParameterDouble(m.getParameter(id), v);
        m.fireParameterUpdate(m.getParameter(id), true);
    };
    set(Level, 0.5);
    // The parameter's own reaction comes first and the shared one second, in the order they were
    // declared.
    EXPECT_EQ(ran, (Ran{"level", "level or far"}));
    ran.clear();
    set(Mode, 1);
    EXPECT_EQ(ran, (Ran{"mode"}));
    EXPECT_EQ(given, (std::vector<const Parameter*>{m.getParameter(Mode)}));
    ran.clear();
    set(On, 1);
    // Neither an undeclared id, nor one of the base's own, nor On, which has no reaction, may run
    // anything.
    m.parameterChanged(42, nullptr);
    m.parameterChanged(Nodlet::ParamMode, nullptr);
    EXPECT_EQ(ran, Ran{});
    m.parameterChanged(kFar, m.getParameter(kFar));
    EXPECT_EQ(ran, (Ran{"far", "level or far"}));
    ran.clear();
    given.clear();
    // The shared reaction runs once although both its ids are refreshed. No single parameter
    // changed, so Mode's reaction receives null and must be able to take it.
    m.parameterChanged(Nodlet::AllParameters, nullptr);
    EXPECT_EQ(ran, (Ran{"level", "mode", "far", "level or far"}));
    EXPECT_EQ(given, (std::vector<const Parameter*>{nullptr}));
}

TEST(DeclaredNodlet, IdentityAndPinsAreDeclaredOnce)
{
    enum In { Signal, Frequency, Spare };
    enum Out { Filtered };
    Declared m;
    m.declare("com.tarvik.test.Declared", "Declared Test");
    // Pins are given by a list of names or by counts, one call per signal type. Connector indexes
    // run through the types in turn: three sample inputs take 0 to 2 and the MIDI input 3, while
    // the sample output takes 0 and the MIDI outputs 1 and 2.
    m.pins(SignalSample, {"Sample Input", "Frequency Input (Hz)", ""}, {"Filtered output"});
    m.pins(SignalMIDI, 1, 2);
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    FakeNodletContext context(&dsp);
    ASSERT_TRUE(m.init(&context, &dsp));

    EXPECT_EQ(m.getTypeId(), "com.tarvik.test.Declared");
    EXPECT_EQ(m.getInstanceName(), "Declared Test");
    const auto& inputs = m.getConnectors(Nodlet::Inputs);
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[Signal].name, "Sample Input");
    EXPECT_EQ(inputs[Frequency].name, "Frequency Input (Hz)");
    EXPECT_EQ(inputs[Spare].name, "Sample Input Channel 3");  // "" keeps the default
    EXPECT_EQ(inputs[3].name, "MIDI Input Port 1");
    const auto& outputs = m.getConnectors(Nodlet::Outputs);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[Filtered].name, "Filtered output");
    EXPECT_EQ(outputs[2].name, "MIDI Output Port 2");
    // The second value given to DSPInfo above is the one that blockSize returns.
    EXPECT_EQ(m.blockSize(), 64u);
    // in and out are short forms that must lead to the same buffers as the base's calls, with the
    // pin's enum name as index.
    EXPECT_EQ(m.in(Frequency), m.getSampleInput(Frequency));
    EXPECT_EQ(m.out(Filtered), m.getSampleOutputBuffer(Filtered));
}

// Declared remote methods follow the base's in the list and in the help; a
// message to one runs it and only it; the base's methods still answer.
TEST(DeclaredNodlet, RemoteMethodsFollowTheBasesAndTakeTheirMessages)
{
    Declared m;
    std::vector<std::string> taken;
    m.remoteMethod({"first_set", "Set the first:\n[int]", [&](const std::vector<OSCArgument>& args) {
                        taken.push_back("first " + std::to_string(args.size()));
                    }});
    m.remoteMethod({"second", "The second", [&](const std::vector<OSCArgument>&) { taken.push_back("second"); }});

    // A bare module supplies the base's method names, so the expected list stays right when the
    // base gains or loses one.
    Plain base;
    std::vector<std::string> expected;
    base.getOSCMethods(expected);
    expected.insert(expected.end(), {"first_set", "second"});
    std::vector<std::string> methods;
    m.getOSCMethods(methods);
    EXPECT_EQ(methods, expected);

    std::string help;
    ASSERT_TRUE(m.getOSCMethodHelp("first_set", help));
    EXPECT_EQ(help, "Set the first:\n[int]");
    // name_set is not declared here, so its help has to come from the base; an unknown name
    // returns false.
    ASSERT_TRUE(m.getOSCMethodHelp("name_set", help));
    EXPECT_FALSE(m.getOSCMethodHelp("third", help));

    OSCArgument one;
    one.type = OSCArgument::Int;
    // The last part of the address picks the method. The single argument reaches the handler,
    // giving "first 1", and the unknown "third" runs neither handler.
    m.oscMessage("/nodlets/m/first_set", {one});
    m.oscMessage("/nodlets/m/second", {});
    m.oscMessage("/nodlets/m/third", {});
    EXPECT_EQ(taken, (std::vector<std::string>{"first 1", "second"}));
}

} // namespace
} // namespace tarvik::test
