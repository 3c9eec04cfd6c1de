#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDITestSupport.h"
#include "document/xml/XMLSerializer.h"
#include "model/registry/UnknownNodlet.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik::test {
namespace {

// Virtual MIDI ports of this machine (in-process, one per direction named
// "Nodlet  1": "MidiVirtual_0" the input, "MidiVirtual_1" the output) and a
// patch naming ports of another machine.
class VirtualPortPatchTest : public MIDIServiceFixture {
protected:
    void SetUp() override
    {
        MIDIServiceFixture::SetUp();
        virtualPorts(1);
        host = std::make_unique<PatchHost>(48000, 256);
        offerPorts();
    }
    void TearDown() override
    {
        host.reset();
        MIDIServiceFixture::TearDown();
    }
    // The module the patch's one "Nodlet" element becomes.
    std::unique_ptr<NodletGroup> open(const std::string& type, int midiIn, int midiOut,
                                     const std::string& name = "Elsewhere 3")
    {
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n"
            "<NodletGroup id=\"UID_900301\" displayName=\"Root\">\n"
            "<Nodlet id=\"UID_900302\" type=\"" + type + "\" displayName=\"" + name + "\" processingMode=\"process\">\n"
            "<ChannelConfig numSampleIn=\"0\" numSampleOut=\"0\" numMidiIn=\"" + std::to_string(midiIn) +
            "\" numMidiOut=\"" + std::to_string(midiOut) + "\"/>\n"
            "<CustomData name=\"DeviceName\">" + name + "</CustomData>\n"
            "</Nodlet>\n</NodletGroup>\n</BoardLayout>\n";
        XMLSerializer serializer;
        return serializer.loadText(text, &host->instance(), nullptr);
    }
    static Nodlet* only(NodletGroup& root)
    {
        return root.getChildMap().size() == 1 ? root.getChildMap().begin()->second : nullptr;
    }

    std::unique_ptr<PatchHost> host;
};

// A virtual port saved under a name this machine does not offer becomes the
// port offered under its type id when that port goes the saved module's
// way: an output port for a module saved without MIDI outputs, an input
// port for one saved with them. Otherwise, and for a type id no port has
// here, it stays a placeholder that keeps the saved type.
TEST_F(VirtualPortPatchTest, APortOfAnotherMachineOpensAsThePortOfItsTypeWhenItGoesTheSameWay)
{
    const struct {
        const char* type;
        int midiIn;
        int midiOut;
        int direction;  // of the port made; -1: a placeholder
    } cases[] = {
        {"MidiVirtual_1", 1, 0, 1},
        {"MidiVirtual_0", 0, 1, 0},
        {"MidiVirtual_1", 0, 1, -1},
        {"MidiVirtual_0", 1, 0, -1},
        {"MidiVirtual_7", 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " in " + std::to_string(c.midiIn) + " out " + std::to_string(c.midiOut));
        auto root = open(c.type, c.midiIn, c.midiOut);
        ASSERT_TRUE(root);
        Nodlet* module = only(*root);
        ASSERT_NE(module, nullptr);
        auto* port = dynamic_cast<MIDIDevice*>(module);
        if (c.direction < 0) {
            auto* placeholder = dynamic_cast<UnknownNodlet*>(module);
            ASSERT_NE(placeholder, nullptr);
            EXPECT_EQ(placeholder->getSavedTypeId(), c.type);
            continue;
        }
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->getDirection(), c.direction);
        EXPECT_EQ(module->getTypeId(), c.type);
        EXPECT_EQ(module->getNumInputs(SignalMIDI), uint32_t(c.midiIn));
        EXPECT_EQ(module->getNumOutputs(SignalMIDI), uint32_t(c.midiOut));
    }
    // A port of its saved name is taken whatever the type id says.
    auto root = open("MidiVirtual_9", 1, 0, "Nodlet  1");
    ASSERT_TRUE(root);
    auto* port = dynamic_cast<MIDIDevice*>(only(*root));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->getDirection(), 1);
    EXPECT_EQ(port->getTypeId(), "MidiVirtual_1");
}

} // namespace
} // namespace tarvik::test
