// The MIDI driver on the real ALSA sequencer (label "device"): another
// client's port appears, sends notes that reach an input port module with
// their offsets, and disappears. Skipped where no sequencer can be opened
// (scripts/test loads snd-seq-dummy when it can).
#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDevice.h"
#include "devices/midi/MIDIDeviceFactory.h"
#include "devices/midi/MIDIDriver.h"
#include "model/registry/Factory.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/midi/PMIDIAlsa.h"
#include "platform/midi/PMIDIBackend.h"
#include "support/PatchHost.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tarvik::test {
namespace {

// Runs the instance's event pass until the condition holds (at most 5 s).
bool waitFor(NodletInstance& instance, const std::function<bool()>& condition)
{
    // The idle pass comes before the check, so a condition that depends on its work is seen in the
    // same round. 500 rounds of 10 ms make up the limit.
    for (int i = 0; i < 500; ++i) {
        instance.OnIdle(0);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives the id of the first port with exactly this name, or -1. Id 0 counts as found, so callers
// test for >= 0.
int32_t portNamed(const std::string& name)
{
    std::vector<MIDIDeviceInfo*> ports;
    DeviceManager::instance()->getMIDIDeviceInfos(ports);
    for (MIDIDeviceInfo* p : ports)
        if (p->name == name)
            return p->id;
    return -1;
}

TEST(AlsaMIDITest, PortOfAnotherClientComesSendsAndGoes)
{
    // Skips before any global state is touched, so there is nothing to put back.
    if (!PMIDIAlsa::available())
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq; the snd-seq-dummy module could not be loaded)";
    PMIDIBackend::install(nullptr);
    DeviceManager::destroy();
    MIDIDriver::configure(MIDIDriver::virtualPortConfig("NodletTest", 1));
    auto host = std::make_unique<PatchHost>(48000, 256);
    // The other client's port does not exist yet at this enumeration, so it has to be noticed
    // later, while the instance idles.
    DeviceManager::instance()->enumerateMIDIDevices();
    FactorySetup setup = FactorySetup::standard();
    setup.midiDevices = MIDIDeviceFactory::source();
    // Set before the registry is fetched, so that it is built with the MIDI devices as a source.
    Factory::setSetup(setup);
    Factory::instance();

    snd_seq_t* other = nullptr;
    ASSERT_GE(snd_seq_open(&other, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_set_client_name(other, "Other program");
    // The two READ capabilities let other clients read from the port and subscribe to it, which
    // makes it an input for them.
    const int port = snd_seq_create_simple_port(other, "Other keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    ASSERT_TRUE(waitFor(host->instance(), [] { return portNamed("Other keys") >= 0; }));
    // Kept because the name can no longer be looked up once the port is gone.
    const int32_t id = portNamed("Other keys");
    ASSERT_NE(Factory::instance()->findEntry("MidiInput_0"), nullptr);

    std::unique_ptr<Nodlet> module(MIDIDeviceFactory::instance()->create(&host->instance(), "MidiInput_0"));
    ASSERT_NE(module, nullptr);
    auto& keys = static_cast<MIDIDevice&>(*module);
    // The module is set up and started before the first note, since a sequencer event goes to
    // those subscribed when it is sent.
    keys.init(&host->instance(), host->instance().getDSPInfo());
    keys.acquire();
    keys.start();
    for (int note = 60; note < 63; ++note) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, port);
        // Addressed to the port's subscribers and sent without a queue; the direct output call
        // also bypasses the client's buffer, so no drain is needed.
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        snd_seq_ev_set_noteon(&ev, 0, note, 100);
        snd_seq_event_output_direct(other, &ev);
    }
    std::vector<MIDIEvent> got;
    // The module's clock is ticked by hand, for about 1 s at most (200 ticks, 5 ms apart). The
    // notes may arrive spread over several ticks, so they are gathered across them.
    for (int i = 0; i < 200 && got.size() < 3; ++i) {
        keys.clockTick(uint64_t(i), 1);
        for (const MIDIEvent& e : keys.getMIDIOutputEvents(0))
            got.push_back(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // 0x90 is a note-on on the first channel; the note numbers must come in sending order, 60,
        // 61, 62.
        EXPECT_EQ(got[size_t(i)].status, 0x90);
        EXPECT_EQ(got[size_t(i)].data1, 60 + i);
    }
    // Reduce jitter is off: messages of one block lie on consecutive samples.
    EXPECT_LT(got[2].offset, 3);

    keys.stop();
    snd_seq_delete_simple_port(other, port);
    // Removal is also picked up through the idle pass. The module object outlives its port: it
    // stays valid but disabled, while its registry entry disappears.
    ASSERT_TRUE(waitFor(host->instance(), [&] { return DeviceManager::instance()->getMIDIDeviceInfo(id) == nullptr; }));
    EXPECT_FALSE(keys.isEnabled());
    EXPECT_EQ(Factory::instance()->findEntry("MidiInput_0"), nullptr);
    snd_seq_close(other);

    // The module goes before the host whose instance it was initialised with, and the singletons
    // follow. The standard setup is put back last, for tests that run later in the same process.
    module.reset();
    host.reset();
    Factory::destroy();
    MIDIDeviceFactory::destroy();
    DeviceManager::destroy();
    Factory::setSetup(FactorySetup::standard());
}

} // namespace
} // namespace tarvik::test
