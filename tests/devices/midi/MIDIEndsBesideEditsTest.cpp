// A patch with MIDI port modules that plays on its own thread while the GUI
// thread changes cables into and out of them: the steps run beside the
// blocks, only the port changed misses them, and no note is lost or left
// hanging for it.
#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDITestSupport.h"
#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/GraphChangeHold.h"
#include "model/module/Link.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tarvik::test {
namespace {

// A MIDI module that passes its events on and counts the notes it passed;
// each cable step that changes it calls `inStep` under the lock.
class MIDIThrough : public SteppedModule {
public:
    MIDIThrough()
    {
        pins(SignalMIDI, 1, 1);
        onProcess = [this](TestModule& self) {
            self.midiPorts().out(0) = self.midiPorts().in(0);
            for (const MIDIEvent& e : self.midiPorts().in(0))
                if ((e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0))
                    noteOffs.fetch_add(1);
                else if ((e.status & 0xF0) == 0x90)
                    noteOns.fetch_add(1);
        };
    }
    std::atomic<int> noteOns{0};
    std::atomic<int> noteOffs{0};
};

// Ports "Keys" (a source: the input module) and "Synth" (a destination: the
// output module) in a patch with the untouched chain source -> end, which
// the driver hears every block, and keys -> thru -> synth. `side` is the
// module whose cables the steps change.
class MIDIEndsBesideEditsTest : public MIDIServiceFixture {
protected:
    void SetUp() override
    {
        MIDIServiceFixture::SetUp();
        synthPort = service.addDestination("Synth");
        keysPort = service.addSource("Keys");
        service.pump();
        host = std::make_unique<PatchHost>(48000, 64);
        devices().enumerateMIDIDevices();
        ASSERT_TRUE(addUntouchedChain(*host, source, end));
        keys = &port("MidiInput_0", 1);
        synth = &port("MidiOutput_0", 0);
        thru = &host->add(new MIDIThrough());
        side = &host->add(new MIDIThrough());
        ASSERT_TRUE(host->link(*keys, 0, *thru, 0));
        ASSERT_TRUE(host->link(*thru, 0, *synth, 0));
        driver = std::make_unique<BlockDriver>(host->instance(), *source, *end);
        waitFor([&] { return driver->ran.load() > 4; });
    }
    void TearDown() override
    {
        driver.reset();
        keys->stop();
        synth->stop();
        host.reset();
        MIDIServiceFixture::TearDown();
    }
    MIDIDevice& port(const std::string& typeId, int32_t number)
    {
        const MIDIDeviceInfo* info = devices().getMIDIDeviceInfo(base + number);
        auto& m = host->add(new MIDIDevice(typeId, base + number, info->isInput, info->isOutput, info->kind));
        m.acquire();
        m.start();
        return m;
    }
    static void waitFor(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    static Link cable(Nodlet& from, Nodlet& to)
    {
        Link link;
        link.producerUID = from.getUID();
        link.listenerUID = to.getUID();
        return link;
    }
    // A step's wait: three blocks beside it (or one missed).
    void blocksBeside()
    {
        ++steps;
        const int before = driver->ran.load();
        waitFor([&] { return driver->ran.load() > before + 2 || driver->missed.load() > 0; });
    }
    // Note-offs the synth port sent, and all it sent.
    int offsSent()
    {
        int offs = 0;
        for (const auto& s : service.sentTo(synthPort))
            if (s.bytes.size() == 3 && ((s.bytes[0] & 0xF0) == 0x80 || ((s.bytes[0] & 0xF0) == 0x90 && s.bytes[2] == 0)))
                ++offs;
        return offs;
    }
    // A key pressed on the keyboard, heard through thru by the synth port.
    void pressKey(int note)
    {
        const int on = thru->noteOns.load();
        const size_t sent = service.sentTo(synthPort).size();
        service.deliver(keysPort, bytesOf({0x90, note, 100}), 0);
        waitFor([&] { return thru->noteOns.load() > on && service.sentTo(synthPort).size() > sent; });
        ASSERT_GT(service.sentTo(synthPort).size(), sent);
    }
    void releaseKey(int note) { service.deliver(keysPort, bytesOf({0x80, note, 0}), 0); }

    std::unique_ptr<PatchHost> host;
    PMIDIEndpoint synthPort = 0, keysPort = 0;
    TestModule* source = nullptr;
    TestModule* end = nullptr;
    MIDIDevice* keys = nullptr;
    MIDIDevice* synth = nullptr;
    MIDIThrough* thru = nullptr;
    MIDIThrough* side = nullptr;
    std::unique_ptr<BlockDriver> driver;
    int steps = 0;
};

// A cable from a played module into the output port, made and taken away
// outside a hold: each step runs beside the blocks. A key released while
// the port is left reaches the synth once the step is over.
TEST_F(MIDIEndsBesideEditsTest, CablesIntoTheOutputPortChangeBesideTheBlocks)
{
    LogCapture quiet;
    pressKey(60);
    const int offs = offsSent();
    side->inStep = [this] {
        if (steps == 0)
            releaseKey(60);
        blocksBeside();
    };
    ASSERT_TRUE(host->root().linkNodlets(cable(*side, *synth), true));
    ASSERT_TRUE(host->root().unlinkNodlets(cable(*side, *synth), true));
    side->inStep = nullptr;
    waitFor([&] { return offsSent() > offs; });
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_EQ(offsSent(), offs + 1);
    // Played on: a key pressed after the steps is heard.
    pressKey(62);
}

// A cable out of the input port, taken away and made again outside a hold:
// the port leaves the keyboard's messages waiting meanwhile, and thru hears
// the key released and the one pressed during the step once it is over,
// the pressed one once.
TEST_F(MIDIEndsBesideEditsTest, CablesOutOfTheInputPortChangeBesideTheBlocks)
{
    LogCapture quiet;
    ASSERT_TRUE(host->link(*keys, 0, *side, 0));
    pressKey(60);
    side->inStep = [this] {
        if (steps == 0) {
            releaseKey(60);
            service.deliver(keysPort, bytesOf({0x90, 62, 100}), 0);
        }
        blocksBeside();
    };
    ASSERT_TRUE(host->root().unlinkNodlets(cable(*keys, *side), true));
    ASSERT_TRUE(host->root().linkNodlets(cable(*keys, *side), true));
    side->inStep = nullptr;
    waitFor([&] { return thru->noteOns.load() > 1 && thru->noteOffs.load() > 0; });
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_EQ(thru->noteOns.load(), 2);
    EXPECT_GE(thru->noteOffs.load(), 1);
    waitFor([&] { return offsSent() > 0; });
    EXPECT_GE(offsSent(), 1);
}

// Two ticks before each block, on either side of the input port's: once
// armed, the first holds the next block, which has entered beside the step
// under way, until that step is over (the port no longer fenced), and the
// second, the port's messages taken, until the next step has raised the
// port's fence, as a driving thread descheduled between its ticks and the
// walk would be held there.
class HeldAroundThePort : public ClockListener {
public:
    HeldAroundThePort(NodletInstance& instance, MIDIDevice& port) : instance_(instance), port_(port)
    {
        instance_.removePreClockListener(&port_);
        instance_.addPreClockListener(&before_);
        instance_.addPreClockListener(&port_);
        instance_.addPreClockListener(this);
    }
    ~HeldAroundThePort() override
    {
        instance_.removePreClockListener(this);
        instance_.removePreClockListener(&before_);
    }
    void clockTick(uint64_t, int preClock) override
    {
        if (!preClock || !holding.exchange(false))
            return;
        held.store(true);
        waitWhile([this] { return !NodletRunState::of(port_).fenced.raisedNow(); });
    }
    std::atomic<bool> armed{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> holding{false};
    std::atomic<bool> held{false};

private:
    struct Before : ClockListener {
        explicit Before(HeldAroundThePort& owner) : owner(owner) {}
        void clockTick(uint64_t, int preClock) override
        {
            if (!preClock || !owner.armed.exchange(false))
                return;
            owner.entered.store(true);
            waitWhile([this] { return NodletRunState::of(owner.port_).fenced.raisedNow(); });
            owner.holding.store(true);
        }
        HeldAroundThePort& owner;
    };
    static void waitWhile(const std::function<bool()>& held)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (held() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }

    NodletInstance& instance_;
    MIDIDevice& port_;
    Before before_{*this};
};

// A cable out of the input port made and taken away; the keyboard plays a
// key released and one pressed during the first step, and the block that
// enters at its end is held before its walk, the messages taken, until the
// second step has raised the port's fence: that walk leaves thru, and the
// messages reach thru once the second step is over, the key pressed once.
TEST_F(MIDIEndsBesideEditsTest, MessagesTheInputPortTookJustBeforeAStepReachItsReadersOnce)
{
    LogCapture quiet;
    pressKey(60);
    HeldAroundThePort hold(host->instance(), *keys);
    side->inStep = [&] {
        if (steps == 0) {
            releaseKey(60);
            service.deliver(keysPort, bytesOf({0x90, 62, 100}), 0);
        }
        blocksBeside();
        if (steps == 1) {
            hold.armed.store(true);
            waitFor([&] { return hold.entered.load(); });
        }
    };
    EXPECT_TRUE(host->root().linkNodlets(cable(*keys, *side), true));
    waitFor([&] { return hold.held.load(); });
    EXPECT_TRUE(host->root().unlinkNodlets(cable(*keys, *side), true));
    side->inStep = nullptr;
    waitFor([&] { return thru->noteOns.load() > 1 && thru->noteOffs.load() > 0; });
    EXPECT_TRUE(hold.held.load()) << "a block was held";
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_EQ(thru->noteOns.load(), 2);
    EXPECT_GE(thru->noteOffs.load(), 1);
}

// keys -> side -> synth, side deleted in a hold and put back in another
// (a delete and its undo): every step runs beside the blocks.
TEST_F(MIDIEndsBesideEditsTest, ADeleteOfTheModuleBetweenThePortsAndItsUndoRunBesideTheBlocks)
{
    LogCapture quiet;
    NodletInstance& instance = host->instance();
    NodletGroup& root = host->root();
    ASSERT_TRUE(host->link(*keys, 0, *side, 0));
    ASSERT_TRUE(host->link(*side, 0, *synth, 0));
    side->inStep = [this] { blocksBeside(); };
    {
        GraphChangeHold hold(&instance);
        instance.freeRemoved(root.removeNodlet(side->getUID(), true, false));
    }
    {
        GraphChangeHold hold(&instance);
        side = &host->add(new MIDIThrough());
        side->inStep = [this] { blocksBeside(); };
        ASSERT_TRUE(root.linkNodlets(cable(*keys, *side), true));
        ASSERT_TRUE(root.linkNodlets(cable(*side, *synth), true));
    }
    side->inStep = nullptr;
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(driver->missed.load(), 0);
    pressKey(64);
    waitFor([&] { return side->noteOns.load() > 0; });
    EXPECT_EQ(side->noteOns.load(), 1);
}

} // namespace
} // namespace tarvik::test
