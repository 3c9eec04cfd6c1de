/*
 * Exercises the placeholder that takes the place of a module whose type can't be built. It is
 * created from the saved type id, accepts parameter values, properties, extra data and presets
 * without knowing their meaning, and must return them unchanged after prepareSave. A separate path
 * reports missing MIDI devices to a table set through a static pointer, and withdraws the reports
 * when the placeholders are destroyed.
 */
#include "model/registry/UnknownNodlet.h"

#include "model/context/DSPInfo.h"
#include "model/midi/MissingMIDIDevices.h"
#include "model/parameters/Parameter.h"
#include "model/presets/Preset.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using tarvik::test::FakeNodletContext;

namespace {

// Records the reports in two maps from the module's UID to the device id, so the tests can compare
// the whole content and see an entry vanish when it is forgotten.
class FakeMissing : public MissingMIDIDevices {
public:
    void addMissingMIDIInput(const std::string& uid, const std::string& id) override { inputs[uid] = id; }
    void addMissingMIDIOutput(const std::string& uid, const std::string& id) override { outputs[uid] = id; }
    void forgetMissingMIDIInput(const std::string& uid) override { inputs.erase(uid); }
    void forgetMissingMIDIOutput(const std::string& uid) override { outputs.erase(uid); }
    std::map<std::string, std::string> inputs, outputs;
};

TEST(UnknownNodletTest, StandsInWithTheSavedIdentity)
{
    UnknownNodlet u("com.gone.Reverb");
    // The placeholder has its own type id, and the id from the patch is kept apart from it. A
    // writer that used getTypeId would lose the original type.
    EXPECT_EQ(u.getTypeId(), "com.tarvik.UnknownNodlet");
    EXPECT_EQ(u.getSavedTypeId(), "com.gone.Reverb");
    EXPECT_EQ(u.getName(), "com.gone.Reverb");
    EXPECT_EQ(u.getInstanceName(), "com.gone.Reverb");
    EXPECT_EQ(u.getFlags(), 120);
    EXPECT_FALSE(u.isEnabled());
    EXPECT_EQ(u.getGUIType(), Nodlet::GUINone);
    EXPECT_TRUE(u.getConnectors(Nodlet::Inputs).empty());
    // "Open UI" stays although there is no window.
    std::vector<Parameter*> visible;
    u.getVisibleParameters(visible);
    EXPECT_NE(u.getParameter(Nodlet::ParamOpenUI), nullptr);
}

TEST(UnknownNodletTest, ParametersAreMadeOnDemandAsText)
{
    UnknownNodlet u("com.gone.Reverb");
    // No parameter 7 exists yet, so setting it creates it. The text is kept whole, unit included,
    // because the placeholder can't know how to read it as a number.
    EXPECT_TRUE(u.setParameterValue(7, "0.25 dB"));
    Parameter* p = u.getParameter(7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getType(), Parameter::StringType);
    EXPECT_EQ(p->getName(), "Parameter 7");
    EXPECT_EQ(p->getStringValue(), "0.25 dB");
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isRemote());
    EXPECT_TRUE(u.setParameterValue(7, "-3"));
    EXPECT_EQ(u.getParameter(7)->getStringValue(), "-3");

    Parameter* linked = u.getOrCreateParameter(12);
    // A parameter created without a value starts with the text "0.0".
    EXPECT_EQ(linked->getStringValue(), "0.0");
    EXPECT_EQ(u.getOrCreateParameter(12), linked);
    // The pointer from before parameter 12 was added is still the right one: adding parameters
    // must not move those already handed out.
    EXPECT_EQ(u.getOrCreateParameter(7), p);

    // Randomize never touches the kept texts.
    u.randomize();
    u.mutate();
    EXPECT_EQ(p->getStringValue(), "-3");
}

// What the patch reader puts in comes back out for the writer unchanged,
// presets included.
TEST(UnknownNodletTest, KeepsEverythingItWasLoadedWith)
{
    // Declared before the context and the module, which both receive its address, so it is
    // destroyed after them.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context(&dsp);
    auto u = std::make_unique<UnknownNodlet>("com.plugin.Synth");
    u->setUID("UID_saved_77");
    ASSERT_TRUE(u->init(&context, &dsp));
    // The arguments are the connector type, inputs and outputs. Two outputs here and none from the
    // next call make the two output connectors expected below.
    u->setChannels(0, 2, 2);
    u->setChannels(1, 1, 0);
    u->allocateConnectors();
    u->setParameterValue(0, "0.75");
    u->setParameterValue(3, "Saw");
    u->setProperty("state", "AAECAw==");
    u->getExtraData()["MIDIFeedback"] = "UID_1,UID_2";
    // Embedded presets, as the presets reader hands them over.
    u->addPreset(false, false);
    u->renamePreset(0, "Bright");
    // The preset's "0.9" is stored beside the live value, which has to stay "0.75".
    u->setPresetValue(0, 0, u->getParameter(0), "0.9", false, 0.0, 1.0, 0.1);
    // Parameter 5 doesn't exist, so null is passed for it. The preset still has to keep the text
    // under index 5.
    u->setPresetValue(0, 5, nullptr, "late", false, 0.0, 1.0, 0.1);
    u->setPresetProperty(0, "state", "BBB=");

    u->prepareSave();
    EXPECT_EQ(u->getSavedTypeId(), "com.plugin.Synth");
    EXPECT_EQ(u->getUID(), "UID_saved_77");
    EXPECT_EQ(u->getNumInputs(0), 2u);
    EXPECT_EQ(u->getConnectors(Nodlet::Outputs).size(), 2u);
    EXPECT_EQ(u->getParameter(0)->getStringValue(), "0.75");
    EXPECT_EQ(u->getParameter(3)->getStringValue(), "Saw");
    EXPECT_EQ(u->getProperty("state"), "AAECAw==");
    EXPECT_EQ(u->getExtraData().at("MIDIFeedback"), "UID_1,UID_2");
    ASSERT_EQ(u->getPresets().size(), 1u);
    const Preset& preset = *u->getPresets()[0];
    EXPECT_EQ(preset.getName(), "Bright");
    EXPECT_EQ(preset.getValues().at(0).textValue, "0.9");
    EXPECT_EQ(preset.getValues().at(5).textValue, "late");
    EXPECT_EQ(preset.getProperties().at("state"), "BBB=");
}

TEST(UnknownNodletTest, MissingMIDIDevicesAreReported)
{
    FakeMissing tables;
    // The pointer is static and shared by all placeholders, so it is cleared at the end, before
    // the local table goes out of scope.
    UnknownNodlet::setMissingMIDIDevices(&tables);
    FakeNodletContext context;
    {
        UnknownNodlet in("MidiInput_3");
        UnknownNodlet out("MidiOutput_0");
        // An id that names no MIDI device must show up in neither map; the comparisons below are
        // for whole maps and would catch it.
        UnknownNodlet other("com.gone.Reverb");
        in.init(&context, nullptr);
        out.init(&context, nullptr);
        other.init(&context, nullptr);
        EXPECT_EQ(tables.inputs, (std::map<std::string, std::string>{{in.getUID(), "MidiInput_3"}}));
        EXPECT_EQ(tables.outputs, (std::map<std::string, std::string>{{out.getUID(), "MidiOutput_0"}}));
    }
    // The placeholders left scope above, and their destruction has taken the entries back out.
    EXPECT_TRUE(tables.inputs.empty());
    EXPECT_TRUE(tables.outputs.empty());
    UnknownNodlet::setMissingMIDIDevices(nullptr);
}

} // namespace
