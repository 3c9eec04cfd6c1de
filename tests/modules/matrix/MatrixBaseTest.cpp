/*
 * Checks what the audio and MIDI matrices have in common: crosspoint parameters, the routing
 * table, and the names of inputs and outputs. Each test loads a matrix into a ModuleBench, changes
 * it by parameter, text command, property, preset or OSC message, and reads the result back from
 * the pin labels, getIOName or the bench's pushed events. A command renames a pin at once, while
 * an OSC message only queues that same command, so its effect shows after the bench has run the
 * module commands.
 */
#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {
namespace matrix_base_test {

using test::ModuleBench;

// Here pin counts single channels and indexes the connector list directly, so it has to be below
// the number of pins in that direction. On a stereo matrix pin 5 is the right channel of input
// index 5 / 2 = 2, labelled Input 3.
std::string pinName(Nodlet& m, int direction, size_t pin)
{
    return m.getConnectors(direction)[pin].name;
}

// The type has to be set along with the value, because the matrix accepts or refuses a message by
// its argument types as well as by their number and range.
OSCArgument intArg(int32_t v)
{
    OSCArgument a;
    a.type = OSCArgument::Int;
    a.intValue = v;
    return a;
}

OSCArgument textArg(const std::string& s)
{
    OSCArgument a;
    a.type = OSCArgument::String;
    a.stringValue = s;
    return a;
}

TEST(MatrixBase, CrosspointsAreBoolParametersInputByInputAndFillTheRoutingTable)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(16));
    const int n = m.getSize();
    ASSERT_EQ(n, 16);
    // Ids are input * n + output counted from 0, while the names count from 1 and begin with a
    // space. With n = 16, id 16 is In 2 Out 1 and id 255 is In 16 Out 16.
    const struct {
        int id;
        const char* name;
    } names[] = {{0, " In 1 Out 1"}, {1, " In 1 Out 2"}, {n, " In 2 Out 1"}, {n * n - 1, " In 16 Out 16"}};
    for (const auto& c : names) {
        Parameter* p = m.getParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->getName(), c.name);
        EXPECT_EQ(p->getType(), Parameter::BoolType);
        EXPECT_TRUE(p->isVisible());
    }
    for (int i = 0; i < n; ++i)
        for (int o = 0; o < n; ++o)
            ASSERT_EQ(m.routing(i, o), 0);

    // Id 3 * 16 + 5 = 53 must set entry (3, 5) alone. Scanning the whole table would also expose
    // swapped indexes or a wrong row width. No block is run in between, so the table has to follow
    // the parameter change itself.
    bench.setParameter(3 * n + 5, 1);
    for (int i = 0; i < n; ++i)
        for (int o = 0; o < n; ++o)
            ASSERT_EQ(m.routing(i, o), (i == 3 && o == 5) ? 1 : 0) << i << " " << o;
    bench.setParameter(3 * n + 5, 0);
    EXPECT_EQ(m.routing(3, 5), 0);
}

// Names by command on mono and stereo matrices, default names restored,
// out-of-range indexes ignored but handled.
TEST(MatrixBase, NameCommandsRenamePinsByTheStereoRule)
{
    ModuleBench monoBench(44100, 64);
    AudioMatrix2& mono = monoBench.load(new AudioMatrix2(16));
    ModuleBench stereoBench(44100, 64);
    AudioMatrix2& stereo = stereoBench.load(new AudioMatrix2(8, true));
    ModuleBench midiBench(44100, 64);
    MIDIMatrix& midi = midiBench.load(new MIDIMatrix());

    EXPECT_EQ(pinName(mono, Nodlet::Inputs, 2), "Input 3");
    EXPECT_EQ(pinName(stereo, Nodlet::Inputs, 5), "Input 3 Right");
    EXPECT_EQ(pinName(midi, Nodlet::Outputs, 7), "MIDI Output Port 8");

    EXPECT_TRUE(mono.executeCommand("MATRIX_setInputName_2", "Kick"));
    // On a stereo matrix the index in the command means a left and right pair, not a pin: index 2
    // renames pins 4 and 5, and the side is appended to the given name.
    EXPECT_TRUE(stereo.executeCommand("MATRIX_setInputName_2", "Pads"));
    EXPECT_TRUE(stereo.executeCommand("MATRIX_setOutputName_0", "Main"));
    EXPECT_TRUE(midi.executeCommand("MATRIX_setOutputName_x", "Synth"));  // non-digits read as 0
    EXPECT_EQ(pinName(mono, Nodlet::Inputs, 2), "Kick");
    // Inputs and outputs keep separate names, so naming input index 2 leaves output index 2 at its
    // default.
    EXPECT_EQ(pinName(mono, Nodlet::Outputs, 2), "Output 3");
    EXPECT_EQ(pinName(stereo, Nodlet::Inputs, 4), "Pads Left");
    EXPECT_EQ(pinName(stereo, Nodlet::Inputs, 5), "Pads Right");
    EXPECT_EQ(pinName(stereo, Nodlet::Outputs, 1), "Main Right");
    EXPECT_EQ(pinName(midi, Nodlet::Outputs, 0), "Synth");

    // One past the last index (and far past it) is handled but changes nothing.
    for (const char* command : {"MATRIX_setOutputName_16", "MATRIX_setInputName_-1", "MATRIX_setInputName_99999999999"})
        EXPECT_TRUE(mono.executeCommand(command, "Nowhere")) << command;
    std::string name;
    // getIOName returns false while a pin has only its default name. With 16 outputs the last
    // index is 15, so this shows that the command for index 16 did not land on another output.
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE(mono.getIOName(k, true, name)) << k;
    // An unknown command returns false, unlike a known one whose index is out of range.
    EXPECT_FALSE(mono.executeCommand("MATRIX_other", "x"));

    ASSERT_TRUE(mono.getIOName(2, false, name));
    EXPECT_EQ(name, "Kick");
}

// A never-loaded module (made from the palette) keeps a name given by
// command when the panel first reads the names.
TEST(MatrixBase, FirstNameReadKeepsNamesGivenBeforeIt)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(16));
    m.executeCommand("MATRIX_setOutputName_4", "Verb");
    std::string name;
    ASSERT_TRUE(m.getIOName(4, true, name));
    EXPECT_EQ(name, "Verb");
    EXPECT_EQ(pinName(m, Nodlet::Outputs, 4), "Verb");
}

TEST(MatrixBase, NamesSaveAsPropertiesAndComeBackOnLoadAndAfterNewSettings)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(8, true));
    m.preSave();
    EXPECT_TRUE(m.getPropertyKeys().empty()) << "no names, no properties";
    m.executeCommand("MATRIX_setInputName_2", "Pads");
    m.executeCommand("MATRIX_setOutputName_7", "Cue");
    // preSave turns given names into properties, keyed by the pair index rather than the pin.
    m.preSave();
    EXPECT_EQ(m.getProperty("InputIOName2"), "Pads");
    EXPECT_EQ(m.getProperty("OutputIOName7"), "Cue");

    ModuleBench other(44100, 64);
    AudioMatrix2& copy = other.load(new AudioMatrix2(8, true));
    copy.setProperty("InputIOName2", "Pads");
    // Index 8 is one past the last of the eight pairs, so postLoad has to skip it.
    copy.setProperty("InputIOName8", "Past the end");
    copy.postLoad();
    EXPECT_EQ(pinName(copy, Nodlet::Inputs, 4), "Pads Left");
    std::string name;
    EXPECT_FALSE(copy.getIOName(8, false, name));
    // Later load steps leave the names alone.
    copy.setProperty("InputIOName2", "Other");
    copy.postLoad();
    EXPECT_EQ(pinName(copy, Nodlet::Inputs, 5), "Pads Right");

    // A new sample rate and block size must not reset the labels. Pin 6 was never named and still
    // shows the default for index 6 / 2 = 3.
    other.changeSettings(48000, 128);
    EXPECT_EQ(pinName(copy, Nodlet::Inputs, 4), "Pads Left");
    EXPECT_EQ(pinName(copy, Nodlet::Inputs, 6), "Input 4 Left");
}

TEST(MatrixBase, PresetRecallTakesTheNamesOfThePresetAndAsksForARefresh)
{
    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    m.executeCommand("MATRIX_setInputName_0", "Keys");
    ASSERT_EQ(m.addPreset(false, true), 1);
    m.executeCommand("MATRIX_setInputName_1", "Pads");
    ASSERT_EQ(m.addPreset(false, true), 2);
    // The first preset was stored before input index 1 got its name. Recalling it must therefore
    // keep Keys and also remove Pads, both from the label and from the stored names.
    m.recallPreset(0);
    EXPECT_EQ(pinName(m, Nodlet::Inputs, 0), "Keys");
    EXPECT_EQ(pinName(m, Nodlet::Inputs, 1), "MIDI Input Port 2");
    std::string name;
    EXPECT_FALSE(m.getIOName(1, false, name));
    ASSERT_FALSE(bench.pushedEvents().empty());
    EXPECT_STREQ(bench.pushedEvents().back().text, "UI_CONTAINED_MATRIXGUI_IONames_Refresh");
}

TEST(MatrixBase, OSCNamesQueueTheCommandAndTheRefreshOnlyForAnIntAndAString)
{
    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    std::vector<std::string> methods;
    m.getOSCMethods(methods);
    for (const char* method : {"input_name_set", "output_name_set"})
        EXPECT_NE(std::find(methods.begin(), methods.end(), method), methods.end()) << method;
    std::string help;
    ASSERT_TRUE(m.getOSCMethodHelp("output_name_set", help));
    EXPECT_EQ(help, "Set the name for an output:\n output number: [int] name: [string]");

    // In order: arguments swapped, name missing, one argument too many, index one past the last of
    // eight, negative index.
    const std::vector<std::vector<OSCArgument>> refused = {
        {textArg("Keys"), intArg(1)}, {intArg(1)}, {intArg(1), textArg("Keys"), textArg("x")},
        {intArg(8), textArg("Keys")}, {intArg(-1), textArg("Keys")}};
    for (const auto& args : refused)
        m.oscMessage("/matrix/input_name_set", args);
    // A refused message queues neither command nor refresh; a leftover event would also shift the
    // positions checked below.
    EXPECT_TRUE(bench.pushedEvents().empty());

    m.oscMessage("/matrix/input_name_set", {intArg(1), textArg("Keys")});
    m.oscMessage("/matrix/output_name_set", {intArg(7), textArg("Synth")});
    const auto& events = bench.pushedEvents();
    ASSERT_EQ(events.size(), 4u);
    // Each accepted message queues its rename first and the refresh second, so the panel rereads
    // the names after they have changed.
    const char* expected[][2] = {{"MATRIX_setInputName_1", "Keys"},
                                 {"UI_CONTAINED_MATRIXGUI_IONames_Refresh", ""},
                                 {"MATRIX_setOutputName_7", "Synth"},
                                 {"UI_CONTAINED_MATRIXGUI_IONames_Refresh", ""}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(events[k].kind, InstanceEvent::ModuleCommand);
        EXPECT_STREQ(events[k].uid, m.getUID().c_str());
        EXPECT_STREQ(events[k].text, expected[k][0]);
        EXPECT_STREQ(events[k].text2, expected[k][1]);
    }
    EXPECT_EQ(pinName(m, Nodlet::Inputs, 1), "MIDI Input Port 2") << "not renamed on the OSC thread";
    bench.runModuleCommands();
    EXPECT_EQ(pinName(m, Nodlet::Inputs, 1), "Keys");
    EXPECT_EQ(pinName(m, Nodlet::Outputs, 7), "Synth");
}

} // namespace matrix_base_test
} // namespace tarvik
