/*
 * Replaces MIDI device modules and checks that what hangs on them follows: parameter links,
 * controller types and the feedback pairing of inputs with outputs. The fixture swaps in an
 * in-process MIDI service, lets the device manager enumerate its four ports and has the factory
 * offer them as modules, so typeOf can turn a port name into a type for device() and replace().
 * Replacements go through the history except in the failure test, which calls Do() itself.
 */
#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDITestSupport.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/UnknownNodlet.h"

namespace tarvik::test {
namespace {

// A patch on the in-process MIDI service with the input ports "Keys" and
// "Pads" and the output ports "Lights" and "Synth" offered as modules.
class ReplaceControllerTest : public CommandFixture {
protected:
    // The order matters: singletons from an earlier test go first, the backend and the four ports
    // are in place before the enumeration, and the factory setup is set before the base SetUp
    // runs. The Gain needs root, so it comes last.
    void SetUp() override
    {
        resetMIDI();
        PMIDIBackend::install(&service);
        MIDIDriver::configure(MIDIDriver::Config());
        for (const char* name : {"Keys", "Pads"})
            service.addSource(name);
        for (const char* name : {"Lights", "Synth"})
            service.addDestination(name);
        service.pump();
        DeviceManager::instance()->enumerateMIDIDevices();
        FactorySetup setup = FactorySetup::standard();
        setup.midiDevices = MIDIDeviceFactory::source();
        Factory::setSetup(setup);
        CommandFixture::SetUp();
        gain = make("com.tarvik.Gain", root, 300, 0);
    }
    void TearDown() override
    {
        // The base fixture is taken down while the MIDI singletons still stand. The backend is
        // cleared at the end because service is a member of this fixture and the installed pointer
        // must not outlive it.
        CommandFixture::TearDown();
        resetMIDI();
        Factory::setSetup(FactorySetup::standard());
        PMIDIBackend::install(nullptr);
    }
    static void resetMIDI()
    {
        Factory::destroy();
        MIDIDeviceFactory::destroy();
        DeviceManager::destroy();
        MIDIDriver::teardown();
    }
    // Matches the display name and a type ID that starts with "Midi", so another kind of module
    // with the same name is passed over. A missing port records a failure without ending the test.
    static std::string typeOf(const std::string& port)
    {
        std::vector<FactoryEntry> entries;
        Factory::instance()->getEntries(entries);
        for (const FactoryEntry& e : entries)
            if (e.getDisplayName() == port && e.getTypeId().find("Midi") == 0)
                return e.getTypeId();
        ADD_FAILURE() << "no module for the port " << port;
        return {};
    }
    MIDIDevice* device(const std::string& port, float x = 0.0f)
    {
        auto* m = dynamic_cast<MIDIDevice*>(make(typeOf(port), root, x, 0));
        EXPECT_NE(m, nullptr);
        if (m) {
            m->acquire();
            ParameterPool::instance()->registerSource(m);  // as a loaded patch has it
        }
        return m;
    }
    // The parameters the module's parameter `id` drives.
    static std::vector<Parameter*> driven(Nodlet* module, int id)
    {
        // getLinksOf is asked about the whole module; the producer test narrows the links to one
        // parameter. Comparing the result with a one-element vector therefore also catches a
        // doubled link.
        std::vector<ParameterLink> links;
        ParameterPool::instance()->getLinksOf(module, links);
        std::vector<Parameter*> out;
        for (const ParameterLink& l : links)
            if (l.producer == module->getParameter(id))
                out.push_back(l.listener);
        return out;
    }
    // Looks the new module up by the UID the command reports and gives null when it is not a T, so
    // callers assert on the result before using it.
    template <typename T>
    T* replace(Nodlet* module, const std::string& type)
    {
        auto* command = new ReplaceNodletCommand(root, module, type, instance.get());
        EXPECT_TRUE(history->submit(command));
        return dynamic_cast<T*>(root->getNodlet(command->getNewUID()));
    }
    using Devices = std::vector<MIDIDevice*>;

    PMIDIInProcess service;
    Nodlet* gain = nullptr;
};

TEST_F(ReplaceControllerTest, AnInputDeviceHandsOnItsControllerLinksTypesAndFeedbackAndTakesThemBackOnUndo)
{
    LogCapture quiet;
    MIDIDevice* keys = device("Keys");
    MIDIDevice* lights = device("Lights", 100);
    // Controller 7 is parameter base + 7. The base is asked of each device, so the check does not
    // depend on both starting their parameters at the same ID.
    const int keysBase = keys->getBaseParameterId();
    ASSERT_TRUE(ParameterPool::instance()->link(keys->getParameter(keysBase + 7), gain->getParameter(0), nullptr, true));
    keys->setCCType(7, MIDICCSource::RelativeTwosComplement);
    keys->attachModule(lights);
    const std::string keysUID = keys->getUID();
    const std::string before = patchText();

    auto* pads = replace<MIDIDevice>(keys, typeOf("Pads"));
    ASSERT_NE(pads, nullptr);
    const int padsBase = pads->getBaseParameterId();
    EXPECT_EQ(driven(pads, padsBase + 7), std::vector<Parameter*>{gain->getParameter(0)});
    EXPECT_EQ(pads->getCCType(7), MIDICCSource::RelativeTwosComplement);
    EXPECT_EQ(pads->attachedOutputs(), Devices{lights});
    EXPECT_EQ(lights->attachedTo(), Devices{pads});
    const std::string done = patchText();

    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getNodlet(keysUID), keys);
    EXPECT_EQ(driven(keys, keysBase + 7), std::vector<Parameter*>{gain->getParameter(0)});
    EXPECT_EQ(keys->attachedOutputs(), Devices{lights});
    EXPECT_EQ(lights->attachedTo(), Devices{keys});
    EXPECT_EQ(patchText(), before);

    ASSERT_TRUE(history->redo());
    // pads is read after an undo took it out of the patch, so the replacement has to stay alive
    // meanwhile; the redo must return this very object.
    EXPECT_EQ(root->getNodlet(pads->getUID()), pads);
    EXPECT_EQ(lights->attachedTo(), Devices{pads});
    EXPECT_EQ(patchText(), done);
}

TEST_F(ReplaceControllerTest, FeedbackPairsGoOnlyToADeviceOfTheSameDirection)
{
    LogCapture quiet;
    MIDIDevice* keys = device("Keys");
    MIDIDevice* lights = device("Lights", 100);
    keys->attachModule(lights);

    // An output renewed on its own port stays paired.
    auto* renewed = replace<MIDIDevice>(lights, lights->getTypeId());
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed, lights);
    EXPECT_EQ(keys->attachedOutputs(), Devices{renewed});

    // An input replaced by an output loses its pairs.
    auto* synth = replace<MIDIDevice>(keys, typeOf("Synth"));
    ASSERT_NE(synth, nullptr);
    EXPECT_TRUE(synth->attachedTo().empty());
    EXPECT_TRUE(renewed->attachedTo().empty());
    ASSERT_TRUE(history->undo());
    // The undo pairs keys with the renewed output, which is the one in the patch now, and not with
    // the lights it was first attached to.
    EXPECT_EQ(keys->attachedOutputs(), Devices{renewed});
}

TEST_F(ReplaceControllerTest, AReturningInputDeviceTakesOverItsPlaceholdersControllers)
{
    LogCapture quiet;
    auto* placeholder = dynamic_cast<UnknownNodlet*>(make("MidiInput_9"));
    ASSERT_NE(placeholder, nullptr);
    // The placeholder's parameter 7 has no base added, yet its link has to arrive at base + 7 of
    // the real device.
    ASSERT_TRUE(ParameterPool::instance()->link(placeholder->getOrCreateParameter(7), gain->getParameter(0), nullptr,
                                                true));
    placeholder->setProperty("CCTypes", "7,2");

    auto* keys = replace<MIDIDevice>(placeholder, typeOf("Keys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(driven(keys, keys->getBaseParameterId() + 7), std::vector<Parameter*>{gain->getParameter(0)});
    EXPECT_EQ(keys->getCCType(7), MIDICCSource::RelativeBinaryOffset);
}

TEST_F(ReplaceControllerTest, AModuleThatCannotBeMadeLeavesTheReplacedOneAsItWas)
{
    LogCapture quiet;
    MIDIDevice* keys = device("Keys");
    MIDIDevice* lights = device("Lights", 100);
    keys->attachModule(lights);
    Nodlet* other = make("com.tarvik.Gain", root, 200, 0);
    ASSERT_TRUE(root->linkNodlets(link(gain, 0, other, 0), true));
    const std::string before = patchText();

    // The port of "Keys" is taken: no module can be made for it.
    for (Nodlet* target : {static_cast<Nodlet*>(lights), gain}) {
        // Do() is called without the history, so the test owns the command and deletes it. The two
        // targets cover a device with a feedback pair and a plain module with a cable.
        auto* command = new ReplaceNodletCommand(root, target, keys->getTypeId(), instance.get());
        EXPECT_FALSE(command->Do()) << target->getName();
        delete command;
    }
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(keys->attachedOutputs(), Devices{lights});
    EXPECT_EQ(root->getLinks().size(), 1u);
}

} // namespace
} // namespace tarvik::test
