/*
 * Checks how device descriptions become display names, numbered factory entries and finally
 * modules. The naming and table tests pass hand-made lists in and compare the results. The slave
 * and ReWire tests instead install lambdas through the factories' static setters, so the factories
 * call back into the test for devices and modules. Those hooks would outlive the test that set
 * them, so null is put back afterwards, in the fixture's teardown for the slave maker and in the
 * last line of the ReWire test.
 */
#include "devices/manager/AudioDeviceList.h"
#include "devices/manager/DrivingDevice.h"
#include "devices/midi/MIDITestSupport.h"
#include "devices/rewire/ReWireDeviceFactory.h"
#include "devices/slave/SlaveDeviceFactory.h"
#include "model/registry/InstantiationException.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik::test {
namespace {

AudioDeviceDescription describe(const std::string& name, int ins, int outs, std::vector<double> rates = {44100})
{
    AudioDeviceDescription d;
    d.name = name;
    d.maxInputs = ins;
    d.maxOutputs = outs;
    d.numSampleRates = int32_t(rates.size());
    for (size_t i = 0; i < rates.size(); ++i)
        d.sampleRates[i] = rates[i];
    return d;
}

std::vector<std::string> keysOf(const DeviceEntryTable& table)
{
    // Each entry is flattened to "typeId|palettePath|index" in the table's own iteration order, so
    // one vector comparison checks ids, paths, indices and order together.
    std::vector<std::string> out;
    for (const auto& [e, index] : table)
        out.push_back(e.typeId + "|" + e.palettePath + "|" + std::to_string(index));
    return out;
}

TEST(AudioDeviceNames, UniqueNamesAndDuplexPairs)
{
    const AudioDeviceList::Suffixes s{"(in)", "(out)", "(duplex)"};
    // Three equal names: the first stays bare and later ones count from 1, with the number placed
    // before the suffix (N, N_1, N_2).
    auto outs = AudioDeviceList::build({describe("N", 0, 2), describe("N", 0, 2), describe("N", 0, 2)}, s);
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs[0]->displayName, "N(out)");
    EXPECT_EQ(outs[1]->displayName, "N_1(out)");
    EXPECT_EQ(outs[2]->displayName, "N_2(out)");

    // An input-only and an output-only device of one name: a pair appended.
    auto pair = AudioDeviceList::build({describe("M", 4, 0, {96000}), describe("M", 0, 2, {48000, 44100})}, s);
    ASSERT_EQ(pair.size(), 3u);
    // Once paired, the input-only half is no longer listed, while the output half still is.
    EXPECT_FALSE(pair[0]->listed);
    EXPECT_TRUE(pair[1]->listed);
    const AudioDeviceRecord& duplex = *pair[2];
    EXPECT_EQ(duplex.displayName, "M(duplex)");
    EXPECT_EQ(duplex.kind, AudioDeviceRecord::Duplex);
    EXPECT_EQ(duplex.maxInputs, 4);
    EXPECT_EQ(duplex.maxOutputs, 2);
    // The pair takes its rates from the output side: 48000 and 44100, without the input's 96000.
    EXPECT_EQ(duplex.numSampleRates, 2);
    EXPECT_EQ(duplex.sampleRates[0], 48000);
    // Both are positions in the built list, so they still lead to the unlisted input record.
    EXPECT_EQ(duplex.inputDevice, 0);
    EXPECT_EQ(duplex.outputDevice, 1);
}

TEST(AudioDeviceNames, EntryNumbersCountOfferedDevicesPerKind)
{
    const std::vector<FactoryDevice> devices = {
        {1, "A(out)", true}, {2, "D(duplex)", true}, {1, "X(out)", false}, {1, "B(out)", true}, {1, "C(out)", true}};
    // The number in a type id counts only offered devices of its kind, while the trailing index is
    // the position in the full list. X is not offered, so B becomes AudioOutput_1 yet keeps index
    // 3. D comes first although A precedes it in the list.
    EXPECT_EQ(keysOf(Factory::audioDeviceTable(devices)),
              (std::vector<std::string>{"AudioDuplex_0|Audio Devices\tDuplex\tD(duplex)|1",
                                        "AudioOutput_0|Audio Devices\tOutput\tA(out)|0",
                                        "AudioOutput_1|Audio Devices\tOutput\tB(out)|3",
                                        "AudioOutput_2|Audio Devices\tOutput\tC(out)|4"}));
}

// A slave device module that drives nothing.
class FakeSlave : public Nodlet, public DrivingDevice {
public:
    FakeSlave() { declare("SlaveDuplex_0", getInstanceName()); }
    void process() override {}
    bool onPlay() override { return true; }
    bool onStop() override { return true; }
    bool isDriving() const override { return false; }
};

class SlaveModeTest : public MIDIServiceFixture {
protected:
    void TearDown() override
    {
        // The module was created for the host's instance, so it goes before the host does.
        first.reset();
        host.reset();
        SlaveDeviceFactory::setMaker(nullptr);
        MIDIServiceFixture::TearDown();
    }
    std::unique_ptr<PatchHost> host;
    std::unique_ptr<Nodlet> first;
};

TEST_F(SlaveModeTest, OneSlaveEntryAndOneSlaveDevicePerPatch)
{
    devices().setSlaveMode(true);
    devices().init();
    host = std::make_unique<PatchHost>(44100, 512);
    SlaveDeviceFactory::setMaker([](const std::string&, int32_t, const SlaveDeviceRecord& r) -> Nodlet* {
        EXPECT_EQ(r.outs, 96);
        return new FakeSlave();
    });
    FactorySetup setup = FactorySetup::standard();
    setup.slaveMode = true;
    setup.audioDevices = FactoryDeviceSource{};
    setup.slaveDevices = SlaveDeviceFactory::source();
    // A ReWire source is supplied on purpose: the null ReWire factory expected below then cannot
    // be put down to a missing source.
    setup.rewireDevices = ReWireDeviceFactory::source();
    Factory::setSetup(setup);
    Factory& registry = *Factory::instance();

    std::vector<FactoryEntry> entries;
    registry.getFactory(Factory::Role::SlaveDevice)->list(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].typeId, "SlaveDuplex_0");
    EXPECT_EQ(entries[0].displayName, "Nodlet ReWire");
    EXPECT_EQ(entries[0].palettePath, "ReWire Device\tNodlet ReWire");
    EXPECT_EQ(registry.getFactory(Factory::Role::ReWireDevice), nullptr);

    NodletFactory* slaves = registry.getFactory(Factory::Role::SlaveDevice);
    first.reset(slaves->create(&host->instance(), "SlaveDuplex_0"));
    ASSERT_NE(first, nullptr);
    // The record holds the DrivingDevice base, a different base of the module than Nodlet, so the
    // pointer is cross-cast before comparing.
    EXPECT_EQ(devices().getSlaveDevice(0)->dev, dynamic_cast<DrivingDevice*>(first.get()));
    try {
        // The first module is still alive here, so this create has to throw rather than return
        // null.
        std::unique_ptr<Nodlet> second(slaves->create(&host->instance(), "SlaveDuplex_0"));
        FAIL() << "a second slave device was made";
    } catch (const InstantiationException& e) {
        EXPECT_STREQ(e.what(), "Only one slave/audio device on the patchbay at the same time");
    }
}

TEST(ReWireDeviceFactoryTest, OffersTheMixerSidesDevicesByName)
{
    int made = 0;
    ReWireDeviceFactory::setMixerSide(
        [] { return std::vector<FactoryDevice>{{0, "Drums", true}, {0, "Hidden", false}, {0, "Bass", true}}; },
        [&](const std::string& typeId, int32_t index) -> Nodlet* {
            EXPECT_EQ(typeId, "Bass");
            // The index is the position in the mixer side's list with the hidden device counted:
            // Drums 0, Hidden 1, Bass 2.
            EXPECT_EQ(index, 2);
            return ++made == 1 ? new FakeSlave() : nullptr;  // then held by that module
        });
    FactoryDeviceSource source = ReWireDeviceFactory::source();
    std::unique_ptr<NodletFactory> f(source.make(Factory::rewireDeviceTable(source.devices())));
    std::vector<FactoryEntry> entries;
    f->list(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].typeId, "Bass");
    EXPECT_EQ(entries[0].palettePath, "ReWire Devices\tBass");
    std::unique_ptr<Nodlet> bass(f->create(nullptr, "Bass"));
    EXPECT_NE(bass, nullptr);
    // The maker runs again and returns null this time, which the factory passes on instead of
    // throwing.
    EXPECT_EQ(f->create(nullptr, "Bass"), nullptr);
    // An unlisted device gets null without reaching the maker, whose check on the type id would
    // fail for this name.
    EXPECT_EQ(f->create(nullptr, "Hidden"), nullptr);
    // The maker lambda refers to the local counter, so it must not stay installed after this test
    // returns.
    ReWireDeviceFactory::setMixerSide(nullptr, nullptr);
}

} // namespace
} // namespace tarvik::test
