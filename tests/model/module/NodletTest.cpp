/*
 * Exercises a processing module without a real host: a small derived module is built, given a fake
 * context and a block description, and then observed from outside. Construction alone gives a
 * module its UID, its registry entry and its built-in parameters, while make() adds init for the
 * tests that need buffers or the context. Effects are read back through four channels: return
 * values, the events recorded by the context, captured log lines, and the fake window further
 * down. Many tests empty the event list after setup, so that what they compare stems from their
 * own calls.
 */
#include "model/module/Nodlet.h"

#include "support/LogCapture.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tarvik;
using tarvik::test::FakeNodletContext;
using tarvik::test::LogCapture;

namespace nodlet_test {

// A module whose outputs hold a constant per block; counts its blocks.
class TestNodlet : public Nodlet {
public:
    // The counts come in pairs of input and output, with magnitude before frequency. That is not
    // the order in which the pins are numbered later, so take care when passing bare numbers.
    explicit TestNodlet(uint32_t sampleIn = 0, uint32_t sampleOut = 0, uint32_t midiIn = 0,
                        uint32_t midiOut = 0, uint32_t magIn = 0, uint32_t magOut = 0,
                        uint32_t freqIn = 0, uint32_t freqOut = 0)
    {
        declare("com.tarvik.Test", "Test");
        setChannels(SignalSample, sampleIn, sampleOut);
        setChannels(SignalMIDI, midiIn, midiOut);
        setChannels(SignalMagnitude, magIn, magOut);
        setChannels(SignalFrequency, freqIn, freqOut);
    }
    // Fills the sample outputs up to the block size in force at the time of the call, so a block
    // run after resetDSPInfo shows whether the buffers have followed the new size.
    void process() override
    {
        ++blocks;
        for (uint32_t o = 0; o < getNumOutputs(SignalSample); ++o)
            for (uint32_t k = 0; k < dsp().bufferSize; ++k)
                samplePorts().out(o)[k] = value;
    }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        // Written as direction, channel and state: input channel 0 becoming connected gives "0:0
        // on", and output channel 0 going off gives "1:0 off".
        stateChanges.push_back(std::to_string(direction) + ":" + std::to_string(channel) +
                               (disconnected ? " off" : " on"));
    }
    bool useFadesValue() const { return usesFades(); }
    // Opens the capabilities for changes after construction, so a test can switch off the window
    // or some flags on a finished module.
    void setGUITypeValue(int32_t t) { changeCapabilities().window(t); }
    void setFlagsValue(int32_t f) { changeCapabilities().flags(f); }

    Sample value = 0;
    int blocks = 0;
    std::vector<std::string> stateChanges;
};

class NodletFixture : public ::testing::Test {
protected:
    // The second value is the block size, 64 samples. Both members outlive the modules, which are
    // locals of the test bodies, so the pointers handed over in init stay valid until those
    // modules are destroyed.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};

    // Takes ownership of n. Channel counts have to be set before the call, because init runs here;
    // a test that needs more than the constructor offers keeps the raw pointer and sets them
    // first.
    std::unique_ptr<TestNodlet> make(TestNodlet* n)
    {
        n->init(&context, &dsp);
        return std::unique_ptr<TestNodlet>(n);
    }
    // A link names both modules by UID, not by pointer, so two links built from the same ends are
    // equal in content and one can be used to remove what another added.
    Link link(Nodlet& producer, int out, Nodlet& listener, int in)
    {
        return Link{producer.getUID(), out, listener.getUID(), in};
    }
    // What a group does when it links two modules.
    void connect(Nodlet& producer, int out, Nodlet& listener, int in)
    {
        listener.addInputConnection(&producer, link(producer, out, listener, in));
        listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
        producer.channelConnectionOperation(Nodlet::Outputs, out, Nodlet::Connect);
    }
};

uint64_t uidNumber(const std::string& uid)
{
    // Skips the four characters of "UID_", so "UID_17" gives 17. A text without digits after the
    // prefix makes stoull throw, which fails the test.
    return std::stoull(uid.substr(4));
}

} // namespace nodlet_test
using namespace nodlet_test;

TEST_F(NodletFixture, UIDsCountUpAndSkipLiveOnes)
{
    TestNodlet a;
    ASSERT_EQ(a.getUID().rfind("UID_", 0), 0u);
    // What follows is relative to n, so the test does not depend on how many modules were built
    // earlier in the process.
    const uint64_t n = uidNumber(a.getUID());

    // A module read from a patch took the next number already.
    TestNodlet holder;
    holder.setUID("UID_" + std::to_string(n + 2));
    EXPECT_EQ(uidNumber(holder.getUID()), n + 2);
    EXPECT_EQ(findNodletByUID(holder.getUID()), &holder);

    std::string next;
    makeUID(next);
    EXPECT_EQ(uidNumber(next), n + 3);  // n + 1 went to holder before setUID, n + 2 is live
    EXPECT_EQ(findNodletByUID(a.getUID()), &a);
    EXPECT_EQ(findNodletByUID("UID_nobody"), nullptr);
}

TEST_F(NodletFixture, RegistryEntryBelongsToItsOwnModule)
{
    // Held by pointer so that it can be destroyed in the middle of the test, after the second
    // module is already gone.
    auto a = std::make_unique<TestNodlet>();
    const std::string uid = a->getUID();
    {
        // A second module given the same UID does not take the entry, and
        // its destruction must not erase the first module's entry.
        TestNodlet b;
        b.setUID(uid);
        EXPECT_EQ(findNodletByUID(uid), a.get());
    }
    EXPECT_EQ(findNodletByUID(uid), a.get());
    a.reset();
    EXPECT_EQ(findNodletByUID(uid), nullptr);
}

TEST_F(NodletFixture, DefaultsAndBuiltinParameters)
{
    TestNodlet n;
    EXPECT_EQ(n.getFlags(), 124);
    EXPECT_TRUE(n.hasFlags(Nodlet::FlagModeAndFades | Nodlet::FlagOffline));
    EXPECT_FALSE(n.hasFlags(Nodlet::FlagSyncSource));
    EXPECT_FALSE(n.hasFlags(Nodlet::FlagStepByStep | Nodlet::FlagPresets));
    EXPECT_EQ(n.getGUIGeometry(), (NodletRect{-1, -1, 0, 0}));
    EXPECT_EQ(n.getGUIType(), 0);
    EXPECT_TRUE(n.isEnabled());
    EXPECT_EQ(n.getProcessingMode(), 0);

    const std::pair<int, const char*> builtins[] = {
        {-2, "Mode"},        {-3, "Randomize"}, {-4, "Mutate"},  {-5, "Preset Number"},
        {-6, "Sync Source"}, {-7, "Use fades"}, {-8, "Open UI"}, {-9, "Num Columns"},
    };
    // The ASSERT leaves the test on a missing parameter, before the name is read through a null
    // pointer.
    for (auto [id, name] : builtins) {
        Parameter* p = n.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->getName(), name);
    }
    // The order counts, because the position is the mode's number: Mute is 1 and Bypass is 2, as
    // the mode tests below rely on.
    EXPECT_EQ(n.getParameter(-2)->getChoices(),
              (std::vector<std::string>{"Processing", "Mute", "Bypass"}));
    std::string dynamic;
    EXPECT_TRUE(n.getParameter(-5)->getProperty("isDynamicChoice", dynamic));
    EXPECT_EQ(dynamic, "1");
    EXPECT_FALSE(n.getParameter(-3)->isSaveable());
    EXPECT_FALSE(n.getParameter(-6)->isSaveable());
    EXPECT_TRUE(n.getParameter(-7)->isSaveable());
    // Starts at the opposite of the expected value, so a getValue that wrote nothing would be
    // noticed. The same holds for columns below.
    bool fades = false;
    n.getParameter(-7)->getValue(fades);
    EXPECT_TRUE(fades);
    int columns = 0;
    n.getParameter(-9)->getValue(columns);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(n.getParameter(-1), nullptr);
}

TEST_F(NodletFixture, PinsAreNumberedSampleMIDIFrequencyMagnitude)
{
    // Two sample inputs, one MIDI, one magnitude and one frequency input make five input pins.
    // There is no frequency output, so just three outputs are listed.
    auto n = make(new TestNodlet(2, 1, 1, 1, /*magIn*/ 1, /*magOut*/ 1, /*freqIn*/ 1, 0));
    std::vector<std::string> names;
    // Joins index, type, index within the type and name into one text. Pins do not follow the type
    // numbers: frequency is type 3 but takes index 3, ahead of magnitude, which is type 2 at index
    // 4.
    for (const PinInfo& p : n->getConnectors(Nodlet::Inputs))
        names.push_back(std::to_string(p.index) + "/" + std::to_string(p.type) + "/" +
                        std::to_string(p.indexInType) + " " + p.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "0/0/0 Sample Input Channel 1", "1/0/1 Sample Input Channel 2",
                         "2/1/0 MIDI Input Port 1", "3/3/0 Frequency Input Channel 1",
                         "4/2/0 Magnitude Input Channel 1"}));
    names.clear();
    for (const PinInfo& p : n->getConnectors(Nodlet::Outputs))
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Sample Output Channel 1", "MIDI Output Port 1",
                                               "Magnitude Output Port 1"}));

    std::vector<PinInfo> samples;
    n->getConnectorsOfType(Nodlet::Inputs, SignalSample, samples);
    // Direction 7 is neither inputs nor outputs. The call must leave the list as it was, with the
    // two sample inputs from the call before.
    n->getConnectorsOfType(7, SignalSample, samples);
    EXPECT_EQ(samples.size(), 2u);

    // Unconnected inputs read the shared silence.
    EXPECT_EQ(n->getSampleInput(1), dsp.silentBlock);
    EXPECT_EQ(n->getMagnitudeInputFrame(0, 0), dsp.silentFrame);
    // Two sample inputs and one sample output give one channel that can pass through.
    EXPECT_EQ(n->getNumThrough(SignalSample), 1u);
}

#ifdef NODLET_DISCRETE
TEST_F(NodletFixture, DiscretePinsComeLastWithEmptyLastEvents)
{
    // The constructor has no discrete counts, so they are set through the raw pointer before
    // make() runs init.
    auto* raw = new TestNodlet(1, 0);
    raw->setChannels(SignalDiscrete, 2, 1);
    auto n = make(raw);
    const auto& in = n->getConnectors(Nodlet::Inputs);
    ASSERT_EQ(in.size(), 3u);
    // One sample input comes first, so the two discrete ports sit at 1 and 2, and the last index
    // is the second port. On the output side there is nothing before the discrete port, which
    // makes it index 0.
    EXPECT_EQ(in[2].name, "Discrete Input Port 2");
    EXPECT_EQ(n->getConnectors(Nodlet::Outputs)[0].name, "Discrete Output Port 1");
    EXPECT_EQ(n->getLastDiscreteEvent(1).kind, DiscreteEvent::kNoEvent);
}
#endif

TEST_F(NodletFixture, ConnectionCounting)
{
    auto n = make(new TestNodlet(1, 1));
    Sample* own = n->getSampleInputBuffer(0);
    // A marker in the input's own buffer: it shows at which connect the buffer is cleared.
    own[3] = 5;

    n->channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Connect);
    EXPECT_EQ(own[3], 5);  // one cable: the input reads the producer directly
    n->channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Connect);
    EXPECT_EQ(own[3], 0);  // the second cable zeroes the mixing buffer
    EXPECT_EQ(n->getConnectors(Nodlet::Inputs)[0].connections, 2);

    n->channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Disconnect);
    // The count goes 2, 1, 0, and at 0 the input reads the shared silence again instead of its own
    // buffer.
    n->channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Disconnect);
    EXPECT_EQ(n->getSampleInput(0), dsp.silentBlock);

    // Created here so that the valid calls above are not part of the captured lines. Of the five
    // calls that follow, three are logged; the unknown operation 7 and the unknown direction 3 are
    // ignored without a line.
    LogCapture log;
    n->channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Disconnect);
    n->channelConnectionOperation(Nodlet::Outputs, 0, Nodlet::Disconnect);
    n->channelConnectionOperation(Nodlet::Inputs, 1, Nodlet::Connect);
    n->channelConnectionOperation(Nodlet::Outputs, 0, 7);
    n->channelConnectionOperation(3, 0, Nodlet::Connect);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "disconnect?!?!?");
    EXPECT_EQ(log.lines()[1].text, "output disconnect?!?!?");
    EXPECT_EQ(log.lines()[2].text.rfind("channelConnectionOperation.input ChannelId out of bounds! for ",
                                      0),
              0u);
    // Channel 1 was asked for while the module has 1 input, so 0 is the one valid number.
    EXPECT_NE(log.lines()[2].text.find(" - com.tarvik.Test : 1 but 1"), std::string::npos);
    // The refused disconnect has not pushed the count below zero, which would make the next
    // connect count wrongly.
    EXPECT_EQ(n->getConnectors(Nodlet::Inputs)[0].connections, 0);

    // Not each call is reported: two input connects give one "on", and three input disconnects
    // give two "off". A refused disconnect still reports, as the output shows, whose single call
    // was one.
    EXPECT_EQ(n->stateChanges,
              (std::vector<std::string>{"0:0 on", "0:0 off", "0:0 off", "1:0 off"}));
}

TEST_F(NodletFixture, InputConnectionsAreRecordedAndForgotten)
{
    auto producer = make(new TestNodlet(0, 2));
    auto listener = make(new TestNodlet(2, 0));
    context.events.clear();

    listener->addInputConnection(producer.get(), link(*producer, 1, *listener, 0));
    ASSERT_EQ(listener->getInputConnections().size(), 1u);
    const InputConnection* c = listener->getInputConnections()[0];
    EXPECT_EQ(c->producer, producer.get());
    // Addresses are compared, not contents: the record points into the pin lists of both modules,
    // so it is good only as long as those lists stay in place.
    EXPECT_EQ(c->producerOutput, &producer->getConnectors(Nodlet::Outputs)[1]);
    EXPECT_EQ(c->listenerInput, &listener->getConnectors(Nodlet::Inputs)[0]);

    // Same modules and same input but another output. A removal has to match the output as well,
    // or it would drop the wrong cable.
    listener->removeInputConnection(link(*producer, 0, *listener, 0));  // never added
    EXPECT_EQ(listener->getInputConnections().size(), 1u);
    listener->removeInputConnection(link(*producer, 1, *listener, 0));
    EXPECT_TRUE(listener->getInputConnections().empty());
    // Three calls, three events: the removal that matched nothing is announced like the other two.
    EXPECT_EQ(context.kinds(), (std::vector<unsigned>{1, 1, 1}));

    LogCapture log;
    // The producer has outputs 0 and 1, so output 2 does not exist. The connection is refused with
    // one log line and leaves no record behind.
    listener->addInputConnection(producer.get(), link(*producer, 2, *listener, 0));
    EXPECT_TRUE(listener->getInputConnections().empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(NodletFixture, StopClearsOutputsAndResetKeepsCounts)
{
    auto n = make(new TestNodlet(1, 1, 0, 1));
    n->value = 2;
    // Puts 2 into the output first, so that the zero read after stop() proves the clearing and not
    // merely a fresh buffer.
    n->process();
    n->getMIDIOutputEvents(0).push_back(MIDIEvent{});
    n->stop();
    EXPECT_EQ(n->getSampleOutputBuffer(0)[0], 0);
    EXPECT_TRUE(n->getMIDIOutputEvents(0).empty());

    // Gives the reset something to preserve: the count of 1 must survive although the block
    // description changes.
    n->channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Connect);
    DSPInfo bigger(48000, 128, 512, 2, 0, 0);
    n->resetDSPInfo(&bigger);
    EXPECT_EQ(n->getConnectors(Nodlet::Inputs)[0].connections, 1);
    // The silence must be that of the new description. A pointer kept from the old one would refer
    // to a block of 64 samples while 128 are processed.
    EXPECT_EQ(n->getSampleInput(0), bigger.silentBlock);
    n->process();
    // Index 127 is the last sample of the new block and lies beyond the old 64, so the output
    // buffer must have grown with the reset.
    EXPECT_EQ(n->getSampleOutputBuffer(0)[127], 2);
}

TEST_F(NodletFixture, ProcessingModeChanges)
{
    auto n = make(new TestNodlet(1, 1));
    context.events.clear();
    // A change of mode does two things at once: it posts one event and writes the new number into
    // the Mode parameter. Setting the same mode again posts nothing, so the list below still holds
    // a single entry.
    n->setProcessingMode(Nodlet::ModeMute, false);
    EXPECT_EQ(context.kinds(), (std::vector<unsigned>{0}));
    int mode = -1;
    n->getParameter(Nodlet::ParamMode)->getValue(mode);
    EXPECT_EQ(mode, 1);
    n->setProcessingMode(Nodlet::ModeMute, false);
    EXPECT_EQ(context.kinds(), (std::vector<unsigned>{0}));

}

TEST_F(NodletFixture, GeometryExtendsWithUnsetRectangles)
{
    TestNodlet n;
    // Index 3 is set first, so the list has to grow to four entries, and 0 to 2 get the same unset
    // rectangle that a new module reports.
    n.setGeometry({1, 2, 3, 4}, 3);
    const auto& rects = n.getGeometries();
    ASSERT_EQ(rects.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rects[i], (NodletRect{-1, -1, 0, 0}));
    EXPECT_EQ(rects[3], (NodletRect{1, 2, 3, 4}));
    // The module is handed its own list, and the four entries must still be there afterwards.
    n.setGeometries(n.getGeometries());
    EXPECT_EQ(n.getGeometries().size(), 4u);
}

TEST_F(NodletFixture, CustomColourRoundTrip)
{
    TestNodlet n;
    // 0.5 and 0.25 have exact binary forms, so both the text and the float can be compared for
    // equality without a tolerance.
    n.setCustomBodyColour(1, 0.5f, 0.25f, 1);
    n.prepareSave();
    EXPECT_EQ(n.getProperty("CustomBodyColour"), "1;0.5;0.25;1");

    TestNodlet loaded;
    loaded.setProperty("CustomBodyColour", "1;0.5;0.25;1");
    // Turns the property into the colour and removes it. The text exists as a property just around
    // loading and saving, and prepareSave writes it anew.
    loaded.finishLoad();
    EXPECT_TRUE(loaded.hasCustomBodyColour());
    EXPECT_FALSE(loaded.hasProperty("CustomBodyColour"));
    EXPECT_EQ(loaded.getCustomBodyColour()[2], 0.25f);
    loaded.prepareSave();
    EXPECT_EQ(loaded.getProperty("CustomBodyColour"), "1;0.5;0.25;1");

    // A text that is no colour is kept as read for the next save, and said
    // once; an empty one is dropped.
    for (const char* bad : {"1;0.5;0.25", "1;x;0;1", "red"}) {
        // The texts have three fields instead of four, a field that is no number, and no
        // separators. The capture is new in each pass, so messages of one text are not counted for
        // the next.
        LogCapture log;
        TestNodlet m;
        m.setProperty("CustomBodyColour", bad);
        m.finishLoad();
        EXPECT_FALSE(m.hasCustomBodyColour()) << bad;
        m.prepareSave();
        EXPECT_EQ(m.getProperty("CustomBodyColour"), bad);
        // Counts the error lines that quote the property with its text, so other errors do not
        // disturb the result.
        size_t said = 0;
        for (const std::string& line : log.errors())
            said += line.find(std::string("CustomBodyColour \"") + bad + "\"") != std::string::npos;
        EXPECT_EQ(said, 1u) << bad;
    }
    TestNodlet empty;
    empty.setProperty("CustomBodyColour", "");
    empty.finishLoad();
    EXPECT_FALSE(empty.hasCustomBodyColour());
    EXPECT_FALSE(empty.hasProperty("CustomBodyColour"));
    // n still carries the property from prepareSave above. Clearing must drop it together with the
    // colour, or the old text would remain among the properties.
    n.clearCustomBodyColour();
    EXPECT_FALSE(n.hasCustomBodyColour());
    EXPECT_FALSE(n.hasProperty("CustomBodyColour"));
}

TEST_F(NodletFixture, RenamesGoThroughTheGUIThreadEvent)
{
    auto n = make(new TestNodlet());
    context.events.clear();
    // Longer than an event can carry: of the 600 characters the first 511 arrive.
    const std::string longName(600, 'n');
    n->setName(longName);
    ASSERT_EQ(context.events.size(), 1u);
    EXPECT_EQ(context.events[0].kind, 9u);
    EXPECT_EQ(std::string(context.events[0].uid), n->getUID());
    EXPECT_EQ(context.events[0].longText(), longName.substr(0, 511));
    // setName has posted the wish and left the name alone, whereas rename below changes it at
    // once.
    EXPECT_NE(n->getName(), longName);

    n->rename("Delay 2");
    EXPECT_EQ(n->getName(), "Delay 2");
}

TEST_F(NodletFixture, PropertiesCreateMissingKeysOnRead)
{
    TestNodlet n;
    EXPECT_FALSE(n.hasProperty("k"));
    // Reading a missing key adds it with an empty value, so hasProperty is the way to ask without
    // changing anything.
    EXPECT_EQ(n.getProperty("k"), "");
    EXPECT_TRUE(n.hasProperty("k"));
    n.setProperty("a", "1");
    // The keys come back sorted, not in the order they were added: "k" was first.
    EXPECT_EQ(n.getPropertyKeys(), (std::vector<std::string>{"a", "k"}));
}

TEST_F(NodletFixture, WindowOperationsWithoutAWindowAreHarmless)
{
    auto n = make(new TestNodlet());
    n->showGUI(nullptr);  // no window factory in headless tests
    n->hideGUI();
    n->closeGUI();
    EXPECT_EQ(n->getGUI(), nullptr);
    EXPECT_TRUE(context.guiIdleListeners.empty());
}

namespace nodlet_test {

// Stands in for a module window and keeps what the module told it: visibility, title and refreshed
// parameters. It counts itself in an int owned by the test, which must therefore outlive the
// windows.
struct FakeWindow : GUIContainer {
    explicit FakeWindow(int& alive) : alive_(alive) { ++alive_; }
    ~FakeWindow() override { --alive_; }
    // Writes the flag of the base class, made accessible by the using line, so module code that
    // reads the flag through the base sees the same state as the test.
    void show(bool s) override { shown = s; }
    using NodletGUI::shown;
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void OnIdle(double) override {}
    void setTitle(const std::string& name) override { title = name; }
    void parameterChanged(int id) override { refreshed.push_back(id); }
    void updatePresetControls() override {}
    bool executeCommand(const std::string&, void*) override { return false; }
    WindowHandle* getParentWindow() const override { return nullptr; }

    std::string title;
    std::vector<int> refreshed;
    int& alive_;
};

} // namespace nodlet_test
using namespace nodlet_test;

TEST_F(NodletFixture, ModuleWindowLifecycle)
{
    int alive = 0;
    // The factory is static and applies to all modules from here on. It holds a reference to
    // alive, so it has to be taken out again before this test returns.
    GUIContainer::setWindowFactory(
        [&alive](Nodlet*, const NodletRect&, WindowHandle*) { return new FakeWindow(alive); });
    {
        auto n = make(new TestNodlet());
        n->showGUI(nullptr);
        // The cast is valid because the factory just set makes nothing but FakeWindow objects.
        auto* w = static_cast<FakeWindow*>(n->getWindow());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->shown);
        EXPECT_EQ(context.guiIdleListeners, (std::vector<GuiIdleListener*>{w}));
        // Showing an open window uses the existing one; a second object would raise the count to
        // 2.
        n->showGUI(nullptr);
        EXPECT_EQ(alive, 1);

        n->rename("Gain 1");
        EXPECT_EQ(w->title, "Gain 1");
        n->setParameterInt(n->getParameter(Nodlet::ParamNumColumns), 3);
        EXPECT_EQ(w->refreshed.back(), Nodlet::ParamNumColumns);

        // Hiding keeps the object, so w can still be read. Closing deletes it and ends its idle
        // calls, and w must not be used after that.
        n->hideGUI();
        EXPECT_FALSE(w->shown);
        n->closeGUI();
        EXPECT_EQ(alive, 0);
        EXPECT_TRUE(context.guiIdleListeners.empty());

        // Opened once more so that the module's destructor has a window to close at the end of
        // this block.
        n->showGUI(nullptr);
        EXPECT_EQ(alive, 1);

        auto none = make(new TestNodlet());
        // Without a window type the factory is not used, although one is set.
        none->setGUITypeValue(Nodlet::GUINone);
        none->showGUI(nullptr);
        EXPECT_EQ(none->getGUI(), nullptr);
    }
    EXPECT_EQ(alive, 0);  // the destructor closes the window
    // Other tests count on having no factory, and the lambda refers to a local that is about to
    // go.
    GUIContainer::setWindowFactory(nullptr);
}

TEST_F(NodletFixture, BuiltinParameterReactions)
{
    auto n = make(new TestNodlet(1, 1));
    context.events.clear();

    Parameter* mode = n->getParameter(Nodlet::ParamMode);
    // The value goes in first and the report follows, so 2 is already in the parameter when the
    // module reacts by switching to bypass.
    n->setParameterInt(mode, 2);
    n->fireParameterUpdate(mode, true);
    EXPECT_EQ(n->getProcessingMode(), Nodlet::ModeBypass);

    Parameter* fades = n->getParameter(Nodlet::ParamUseFades);
    n->setParameterBool(fades, false);
    n->fireParameterUpdate(fades, true);
    EXPECT_FALSE(n->useFadesValue());
    n->setParameterBool(fades, true);
    // No single parameter is named here, so the module has to pick up the new fade setting from
    // its own parameters.
    n->parameterChanged(Nodlet::AllParameters, nullptr);
    EXPECT_TRUE(n->useFadesValue());

    // Opening the window goes through the GUI thread; not saveable, so the
    // patch is not marked modified.
    context.events.clear();
    Parameter* open = n->getParameter(Nodlet::ParamOpenUI);
    n->setParameterBool(open, true);
    n->fireParameterUpdate(open, true);
    n->setParameterBool(open, false);
    n->fireParameterUpdate(open, true);
    // Setting the parameter to true posts 7 and to false posts 8. The event names the module by
    // its UID, not by a pointer.
    ASSERT_EQ(context.kinds(), (std::vector<unsigned>{7, 8}));
    EXPECT_EQ(std::string(context.events[0].uid), n->getUID());

    // Randomize springs back to false.
    Parameter* random = n->getParameter(Nodlet::ParamRandomize);
    n->setParameterBool(random, true);
    n->fireParameterUpdate(random, true);
    bool on = true;
    random->getValue(on);
    EXPECT_FALSE(on);

    // A saveable module parameter marks the patch modified.
    context.events.clear();
    n->parameterChanged(Nodlet::ParamNumColumns, n->getParameter(Nodlet::ParamNumColumns));
    // Two calls, one event: the one without a parameter adds nothing.
    n->parameterChanged(Nodlet::ParamNumColumns, nullptr);
    EXPECT_EQ(context.kinds(), (std::vector<unsigned>{1}));
}

TEST_F(NodletFixture, ListingDropsBuiltinsTheModuleDoesNotOffer)
{
    // Returns the ids in listing order. Calling it has an effect, because listing also removes
    // built-ins that the module's capabilities rule out.
    auto ids = [](Nodlet& n) {
        std::vector<Parameter*> list;
        n.getRemoteParameters(list);
        std::vector<int> out;
        for (Parameter* p : list)
            out.push_back(p->getId());
        return out;
    };
    TestNodlet full;
    // Sync Source (-6), Use fades (-7) and Num Columns (-9) are built in as well but do not appear
    // in the listing.
    EXPECT_EQ(ids(full), (std::vector<int>{-8, -5, -4, -3, -2}));

    TestNodlet bare;
    // The capabilities are set before the first listing, which acts on them. Use fades is then
    // gone altogether, while Sync Source stays reachable by id although it is not listed.
    bare.setGUITypeValue(Nodlet::GUINone);
    bare.setFlagsValue(Nodlet::FlagOffline);
    EXPECT_TRUE(ids(bare).empty());
    EXPECT_EQ(bare.getParameter(Nodlet::ParamUseFades), nullptr);
    EXPECT_NE(bare.getParameter(Nodlet::ParamSyncSource), nullptr);
    bare.setFlagsValue(Nodlet::DefaultFlags);
    EXPECT_TRUE(ids(bare).empty());  // removal is for good
}

TEST_F(NodletFixture, UIDLookupsFromAnotherThreadAreSafe)
{
    TestNodlet anchor;
    const std::string uid = anchor.getUID();
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::atomic<bool> started{false};
    // Looks up the anchor without pause while the main thread adds and removes entries. A lookup
    // that came back empty or with another module is counted as a miss.
    std::thread reader([&] {
        started = true;
        while (!stop.load())
            if (findNodletByUID(uid) != &anchor)
                ++misses;
    });
    // Waits until the reader runs; otherwise the 500 rounds could be over before its first lookup
    // and nothing would overlap.
    while (!started.load())
        std::this_thread::yield();
    for (int i = 0; i < 500; ++i) {
        TestNodlet churn;
        churn.setUID(uid);  // taken: must neither replace nor erase the entry
    }
    stop = true;
    // Joined before the locals it refers to go out of scope, and before misses is read, so that
    // the number is final.
    reader.join();
    EXPECT_EQ(misses.load(), 0);
}
