/*
 * Drives MIDI port modules against an in-process MIDI service, so that what a module receives and
 * sends can be checked down to sample offsets and bytes without hardware. The fixture sets up the
 * ports, and make() builds a module on one of them with its own DSP settings and context. Input
 * goes from service.deliver() through clockTick() into the module's event list; output goes from
 * input events, controller values or linked producers through process() to the service, where
 * sent() reads it back. The test body plays the audio engine: nothing moves until it calls
 * clockTick() or process().
 */
#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDITestSupport.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "platform/hosttime/PHostTime.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace tarvik::test {
namespace {

using Bytes = std::vector<uint8_t>;

// One port of each kind on the in-process service: destination "Synth"
// (id 0), source "Keys" (id 1), and one virtual port per direction
// ("Nodlet  1": destination id 2, source id 3).
class MIDIDeviceTest : public MIDIServiceFixture {
protected:
    // The order fixes the port ids that make() counts on: the destination comes first, the source
    // second, the virtual pair after them. Enumeration comes last, since make() looks the ports up
    // in the device list.
    void SetUp() override
    {
        MIDIServiceFixture::SetUp();
        synth = service.addDestination("Synth");
        keys = service.addSource("Keys");
        service.pump();
        virtualPorts(1);
        devices().enumerateMIDIDevices();
    }
    void TearDown() override
    {
        // The modules have to go while the service is still up; left to the member destructors
        // they would outlive the base fixture's teardown.
        modules.clear();
        MIDIServiceFixture::TearDown();
    }
    // Port ids counted from the test's first: 0 Synth, 1 Keys, 2 and 3 virtual.
    MIDIDevice& make(const std::string& typeId, int32_t port, int rate = 44100, int block = 512, bool init = true)
    {
        // Tests name ports relative to base, so with a base of 10 port 3 would be id 13.
        const int32_t id = base + port;
        // A DSPInfo and a context are added per module, so contexts[0] belongs to the first module
        // made and back() to the latest. The module gets raw pointers to both.
        dsp.push_back(std::make_unique<DSPInfo>(rate, block, 512, 4, 0, 1));
        contexts.push_back(std::make_unique<FakeNodletContext>(dsp.back().get()));
        const MIDIDeviceInfo* info = devices().getMIDIDeviceInfo(id);
        modules.push_back(std::make_unique<MIDIDevice>(typeId, id, info->isInput, info->isOutput, info->kind));
        MIDIDevice& m = *modules.back();
        (void)info;
        m.setContext(contexts.back().get());
        // With init false the caller can change the module first and must then call init() itself
        // with the same context and DSPInfo.
        if (init)
            m.init(contexts.back().get(), dsp.back().get());
        return m;
    }
    static std::vector<MIDIEvent>& out(MIDIDevice& m) { return m.getMIDIOutputEvents(0); }
    // Sets the value and reports the change by hand; the message itself leaves in the next
    // process(). For channel 1 the parameter id is the controller number, and value runs from 0 to
    // 1.
    void setController(MIDIDevice& m, int id, double value)
    {
        Parameter* p = m.getParameter(id);
        m.setParameterDouble(p, value);
        m.parameterChanged(id, p);
    }
    // What reached an endpoint, as (sample offset, bytes) at the block's
    // rate, the first message placed at firstOffset.
    std::vector<std::pair<int, Bytes>> sent(PMIDIEndpoint e, int firstOffset, double rate)
    {
        std::vector<std::pair<int, Bytes>> result;
        const auto all = service.sentTo(e);
        // Times are taken relative to the first message, so firstOffset is just a label and the
        // spacing is what gets compared. At 48000 Hz a message 145833 ns after the first gives
        // 6.99998, rounded to 7, and with firstOffset 3 it is listed at 10. With nothing sent the
        // loop does not run and all[0] is not touched.
        for (const auto& s : all)
            result.emplace_back(firstOffset + int(double(int64_t(s.timeNs - all[0].timeNs)) * rate / 1e9 + 0.5),
                                s.bytes);
        return result;
    }

    PMIDIEndpoint synth = 0, keys = 0;
    std::vector<std::unique_ptr<DSPInfo>> dsp;
    std::vector<std::unique_ptr<FakeNodletContext>> contexts;
    // Held by pointer, so a reference returned by make() stays good when later modules make the
    // vector grow.
    std::vector<std::unique_ptr<MIDIDevice>> modules;
};

TEST(MIDIDeviceLimits, EventsPerBlock)
{
    EXPECT_EQ(MIDIDevice::maxEventsFor(44100, 512), 64);
    // 8192 samples at 44.1 kHz last about 186 ms and get a larger limit, while the short blocks,
    // 11.6 ms and 1.3 ms, both get 64.
    EXPECT_EQ(MIDIDevice::maxEventsFor(44100, 8192), 194);
    EXPECT_EQ(MIDIDevice::maxEventsFor(48000, 64), 64);
}

TEST_F(MIDIDeviceTest, ShapeOfInputAndOutputPortModules)
{
    MIDIDevice& in = make("MidiInput_0", 1);
    MIDIDevice& outPort = make("MidiOutput_0", 0, 44100, 8192);
    EXPECT_EQ(in.getName(), "Keys");
    EXPECT_EQ(in.getProperty("DeviceName"), "Keys");
    EXPECT_EQ(in.getNumOutputs(1), 1u);
    EXPECT_EQ(in.getNumInputs(1), 0u);
    EXPECT_NE(in.getParameter(in.getAssumeChannel1ParameterId()), nullptr);
    EXPECT_EQ(outPort.getNumInputs(1), 1u);
    EXPECT_EQ(outPort.getGUIType(), Nodlet::GUINone);
    EXPECT_EQ(outPort.getFlags(), 72);
    ASSERT_NE(outPort.getParameter(7), nullptr);
    EXPECT_EQ(outPort.getParameter(7)->getName(), "CC_007 Channel Volume Channel  1");
    // Sixteen channels of 128 controllers give 2048 parameters, so 2047 is the last valid id and
    // 2048 the first beyond it.
    EXPECT_NE(outPort.getParameter(2047), nullptr);
    EXPECT_EQ(outPort.getParameter(2048), nullptr);
    // 8192 samples at 44.1 kHz last longer than 23.2 ms: jitter reduction is forced.
    EXPECT_EQ(outPort.getMaxEventsPerBlock(), 194);
    EXPECT_TRUE(outPort.reducesJitter());
    EXPECT_EQ(in.getMaxEventsPerBlock(), 64);
    EXPECT_FALSE(in.reducesJitter());
}

TEST_F(MIDIDeviceTest, InputMessagesLieOnConsecutiveSamplesOrByArrival)
{
    struct Case {
        int block;
        std::vector<int> offsets;
    };
    // Five messages without a time stamp take samples 0 to 4 in a long block. In a block of 4 the
    // fifth has no sample left and shares the last one, 3, rather than being lost.
    for (const Case& c : {Case{512, {0, 1, 2, 3, 4}}, Case{4, {0, 1, 2, 3, 3}}}) {
        MIDIDevice& in = make("MidiInput_0", 1, 44100, c.block);
        in.acquire();
        in.start();
        for (int i = 0; i < 5; ++i)
            service.deliver(keys, bytesOf({0x90, 0x30 + i, 0x40}), 0);
        in.clockTick(1, 1);
        std::vector<int> offsets;
        for (const MIDIEvent& e : out(in))
            offsets.push_back(e.offset);
        EXPECT_EQ(offsets, c.offsets) << c.block;
        EXPECT_EQ(out(in).back().data1, 0x34);
        in.stop();
        in.release();
        // Destroys the module, so the reference in is dead from here. Its context and DSPInfo
        // stay, which is harmless to the next make() because that uses the newest pair.
        modules.pop_back();
    }

    MIDIDevice& in = make("MidiInput_0", 1, 44100, 512);
    in.configChanged("MIDI.reduceJitter", "1");
    ASSERT_TRUE(in.reducesJitter());
    in.start();
    const uint64_t now = PHostTimeNanos();
    // The window since the last block is made ten seconds long, so the moment that passes before
    // the tick hardly counts. A message from five seconds ago lies halfway: 512 / 2 = 256, or 255
    // when the delay pushes the fraction just below a half.
    in.setLastBlockTime(now - 10000000000ULL);
    service.deliver(keys, bytesOf({0x90, 0x30, 0x40}), now - 5000000000ULL);
    // Delivered second though stamped earlier: the events keep the order of delivery, so this one
    // is found at index 1.
    service.deliver(keys, bytesOf({0x90, 0x31, 0x40}), now - 20000000000ULL);
    in.clockTick(1, 1);
    ASSERT_EQ(out(in).size(), 2u);
    EXPECT_GE(out(in)[0].offset, 255);
    EXPECT_LE(out(in)[0].offset, 256);
    EXPECT_EQ(out(in)[1].offset, 0);  // arrived before the last block
    in.configChanged("MIDI.reduceJitter", "2");
    EXPECT_TRUE(in.reducesJitter());
}

// Clock followers measure tempo from the arrival times that input events
// carry: the driver's stamp, or the host clock when the packet has none.
TEST_F(MIDIDeviceTest, InputEventsCarryTheirHostArrivalTime)
{
    MIDIDevice& in = make("MidiInput_0", 1, 44100, 512);
    in.start();
    // The host clock cannot be predicted, so the unstamped packet's time is checked to lie between
    // two readings taken around it.
    const uint64_t before = PHostTimeNanos();
    service.deliver(keys, bytesOf({0xF8}), 123456789);
    service.deliver(keys, bytesOf({0xF8}), 0);
    in.clockTick(1, 1);
    const uint64_t after = PHostTimeNanos();
    ASSERT_EQ(out(in).size(), 2u);
    EXPECT_EQ(out(in)[0].hostTime, 123456789u);
    EXPECT_GE(out(in)[1].hostTime, before);
    EXPECT_LE(out(in)[1].hostTime, after);
    in.stop();
}

TEST_F(MIDIDeviceTest, ControlChangesFollowTheBlocksEvents)
{
    MIDIDevice& synthPort = make("MidiOutput_0", 0, 48000, 64);
    synthPort.setCCType(7, MIDICCSource::Absolute14Bit);
    synthPort.setCCType(40, MIDICCSource::Absolute14Bit);
    setController(synthPort, 1, 1.0);
    // 0.004 of 127 is 0.508 and is expected as 1; cutting off the fraction would give 0.
    setController(synthPort, 2, 0.004);
    auto& events = synthPort.getMIDIInputEvents(0);
    MIDIEvent a;
    a.status = 0x90;
    a.data1 = 0x3C;
    a.data2 = 0x40;
    a.offset = 3;
    MIDIEvent b = a;
    b.status = 0x80;
    b.offset = 10;
    events = {a, b};
    synthPort.process();
    // The last event lies at sample 10, so the two controllers follow at 11 and 12.
    EXPECT_EQ(sent(synth, 3, 48000),
              (std::vector<std::pair<int, Bytes>>{{3, {0x90, 0x3C, 0x40}}, {10, {0x80, 0x3C, 0x40}},
                                                  {11, {0xB0, 0x01, 127}}, {12, {0xB0, 0x02, 1}}}));

    // 14 bit: MSB, then LSB on the next sample, only for controllers 0-31.
    service.clearSent();
    events.clear();
    setController(synthPort, 7, 0.5);
    setController(synthPort, 40, 0.5);
    synthPort.process();
    // Half of 16383 is 8191.5, cut to 8191 or 0x1FFF, which splits into MSB 0x3F and LSB 0x7F. The
    // LSB goes to controller 7 + 32 = 0x27. Controller 40 sends a single message although it was
    // set to 14 bit too.
    EXPECT_EQ(sent(synth, 1, 48000), (std::vector<std::pair<int, Bytes>>{
                                         {1, {0xB0, 0x07, 0x3F}}, {2, {0xB0, 0x27, 0x7F}}, {3, {0xB0, 40, 0x3F}}}));
    // Sent once.
    service.clearSent();
    synthPort.process();
    EXPECT_TRUE(service.sentTo(synth).empty());
}

// A producer's system exclusive records go out whole, in list order, the
// empty ones not at all.
TEST_F(MIDIDeviceTest, SendsTheSysExRecordsOfItsProducers)
{
    class SysExProducer : public TestModule {
    public:
        void add(std::initializer_list<uint8_t> bytes)
        {
            SysExMessage m;
            std::copy(bytes.begin(), bytes.end(), m.bytes.begin());
            // The last byte of a record holds its length, which leaves 63 bytes for the message; a
            // length of 0 marks an empty record.
            m.bytes[63] = uint8_t(bytes.size());
            sysExOutput().push_back(m);
        }
    };
    MIDIDevice& synthPort = make("MidiOutput_0", 0, 48000, 64);
    SysExProducer producer;
    producer.pins(SignalMIDI, 0, 1);
    producer.init(contexts.back().get(), dsp.back().get());
    producer.add({0xF0, 0x43, 0x10, 0x4C, 0xF7});
    producer.add({});
    producer.add({0xF0, 0xF7});
    synthPort.addInputConnection(&producer, Link{producer.getUID(), 0, synthPort.getUID(), 0});
    synthPort.process();
    std::vector<Bytes> sent;
    for (const auto& s : service.sentTo(synth))
        sent.push_back(s.bytes);
    EXPECT_EQ(sent, (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x4C, 0xF7}, {0xF0, 0xF7}}));
    // The producer is a local that dies with the test body, while the port lives until TearDown(),
    // so the link must be cut here.
    synthPort.removeInputConnection(Link{producer.getUID(), 0, synthPort.getUID(), 0});
}

// A dump arriving over several blocks, forwarded from an input module to an
// output module, goes out once and whole.
TEST_F(MIDIDeviceTest, ForwardsASysExThatSpansBlocksWhole)
{
    MIDIDevice& in = make("MidiInput_0", 1);
    MIDIDevice& synthPort = make("MidiOutput_0", 0);
    in.start();
    const Link link{in.getUID(), 0, synthPort.getUID(), 0};
    synthPort.addInputConnection(&in, link);
    const std::vector<Bytes> chunks = {{0xF0, 0x43, 0x10}, {0x4C, 0x00, 0x00}, {0x7E, 0xF7}};
    uint64_t stamp = 1;
    // The start byte 0xF0 is in the first chunk and the end byte 0xF7 in the last, so the output
    // may send nothing before the third round. The input ticks before the output processes, so
    // that a chunk is there to be taken in the same round.
    for (const Bytes& chunk : chunks) {
        service.deliver(keys, chunk, 0);
        in.clockTick(stamp++, 1);
        synthPort.process();
    }
    std::vector<Bytes> sent;
    for (const auto& s : service.sentTo(synth))
        sent.push_back(s.bytes);
    EXPECT_EQ(sent, (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7}}));
    synthPort.removeInputConnection(link);
}

TEST_F(MIDIDeviceTest, OfflineDeliversNothingAndSendsOnlySystemExclusive)
{
    MIDIDevice& in = make("MidiInput_0", 1);
    MIDIDevice& synthPort = make("MidiOutput_0", 0);
    in.start();
    service.deliver(keys, bytesOf({0x90, 0x30, 0x40, 0xF0, 0x01, 0xF7}), 0);
    contexts[0]->offline = true;
    in.clockTick(1, 1);
    EXPECT_TRUE(out(in).empty());
    uint64_t count = 0;
    ASSERT_NE(in.getPendingEvents(count), nullptr);
    // The three bytes are the system exclusive message F0 01 F7; the note delivered in front of it
    // is not among them.
    EXPECT_EQ(count, 3u);
    contexts[0]->offline = false;
    in.clockTick(2, 1);
    EXPECT_TRUE(out(in).empty());  // the ring was emptied

    contexts[1]->offline = true;
    setController(synthPort, 1, 1.0);
    MIDIEvent e;
    e.status = 0x90;
    // Set once for both process() calls: the note is held back while offline and is the one
    // message sent afterwards.
    synthPort.getMIDIInputEvents(0) = {e};
    synthPort.process();
    EXPECT_TRUE(service.sentTo(synth).empty());
    contexts[1]->offline = false;
    synthPort.process();
    EXPECT_EQ(service.sentTo(synth).size(), 1u);  // the pending change was dropped
}

TEST_F(MIDIDeviceTest, VirtualPortWithoutEndpointNeverReachesForADriver)
{
    // Must exist before make(), because the message is logged while the module is being built.
    LogCapture log;
    // Port 1 is the hardware source "Keys", so the lookup of a virtual driver fails. The calls
    // below then have to run with a null driver.
    MIDIDevice& lost = make("MidiVirtual_7", 1);  // the id has no virtual driver
    EXPECT_TRUE(log.contains("couldn't find virtual device!?!?!!!"));
    EXPECT_EQ(lost.getDriver(), nullptr);
    lost.start();
    lost.clockTick(1, 1);
    lost.process();
    lost.stop();
    EXPECT_TRUE(out(lost).empty());

    // Renamed before init: the endpoint takes the name once init has run.
    MIDIDevice& port = make("MidiVirtual_0", 2, 44100, 512, false);
    port.rename("Studio In");
    EXPECT_EQ(service.findOwn("Studio In"), 0u);
    port.init(contexts.back().get(), dsp.back().get());
    EXPECT_NE(service.findOwn("Studio In"), 0u);
}

TEST_F(MIDIDeviceTest, DSPChangeMovesTheClockRegistrationWithoutDoubling)
{
    MIDIDevice& in = make("MidiInput_0", 1);
    Clock* clock = dsp.back()->clock;
    ASSERT_NE(clock, nullptr);
    in.preDSPInfoChanged();
    in.dspInfoChanged();
    // A second change without a preDSPInfoChanged() must not register the module twice; below, the
    // first removal of each listener succeeds and the second finds nothing.
    in.dspInfoChanged();
    EXPECT_TRUE(clock->removePreClockListener(&in));
    EXPECT_FALSE(clock->removePreClockListener(&in));
    EXPECT_TRUE(clock->removePostClockListener(&in));
    EXPECT_FALSE(clock->removePostClockListener(&in));
    in.dspInfoChanged();  // joins again, so the destructor's removal finds it
}

TEST_F(MIDIDeviceTest, DisplayNameIsSavedOnlyWhenTheUserChangedIt)
{
    MIDIDevice& in = make("MidiInput_0", 1);
    in.preSave();
    EXPECT_FALSE(in.hasProperty("displayName"));
    in.rename("My keys");
    in.preSave();
    EXPECT_EQ(in.getProperty("displayName"), "My keys");

    MIDIDevice& loaded = make("MidiInput_0", 1);
    // Stands in for a loaded patch: the property is set directly, and postLoad() turns it into the
    // name.
    loaded.setProperty("displayName", "My keys");
    loaded.postLoad();
    EXPECT_EQ(loaded.getName(), "My keys");
}

TEST_F(MIDIDeviceTest, AttachedOutputMirrorsLinksAndDoesNotEcho)
{
    MIDIDevice& in = make("MidiInput_0", 1);
    TestModule target;
    Parameter* t = target.addReal("Level", 0.0, 0.0, 1.0);
    MIDIDevice& fader = make("MidiVirtual_0", 3);
    // The link exists before the fader is attached, so attaching has to take over links already
    // made.
    in.addLink(7, t);
    in.attachModule(&fader);
    EXPECT_EQ(fader.attachedTo(), std::vector<MIDIDevice*>{&in});

    // The target moves: the fader port sends it.
    service.clearSent();
    target.setParameterDouble(t, 1.0);
    target.fireParameterUpdate(t, true);
    fader.process();
    auto toFader = service.sentTo(fader.getDriver()->getVirtualEndpoint());
    ASSERT_FALSE(toFader.empty());
    // Looks at the last message alone, so the number of messages sent for the move is left open.
    EXPECT_EQ(toFader.back().bytes, (Bytes{0xB0, 0x07, 127}));

    // A move that came from the input port itself is not sent back.
    service.clearSent();
    Parameter* p = in.getParameter(7);
    // This moves the target through the link, which would normally make the fader send; it must
    // stay quiet because the change began at the port it is attached to.
    in.setParameterDouble(p, 0.5);
    in.fireParameterUpdate(p, true);
    fader.process();
    EXPECT_TRUE(service.sentTo(fader.getDriver()->getVirtualEndpoint()).empty());

    in.detachModule(&fader);
    EXPECT_TRUE(fader.attachedTo().empty());
    target.setParameterDouble(t, 0.0);
    target.fireParameterUpdate(t, true);
    fader.process();
    EXPECT_TRUE(service.sentTo(fader.getDriver()->getVirtualEndpoint()).empty());
    // The target and its parameter are locals that go before the input module does, so the link to
    // them is removed first.
    in.removeLink(7, t);
}

} // namespace
} // namespace tarvik::test
