/*
 * Checks how HID input turns into MIDI and parameter values, using simulated devices instead of
 * hardware. A value sent to the memory system reaches the module when the manager dispatches,
 * which updates the parameter and queues the value; the next audio block turns the queue into
 * MIDI. Log lines about dropped values and new parameter names need an idle pass as well. The
 * manager and the HID system are global, so the fixture rebuilds them for each test and replaces
 * them again afterwards.
 */
#include "modules/midi/PHIDToMIDI.h"

#include "devices/hid/PHIDDevice.h"
#include "devices/hid/PHIDManager.h"
#include "model/parameters/Parameter.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/HIDTestDevices.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <vector>

namespace tarvik::test {
namespace {

struct Bytes {
    int status, data1, data2;
};

class PHIDToMIDITest : public ::testing::Test {
protected:
    void SetUp() override { useDevices({hidJoystick(), hidMouse()}); }
    // The bench goes before the manager, so no module is still running when the manager is
    // destroyed. The empty memory system then keeps this test's devices out of later tests.
    void TearDown() override
    {
        bench.reset();
        PHIDManager::destroy();
        PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
    }
    // Replaces the whole device list. Any bench is dropped, so load() has to be called again
    // afterwards. The manager is destroyed once more before the new system is installed, so the
    // next instance() call starts with these devices.
    void useDevices(const std::vector<PHIDDeviceInfo>& devices)
    {
        bench.reset();
        PHIDManager::destroy();
        auto memory = std::make_unique<PHIDMemorySystem>();
        system = memory.get();
        for (const PHIDDeviceInfo& d : devices)
            system->addDevice(d);
        system->dispatch(*PHIDManager::instance());  // nothing pending for a new manager
        PHIDManager::destroy();
        // Only ownership moves here; the object stays where it is, so the raw pointer in system
        // remains usable until another system is installed.
        PHIDSystem::install(std::move(memory));
    }
    // The device number is a position in the manager's list counted from 1, as 0 stands for no
    // device. With the default list, 1 is the joystick and 2 the mouse.
    PHIDToMIDI& load(int device)
    {
        bench = std::make_unique<ModuleBench>(44100, 64);
        PHIDToMIDI& m = bench->load(new PHIDToMIDI);
        bench->setParameter(PHIDToMIDI::HIDDevice, device);
        return m;
    }
    // Dispatching delivers the value to the module at once, but no MIDI appears until a block
    // runs. Several calls before one block therefore test how values queue up.
    void send(const std::string& key, uint32_t cookie, int64_t value)
    {
        system->sendValue(key, cookie, value);
        PHIDManager::instance()->dispatch();
    }
    // The MIDI of the next block, as bytes.
    std::vector<Bytes> block()
    {
        // Without this, events of earlier blocks would be counted again.
        bench->clearOutputs();
        bench->runBlocks(1);
        std::vector<Bytes> out;
        for (const MIDIEvent& e : bench->midiOutput(0))
            out.push_back({e.status, e.data1, e.data2});
        return out;
    }
    std::string mapping() const { return bench->module().getParameter(PHIDToMIDI::FixedMIDIMapping)->getStringValue(); }

    PHIDMemorySystem* system = nullptr;
    std::unique_ptr<ModuleBench> bench;
};

// Counts whole lines that equal the text, not lines that contain it.
size_t countLines(const LogCapture& log, const std::string& text)
{
    const std::vector<std::string> lines = log.infos();
    return size_t(std::count(lines.begin(), lines.end(), text));
}

void expectBytes(const std::vector<Bytes>& got, const std::vector<Bytes>& want, const char* what)
{
    // The sizes must match before the loop indexes both lists. A failed assertion leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].status, want[i].status) << what << " #" << i;
        EXPECT_EQ(got[i].data1, want[i].data1) << what << " #" << i;
        EXPECT_EQ(got[i].data2, want[i].data2) << what << " #" << i;
    }
}

TEST_F(PHIDToMIDITest, AbsoluteAxesAndButtonsBecomeMIDIAndParameters)
{
    load(1);
    struct Case {
        const char* what;
        uint32_t cookie;
        int64_t value;
        std::vector<Bytes> midi;
        int parameter;
        double parameterValue;
    };
    // The rows run in order on one module, so a row without MIDI expects the parameter value left
    // by the row before it. Axis values are scaled from 0..255 to 0..127 and cut off: 128 * 127 /
    // 255 is 63.75, sent as 63. A pitch bend carries its low seven bits first, so 0x7F, 0x7F is
    // the top value, 16383.
    const std::vector<Case> cases = {
        {"axis 0 at the top", 0x30, 255, {{0xE0, 0x7F, 0x7F}}, 3, 1.0},
        {"axis 0 at 0", 0x30, 0, {{0xE0, 0, 0}}, 3, 0.0},
        {"axis 1 at 128", 0x31, 128, {{0xB0, 1, 63}}, 4, 128.0 / 255.0},
        {"axis 1 above its maximum is ignored", 0x31, 256, {}, 4, 128.0 / 255.0},
        {"button 1 pressed", 0x51, 1, {{0x90, 1, 127}}, 20, 1.0},
        {"button 1 released", 0x51, 0, {{0x80, 1, 0}}, 20, 0.0},
        {"an element not in the map", 0x60, 1, {}, 20, 0.0},
    };
    for (const Case& c : cases) {
        send("joy", c.cookie, c.value);
        expectBytes(block(), c.midi, c.what);
        EXPECT_NEAR(bench->parameter(c.parameter), c.parameterValue, 1e-6) << c.what;
    }

    bench->setParameter(PHIDToMIDI::AxisOnePitchBend, 0);
    send("joy", 0x30, 255);
    expectBytes(block(), {{0xB0, 0, 127}}, "axis 0 without pitch bend");

    // Values of one block come out one sample apart.
    send("joy", 0x50, 1);
    send("joy", 0x31, 0);
    send("joy", 0x50, 0);
    bench->clearOutputs();
    bench->runBlocks(1);
    ASSERT_EQ(bench->midiOutput(0).size(), 3u);
    const int32_t start = bench->midiOutput(0)[0].offset;  // the block's first sample
    EXPECT_EQ(start % 64, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bench->midiOutput(0)[size_t(i)].offset - start, i);
}

TEST_F(PHIDToMIDITest, RelativeAxesAccumulateWithinTheirRange)
{
    load(2);
    // The running position goes 5, then 2, then would be -8 and stops at 0. The last move leaves
    // it at 0, and an unchanged position sends nothing.
    const std::vector<std::pair<int64_t, std::vector<Bytes>>> moves = {
        {5, {{0xB0, 1, 5}}}, {-3, {{0xB0, 1, 2}}}, {-10, {{0xB0, 1, 0}}}, {-1, {}}};
    for (const auto& [value, midi] : moves) {
        send("mouse", 0x11, value);
        expectBytes(block(), midi, "relative axis 1");
    }
    // The data bytes 0x00 and 0x40 make 0x40 * 128 = 8192, the centre of the 14-bit range,
    // although the move itself is only 1.
    send("mouse", 0x10, 1);
    expectBytes(block(), {{0xE0, 0x00, 0x40}}, "first relative pitch bend");
}

TEST_F(PHIDToMIDITest, TriggersKeepTheButtonAndSendNoRelease)
{
    load(1);
    bench->setParameter(PHIDToMIDI::ButtonsAreTriggers, 1);
    send("joy", 0x50, 1);
    // The release is sent before the block runs, yet it adds no MIDI and leaves the parameter at
    // 1.0.
    send("joy", 0x50, 0);
    expectBytes(block(), {{0x90, 0, 127}}, "trigger");
    EXPECT_EQ(bench->parameter(PHIDToMIDI::FirstButton), 1.0);
}

TEST_F(PHIDToMIDITest, ElementsWithoutARangeFallBackToOnAndOff)
{
    PHIDDeviceInfo odd = hidJoystick("odd");
    // With a maximum of 0 or -1 there is no span to scale by, so a nonzero value such as 7 counts
    // as fully on (127) and 0 as off.
    odd.elements[0].maximum = 0;   // axis 0
    odd.elements[2].maximum = -1;  // button 0
    useDevices({odd});
    load(1);
    bench->setParameter(PHIDToMIDI::AxisOnePitchBend, 0);
    send("odd", 0x30, 7);
    send("odd", 0x30, 0);
    send("odd", 0x50, 1);
    send("odd", 0x50, 0);
    expectBytes(block(), {{0xB0, 0, 127}, {0xB0, 0, 0}, {0x90, 0, 127}, {0x80, 0, 0}}, "no range");
    EXPECT_EQ(bench->parameter(PHIDToMIDI::FirstAxis), 0.0);
}

TEST_F(PHIDToMIDITest, OnePositionPerSampleTheRestIsDroppedAndLoggedOffTheProcessingThread)
{
    load(1);
    // The values all differ, so none is left out as a repeat. A block of 64 samples has room for
    // 64 of the 70, and each of the other 6 gives its own log line.
    for (int i = 0; i < 70; ++i)
        send("joy", 0x31, i);
    LogCapture log;
    bench->clearOutputs();
    bench->runBlocks(1);
    const auto& out = bench->midiOutput(0);
    ASSERT_EQ(out.size(), 64u);
    EXPECT_EQ(out[63].offset, 63);
    // Nothing may be logged while the block is processed; the lines come out in the idle pass.
    EXPECT_EQ(countLines(log, "PHIDToMIDI::process() too many events!!!"), 0u);
    bench->runIdle();
    EXPECT_EQ(countLines(log, "PHIDToMIDI::process() too many events!!!"), 6u);
}

TEST_F(PHIDToMIDITest, TheQueueIsBoundedAndKeepsReleases)
{
    PHIDToMIDI& m = load(1);
    send("joy", 0x50, 0);  // a release
    // Together with the release this makes kQueueCapacity + 7 values, so 7 are dropped. The
    // release is the oldest of them and must still come out first. The modulo keeps the values
    // within the axis range and makes neighbours differ.
    for (size_t i = 0; i < PHIDToMIDI::kQueueCapacity + 6; ++i)
        send("joy", 0x31, int64_t(i % 200));
    EXPECT_EQ(m.queuedCount(), PHIDToMIDI::kQueueCapacity);
    LogCapture log;
    const std::vector<Bytes> first = block();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].status, 0x80);
    bench->runIdle();
    EXPECT_TRUE(log.contains("PHIDToMIDI: 7 HID values dropped, the queue was full"));

    // Stopped, values only move the parameters.
    m.stop();
    send("joy", 0x31, 255);
    // The block above emptied the queue, so a count of zero shows that the value sent while
    // stopped was not stored. Starting again must not play it late either.
    EXPECT_EQ(m.queuedCount(), 0u);
    EXPECT_EQ(bench->parameter(PHIDToMIDI::FirstAxis + 1), 1.0);
    m.start();
    EXPECT_TRUE(block().empty());
}

TEST_F(PHIDToMIDITest, MappingTextAndParameterNamesFollowTheDevice)
{
    load(1);
    EXPECT_EQ(mapping(), "0030 X                Pitch Bend(abs)\n"
                         "0031 Y                CC: 1(abs)\n"
                         "0050 Trigger          NOTE:C0\n"
                         "0051 Thumb            NOTE:C#0\n");
    // The mapping text is ready as soon as the device is set, while the parameter names change in
    // the idle pass. Slots the device has no name for get a numbered one counted from 1, such as
    // "Axis3".
    bench->runIdle();
    Nodlet& m = bench->module();
    EXPECT_EQ(m.getParameter(PHIDToMIDI::FirstAxis)->getName(), "X");
    EXPECT_EQ(m.getParameter(PHIDToMIDI::FirstAxis + 2)->getName(), "Axis3");
    EXPECT_EQ(m.getParameter(PHIDToMIDI::FirstButton + 1)->getName(), "Thumb");

    bench->setParameter(PHIDToMIDI::HIDDevice, 2);
    bench->runIdle();
    EXPECT_EQ(m.getParameter(PHIDToMIDI::FirstButton)->getName(), "Left");
    EXPECT_EQ(m.getParameter(PHIDToMIDI::FirstButton + 1)->getName(), "Button2");

    bench->setParameter(PHIDToMIDI::HIDDevice, 0);
    EXPECT_EQ(mapping(), PHIDToMIDI::kNoDevice);
    send("mouse", 0x20, 1);
    EXPECT_TRUE(block().empty());
}

TEST_F(PHIDToMIDITest, HotPlugAttachesADeviceThatAppearsAndFollowsOneThatMoves)
{
    useDevices({hidMouse()});
    LogCapture log;
    // Position 2 does not exist yet. The module keeps the setting, so the joystick added below
    // takes that position and is attached.
    PHIDToMIDI& m = load(2);
    EXPECT_TRUE(log.contains("This device is no longer there"));
    EXPECT_EQ(m.attachedDevice(), nullptr);

    system->addDevice(hidJoystick());
    PHIDManager::instance()->dispatch();
    ASSERT_NE(m.attachedDevice(), nullptr);
    EXPECT_EQ(m.attachedDevice()->name(), "Stick");
    bench->runIdle();
    EXPECT_EQ(m.getParameter(PHIDToMIDI::FirstButton)->getName(), "Trigger");
    send("joy", 0x50, 1);
    expectBytes(block(), {{0x90, 0, 127}}, "the new device");

    // The mouse goes: the joystick moves to position 1 and is still followed.
    ASSERT_TRUE(system->removeDevice("mouse"));
    PHIDManager::instance()->dispatch();
    // The parameter follows the attached device, not the position: once the mouse is gone the
    // joystick is first in the list, and the setting changes from 2 to 1.
    EXPECT_EQ(bench->parameterInt(PHIDToMIDI::HIDDevice), 1);
    send("joy", 0x50, 0);
    expectBytes(block(), {{0x80, 0, 0}}, "after the move");

    ASSERT_TRUE(system->removeDevice("joy"));
    PHIDManager::instance()->dispatch();
    EXPECT_EQ(m.attachedDevice(), nullptr);
    EXPECT_FALSE(PHIDManager::instance()->devicesAvailable());
}

TEST_F(PHIDToMIDITest, AMissingMouseIsReplacedByTheFirstMouseOfTheList)
{
    bench = std::make_unique<ModuleBench>(44100, 64);
    // Set up by hand because the saved type and position must be in place before load(). Position
    // 3 is past the two devices present, so the module looks for the type "Mouse" and settles on
    // position 2.
    auto* module = new PHIDToMIDI;
    module->setProperty("deviceType", "Mouse");
    module->getParameter(PHIDToMIDI::HIDDevice)->setValue(3.0);
    LogCapture log;
    PHIDToMIDI& m = bench->load(module);
    EXPECT_TRUE(log.contains("This device is no longer there"));
    EXPECT_TRUE(log.contains("Found an equivalent device"));
    EXPECT_EQ(bench->parameterInt(PHIDToMIDI::HIDDevice), 2);
    ASSERT_NE(m.attachedDevice(), nullptr);
    EXPECT_EQ(m.attachedDevice()->type(), PHIDDevice::Mouse);
}

TEST_F(PHIDToMIDITest, WithoutDevicesInitFailsAndOnlyNoneIsOffered)
{
    useDevices({});
    LogCapture log;
    DSPInfo dsp(44100, 64, 128, 2, 0, 0);
    // Built without a ModuleBench so that the test can call init() itself and check what it
    // returns.
    BenchContext context(&dsp);
    PHIDToMIDI m;
    EXPECT_FALSE(m.init(&context, &dsp));
    const std::vector<std::string> errors = log.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "PHIDToMIDI::init() HID failure, returning false!"), errors.end());
    EXPECT_EQ(m.getParameter(PHIDToMIDI::HIDDevice)->getChoices(), std::vector<std::string>{"None"});
}

} // namespace
} // namespace tarvik::test
