#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDITestSupport.h"
#include "engine/NodletInstance.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik::test {
namespace {

std::vector<std::string> entryTexts(const MIDIDeviceFactory& f)
{
    std::vector<std::string> out;
    for (const auto& [e, id] : f.entries())
        out.push_back(e.typeId + "|" + e.displayName + "|" + e.palettePath + "|" + e.extra + "|" +
                      std::to_string(id));
    return out;
}

class MIDIHotPlugTest : public MIDIServiceFixture {
protected:
    void TearDown() override
    {
        module.reset();
        host.reset();
        MIDIServiceFixture::TearDown();
    }
    // A patch instance (the target of the driver's events), the manager's
    // ports, the MIDI factory and the registry with it.
    void start()
    {
        host = std::make_unique<PatchHost>(48000, 256);
        offerPorts();
    }
    MIDIDeviceFactory& factory() { return *MIDIDeviceFactory::instance(); }
    int32_t idOf(const std::string& name)
    {
        std::vector<MIDIDeviceInfo*> ports;
        devices().getMIDIDeviceInfos(ports);
        for (MIDIDeviceInfo* p : ports)
            if (p->name == name)
                return p->id;
        return -1;
    }

    std::unique_ptr<PatchHost> host;
    FakeNodletContext context;
    std::unique_ptr<Nodlet> module;
};

TEST_F(MIDIHotPlugTest, UniqueNamesPerDirectionAndFactoryEntries)
{
    service.addSource("K");
    service.addSource("K");
    service.addDestination("K");
    service.pump();
    virtualPorts(1);
    LogCapture log;
    start();
    EXPECT_TRUE(log.contains("MIDI_0 interf:*InProcess* K output"));
    EXPECT_TRUE(log.contains("MIDI_3 interf:*virtual* Nodlet  1 input"));
    EXPECT_EQ(devices().midiInputNames(), (std::set<std::string>{"K", "K_1", "Nodlet  1"}));
    EXPECT_EQ(devices().midiOutputNames(), (std::set<std::string>{"K", "Nodlet  1"}));
    EXPECT_EQ(devices().getMIDIDeviceInfo(base + 2)->displayName, "K_1(in)");

    // Virtual ports share one counter over both directions.
    EXPECT_EQ(entryTexts(factory()),
              (std::vector<std::string>{"MidiInput_0|K|MIDI Devices\tInput\tK|K(in)|" + std::to_string(base + 1),
                                        "MidiInput_1|K_1|MIDI Devices\tInput\tK_1|K_1(in)|" + std::to_string(base + 2),
                                        "MidiOutput_0|K|MIDI Devices\tOutput\tK|K(out)|" + std::to_string(base),
                                        "MidiVirtual_0|Nodlet  1|MIDI Devices\tInput\tNodlet  1|Nodlet  1(in)|" +
                                            std::to_string(base + 3),
                                        "MidiVirtual_1|Nodlet  1|MIDI Devices\tOutput\tNodlet  1|Nodlet  1(out)|" +
                                            std::to_string(base + 4)}));
    EXPECT_TRUE(log.contains("MIDIDeviceFactory - MidiVirtual_1 - Nodlet  1"));
    ASSERT_NE(Factory::instance()->findEntry("MidiOutput_0"), nullptr);

    int32_t available = -1, direction = -1;
    EXPECT_TRUE(factory().getDeviceInfo("MidiVirtual_1", available, direction));
    EXPECT_EQ(available, 1);
    EXPECT_EQ(direction, 1);
    EXPECT_FALSE(factory().getDeviceInfo("MidiVirtual_9", available, direction));
}

TEST_F(MIDIHotPlugTest, FindingPortsByNameDirectionAndAlternateName)
{
    service.addSource("K");
    service.addDestination("K");
    service.pump();
    start();
    NodletContext* c = &context;

    // A "MidiInput_" id never picks the output of that name, and the reverse.
    module.reset(factory().createNamed(c, "K", "MidiInput_5"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(static_cast<MIDIDevice*>(module.get())->getDirection(), 0);
    devices().acquireMIDIDevice(&host->instance(), base + 1);
    {
        LogCapture log;
        EXPECT_EQ(factory().createNamed(c, "K", "MidiInput_0"), nullptr);
        EXPECT_TRUE(log.contains("found MIDI Device with name: K but it is not available"));
    }
    // Saved output count 0: the output port, whatever the input does.
    std::unique_ptr<Nodlet> out(factory().createDevice(c, "K", "MidiOutput_3", 0));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<MIDIDevice*>(out.get())->getDirection(), 1);
    devices().acquireMIDIDevice(&host->instance(), base);
    EXPECT_EQ(factory().createDevice(c, "K", "MidiOutput_3", 0), nullptr);
    out.reset();
    module.reset();
    devices().releaseMIDIDevice(&host->instance(), base);
    devices().releaseMIDIDevice(&host->instance(), base + 1);

    // Found through the alternate name, the module takes the current name.
    context.events.clear();
    module.reset(factory().createNamed(c, "K(in)", "MidiInput_0"));
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(context.events.empty());
    EXPECT_EQ(context.events.back().longText(), "K");

    // Cleared, the alternate names remain but lead nowhere.
    module.reset();
    factory().clear();
    EXPECT_NE(factory().alternateNames().count("K(in)"), 0u);
    LogCapture log;
    EXPECT_EQ(factory().createNamed(c, "K(in)", "MidiInput_0"), nullptr);
    EXPECT_TRUE(log.contains("No MIDI device found for name: K(in) and type: MidiInput_"));
}

TEST_F(MIDIHotPlugTest, PortsComingGoingAndRenamed)
{
    const PMIDIEndpoint keys = service.addSource("Keys");
    service.pump();
    start();
    const int32_t id = idOf("Keys");
    ASSERT_GE(id, 0);

    // In use by a module, the port vanishes: the module is disabled and waits.
    module.reset(factory().create(&context, "MidiInput_0"));
    ASSERT_NE(module, nullptr);
    module->setUID("UID_keys");
    devices().acquireMIDIDevice(&host->instance(), id);
    context.events.clear();
    service.remove(keys);
    service.pump();
    EXPECT_EQ(devices().getMIDIDeviceInfo(id), nullptr);
    EXPECT_FALSE(module->isEnabled());
    EXPECT_EQ(devices().inputSubstitutions().at("UID_keys"), "Keys");
    EXPECT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::Redraw});
    EXPECT_EQ(Factory::instance()->findEntry("MidiInput_0"), nullptr);
    EXPECT_TRUE(factory().entries().empty());

    // Back under a new id: a new entry of the next number replaces the module.
    const PMIDIEndpoint again = service.addSource("Keys");
    service.pump();
    const int32_t newId = idOf("Keys");
    EXPECT_GT(newId, id);
    ASSERT_NE(Factory::instance()->findEntry("MidiInput_1"), nullptr);
    ASSERT_EQ(context.events.size(), 2u);
    EXPECT_EQ(context.events.back().kind, unsigned(InstanceEvent::ReplaceDevice));
    EXPECT_STREQ(context.events.back().uid, "UID_keys");
    EXPECT_EQ(context.events.back().longText(), "MidiInput_1");
    EXPECT_TRUE(devices().inputSubstitutions().empty());

    // Renamed: the module (in use) takes the name; the entry keeps its id,
    // shows the new name and finds the old one as alternate name.
    module.reset(factory().create(&context, "MidiInput_1"));
    devices().acquireMIDIDevice(&host->instance(), newId);
    context.events.clear();
    service.rename(again, "Piano");
    service.pump();
    EXPECT_EQ(devices().getMIDIDeviceInfo(newId)->name, "Piano");
    EXPECT_EQ(devices().getMIDIDeviceInfo(newId)->displayName, "Piano(in)");
    EXPECT_EQ(entryTexts(factory()),
              std::vector<std::string>{"MidiInput_1|Piano|MIDI Devices\tInput\tPiano|Keys|" + std::to_string(newId)});
    EXPECT_EQ(Factory::instance()->findEntry("MidiInput_1")->displayName, "Piano");
    ASSERT_FALSE(context.events.empty());
    EXPECT_EQ(context.events.back().longText(), "Piano");
}

TEST_F(MIDIHotPlugTest, ReplacementOnlyForWorkingPortsAndRemovingUnknownIds)
{
    start();
    devices().addOutputSubstitution("UID_gone", "Synth");
    EXPECT_FALSE(devices().removeMIDIPort(99));
    // A port the driver does not know only logs.
    LogCapture log;
    devices().addMIDIDevice(99);
    EXPECT_TRUE(log.contains("addMIDIDevice new device info for : 99"));
    // A waiting module that no longer exists is forgotten when its port comes.
    service.addDestination("Synth");
    service.pump();
    EXPECT_TRUE(devices().outputSubstitutions().empty());
    ASSERT_NE(Factory::instance()->findEntry("MidiOutput_0"), nullptr);
}

} // namespace
} // namespace tarvik::test
