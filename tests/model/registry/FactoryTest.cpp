/*
 * Builds the Factory singleton from a FactorySetup of lambdas that hand over fake factories, then
 * checks lookup, creation, fallbacks, refresh and teardown. newInstance() finds the factory that
 * owns a type id, directly or through an alias, lets it create the module, settles the uid and
 * tells the listeners; ids without an owner end in an UnknownNodlet. The setup has to be installed
 * before instance() is called, and modules must be gone when the fixture is torn down. The last
 * tests use the standard setup and the static device tables without the fixture.
 */
#include "model/registry/Factory.h"

#include "support/LogCapture.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/registry/FactoryListener.h"
#include "model/registry/InstantiationException.h"
#include "model/module/Nodlet.h"
#include "model/registry/UnknownNodlet.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using tarvik::test::FakeNodletContext;
using tarvik::test::LogCapture;

namespace {

// Raised and lowered by MadeNodlet alone. TearDown() expects 0, so a test has to free its modules
// before its body ends.
int liveModules = 0;

class MadeNodlet : public Nodlet {
public:
    MadeNodlet(const std::string& type, int32_t flags)
    {
        // The type id comes from the caller, which lets one class stand for whatever id a test
        // asks for.
        declare(type, getInstanceName());
        changeCapabilities().flags(flags);
        ++liveModules;
    }
    ~MadeNodlet() override { --liveModules; }
    void process() override {}
};

// A factory that offers fixed entries and makes modules of its ids; it
// records what it was asked.
class TestFactory : public NodletFactory {
public:
    // The tag is just a label; the fake's behaviour is set through its public fields afterwards.
    TestFactory(std::vector<FactoryEntry> offer, std::string tag) : entries(std::move(offer)), name(std::move(tag)) {}
    ~TestFactory() override { ++deleted(); }

    // Appends, so whatever the caller already collected stays in out.
    void list(std::vector<FactoryEntry>& out) override { out.insert(out.end(), entries.begin(), entries.end()); }
    Nodlet* create(NodletContext*, const std::string& typeId) override
    {
        // Recorded before the refusal and the exception, so created lists attempts and not just
        // successes.
        created.push_back(typeId);
        if (typeId == refuse)
            return nullptr;
        if (!throwText.empty())
            throw InstantiationException(throwText);
        // Clears the offline flag and keeps the other default flags, which gives a module that an
        // offline context has to reject.
        return new MadeNodlet(typeId, typeId == notOffline ? Nodlet::DefaultFlags & ~Nodlet::FlagOffline
                                                         : Nodlet::DefaultFlags);
    }
    Nodlet* createNamed(NodletContext*, const std::string& device, const std::string&) override
    {
        named.push_back(device);
        // The "named:" prefix shows in the listener's record that the module came through this
        // call and not through create().
        return new MadeNodlet("named:" + device, Nodlet::DefaultFlags);
    }
    void reloadPath() override
    {
        ++reloads;
        // An empty next means no change, so this fake cannot play a factory that loses its whole
        // offer.
        if (!next.empty())
            entries = next;
    }
    bool rescan() override
    {
        ++rescans;
        if (!next.empty())
            entries = next;
        // Returned even when the entries were swapped; the refresh test still finds group.2
        // afterwards, so Factory must not rely on this result to list again.
        return false;
    }
    void clear() override { ++clears; }

    // Kept outside the instances because it is read after they are gone. SetUp() sets it back to
    // 0.
    static int& deleted()
    {
        static int n = 0;
        return n;
    }

    // entries is the current offer, and next takes its place on a reload or rescan.
    std::vector<FactoryEntry> entries, next;
    // refuse names the id that yields null, notOffline the id made without the offline flag; a
    // non-empty throwText makes create() throw for any id that is not refused.
    std::string name, refuse, notOffline, throwText;
    std::vector<std::string> created, named;
    int reloads = 0, rescans = 0, clears = 0;
};

// Keeps type ids in order of arrival and is not reset during a test, so later expectations include
// the earlier notices.
class RecordingFactoryListener : public FactoryListener {
public:
    void entriesAdded(const std::vector<FactoryEntry>& e) override
    {
        for (const auto& x : e)
            added.push_back(x.typeId);
    }
    void entriesRemoved(const std::vector<FactoryEntry>& e) override
    {
        for (const auto& x : e)
            removed.push_back(x.typeId);
    }
    void nodletCreated(const std::string& typeId) override { created.push_back(typeId); }
    std::vector<std::string> added, removed, created;
};

// The raw factory pointers are for inspection. Ownership passes to Factory when a make lambda
// returns one, so a test that keeps a lambda from running must delete that factory itself.
class FactoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestFactory::deleted() = 0;
        // com.tarvik.Delay is offered here and by vst under another palette path. As entries are
        // keyed by id and path together, both stay listed while competing for one id.
        builtin = new TestFactory({{"com.tarvik.MonoMixer8", "Mixer", "Mixers\tMixer"},
                                   {"com.tarvik.Delay", "Delay", "Effects\tDelay"},
                                   {"com.tarvik.Offline", "Offline", "X\tOffline"},
                                   {"com.tarvik.Null", "Null", "X\tNull"}},
                                  "builtin");
        builtin->refuse = "com.tarvik.Null";
        builtin->notOffline = "com.tarvik.Offline";
        vst = new TestFactory({{"com.tarvik.Delay", "Other delay", "VST\tDelay"}, {"vst.1", "Plug", "VST\tPlug"}},
                              "vst");
        // Starts empty; the make lambda below fills it with the entries Factory derived from the
        // device list.
        audio = new TestFactory({}, "audio");
        groups = new TestFactory({{"group.1", "G", "Groups\tG", "", FactoryEntry::kGroupFile}}, "groups");
        setup.builtin.make = [this] { return builtin; };
        FactorySource vstSource;
        vstSource.make = [this] { return vst; };
        // Reads aliasOld and aliasNew when it is called, so a test can change them and see the new
        // pair after a refresh.
        vstSource.aliases = [this](NodletFactory* f) {
            std::map<std::string, FactoryAlias> m;
            m[aliasOld] = FactoryAlias{aliasNew, f};
            return m;
        };
        setup.pluginHosts.push_back({"vst2", "VSTFactory", vstSource});
        setup.audioDevices.devices = [] {
            // Kind 2 is a duplex device, so this one offered device becomes AudioDuplex_0.
            return std::vector<FactoryDevice>{{2, "Card", true}};
        };
        setup.audioDevices.make = [this](const DeviceEntryTable& table) {
            for (const auto& [e, i] : table)
                audio->entries.push_back(e);
            return audio;
        };
        setup.groups.make = [this] { return groups; };
        // Notes the pointer before deleting, so a test can tell that groups went through its
        // release function.
        setup.groups.release = [this](NodletFactory* f) {
            groupsReleased = f;
            delete f;
        };
    }
    void TearDown() override
    {
        // Must come before the fixture's members go, since Factory still knows the listener and
        // the setup's lambdas capture this.
        Factory::destroy();
        // Replaces the lambdas, which would otherwise point at a dead fixture when the next test
        // builds a Factory.
        Factory::setSetup(FactorySetup::standard());
        EXPECT_EQ(liveModules, 0);
    }
    Factory& build()
    {
        // instance() builds from the installed setup, so tests adjust setup before they call
        // build().
        Factory::setSetup(setup);
        Factory* f = Factory::instance();
        // Subscribed after construction, so the entries from the first listing are not in
        // listener.added.
        f->addListener(&listener);
        return *f;
    }

    FactorySetup setup;
    TestFactory* builtin;
    TestFactory* vst;
    TestFactory* audio;
    TestFactory* groups;
    NodletFactory* groupsReleased = nullptr;
    std::string aliasOld = "vst.old", aliasNew = "vst.1";
    RecordingFactoryListener listener;
    FakeNodletContext context;
};

TEST_F(FactoryFixture, FirstFactoryKeepsATypeIdWhileBothEntriesAreListed)
{
    Factory& f = build();
    ASSERT_NE(f.findEntry("com.tarvik.Delay"), nullptr);
    // builtin is asked before vst, and the first to offer an id owns it.
    EXPECT_EQ(f.findEntry("com.tarvik.Delay")->palettePath, "Effects\tDelay");

    std::vector<FactoryEntry> entries;
    f.getEntries(entries);
    std::vector<std::string> keys;
    for (const auto& e : entries)
        keys.push_back(e.typeId + "|" + e.palettePath);
    // Type id first, then palette path; the device entry made from the list.
    EXPECT_EQ(keys, (std::vector<std::string>{"AudioDuplex_0|Audio Devices\tDuplex\tCard",
                                              "com.tarvik.Delay|Effects\tDelay", "com.tarvik.Delay|VST\tDelay",
                                              "com.tarvik.MonoMixer8|Mixers\tMixer", "com.tarvik.Null|X\tNull",
                                              "com.tarvik.Offline|X\tOffline", "group.1|Groups\tG",
                                              "vst.1|VST\tPlug"}));

    std::unique_ptr<Nodlet> m(f.newInstance(&context, "com.tarvik.Delay", ""));
    EXPECT_EQ(builtin->created, std::vector<std::string>{"com.tarvik.Delay"});
    EXPECT_TRUE(vst->created.empty());
    EXPECT_EQ(listener.created, std::vector<std::string>{"com.tarvik.Delay"});

    // A later offer of the same id replaces the entry and is announced.
    f.addEntry(vst, {"com.tarvik.Delay", "Other delay", "VST\tDelay"});
    // This entry was listed already; what changes is the owner of the id, from builtin to vst, and
    // the creation below goes there.
    EXPECT_EQ(f.findEntry("com.tarvik.Delay")->palettePath, "VST\tDelay");
    EXPECT_EQ(listener.added, std::vector<std::string>{"com.tarvik.Delay"});
    std::unique_ptr<Nodlet> n(f.newInstance(&context, "com.tarvik.Delay", ""));
    EXPECT_EQ(vst->created, std::vector<std::string>{"com.tarvik.Delay"});
}

TEST_F(FactoryFixture, AliasesResolveWithoutCreationNotice)
{
    Factory& f = build();
    // Neither fake factory offers com.tarvik.Mixer and the fixture's own alias map does not hold
    // it, yet it resolves to the MonoMixer8 entry.
    std::unique_ptr<Nodlet> mixer(f.newInstance(&context, "com.tarvik.Mixer", "UID_alias_1"));
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->getTypeId(), "com.tarvik.MonoMixer8");
    EXPECT_EQ(mixer->getUID(), "UID_alias_1");
    std::unique_ptr<Nodlet> plug(f.newInstance(&context, "vst.old", ""));
    EXPECT_EQ(plug->getTypeId(), "vst.1");
    // Covers both creations: a module reached through an alias is made by the owning factory, but
    // the listeners are not told.
    EXPECT_TRUE(listener.created.empty());
}

TEST_F(FactoryFixture, UnknownTypesBecomePlaceholdersWithTheirLogLine)
{
    Factory& f = build();
    // Opened after build(), so it holds lines from the creations and not from the first listing.
    LogCapture log;
    std::unique_ptr<Nodlet> m(f.newInstance(&context, "com.other.Thing", "UID_unknown_1"));
    auto* u = dynamic_cast<UnknownNodlet*>(m.get());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->getSavedTypeId(), "com.other.Thing");
    EXPECT_EQ(u->getUID(), "UID_unknown_1");
    EXPECT_EQ(u->getContext(), &context);
    EXPECT_TRUE(log.contains("1-newInstance nothing found for type: com.other.Thing returning unknown"));

    // The patch reader's own placeholder: no listener is told.
    std::unique_ptr<UnknownNodlet> made(f.makeUnknown(&context, "group.1", "UID_unknown_1"));
    // group.1 is an offered id, yet makeUnknown() returns a placeholder without consulting the
    // owning factory.
    EXPECT_EQ(made->getSavedTypeId(), "group.1");
    EXPECT_NE(made->getUID(), "UID_unknown_1");  // taken by the first placeholder
    EXPECT_TRUE(listener.created.empty());
}

TEST_F(FactoryFixture, RefusalsAndOfflineUse)
{
    Factory& f = build();
    // A known id whose factory declines gives null; the placeholder is for ids that nobody offers.
    EXPECT_EQ(f.newInstance(&context, "com.tarvik.Null", ""), nullptr);
    EXPECT_TRUE(listener.created.empty());

    // The flag belongs to the module, so it can be tested only once the module exists. That is why
    // the refusal has to delete what was just made.
    context.offline = true;
    try {
        f.newInstance(&context, "com.tarvik.Offline", "");
        FAIL() << "no exception";
    } catch (const InstantiationException& e) {
        EXPECT_STREQ(e.what(), "This nodlet cannot be used in offline mode");
    }
    EXPECT_EQ(liveModules, 0);  // the refused module does not stay
    // Still offline, but Delay keeps the default flags and passes.
    std::unique_ptr<Nodlet> ok(f.newInstance(&context, "com.tarvik.Delay", ""));
    EXPECT_TRUE(ok);

    builtin->throwText = "Only one audio device on the patchbay at the same time";
    // The factory's own exception passes through newInstance() instead of turning into null or a
    // placeholder.
    EXPECT_THROW(f.newInstance(&context, "com.tarvik.Delay", ""), InstantiationException);
}

TEST_F(FactoryFixture, TakenUIDIsRenewedEmptyUIDKept)
{
    Factory& f = build();
    // first must stay alive, since a uid counts as taken while its module exists.
    std::unique_ptr<Nodlet> first(f.newInstance(&context, "com.tarvik.Delay", "UID_taken_1"));
    std::unique_ptr<Nodlet> second(f.newInstance(&context, "com.tarvik.Delay", "UID_taken_1"));
    EXPECT_EQ(first->getUID(), "UID_taken_1");
    EXPECT_NE(second->getUID(), "UID_taken_1");
    // rfind() with position 0 tests for a prefix: the replacement uid has the usual form.
    EXPECT_EQ(second->getUID().rfind("UID_", 0), 0u);
    std::unique_ptr<Nodlet> third(f.newInstance(&context, "com.tarvik.Delay", ""));
    EXPECT_NE(third->getUID(), first->getUID());
}

// This machine has the single device entry AudioDuplex_0, and three saved ids that it lacks each
// take a different way out.
TEST_F(FactoryFixture, DeviceFallbacks)
{
    Factory& f = build();
    // Another machine's output: this machine's duplex device, saved uid kept.
    std::unique_ptr<Nodlet> out(f.newInstance(&context, "AudioOutput_3", "UID_dev_1"));
    EXPECT_EQ(out->getTypeId(), "AudioDuplex_0");
    EXPECT_EQ(out->getUID(), "UID_dev_1");
    // A duplex id this machine lacks keeps its type in a placeholder.
    std::unique_ptr<Nodlet> duplex(f.newInstance(&context, "AudioDuplex_4", "UID_dev_2"));
    ASSERT_NE(dynamic_cast<UnknownNodlet*>(duplex.get()), nullptr);
    EXPECT_EQ(static_cast<UnknownNodlet*>(duplex.get())->getSavedTypeId(), "AudioDuplex_4");
    // A slave device in normal mode: the duplex device with a fresh uid.
    std::unique_ptr<Nodlet> slave(f.newInstance(&context, "SlaveDuplex_0", "UID_dev_3"));
    EXPECT_EQ(slave->getTypeId(), "AudioDuplex_0");
    EXPECT_NE(slave->getUID(), "UID_dev_3");
}

TEST_F(FactoryFixture, SlaveModeWithoutSlaveDeviceEndsInPlaceholders)
{
    // Set before build(), because the choice of device factories falls while Factory is
    // constructed.
    setup.slaveMode = true;
    bool audioAsked = false;
    setup.audioDevices.make = [&](const DeviceEntryTable&) {
        audioAsked = true;
        return audio;
    };
    Factory& f = build();
    EXPECT_FALSE(audioAsked);
    // The make lambda did not run, so Factory does not own audio and nothing else would free it.
    delete audio;
    for (const char* id : {"AudioOutput_1", "AudioDuplex_2", "SlaveDuplex_0"}) {
        // The placeholder is freed at the end of each pass, which releases the uid; otherwise the
        // second pass would receive a new one.
        std::unique_ptr<Nodlet> m(f.newInstance(&context, id, "UID_slave_x"));
        auto* u = dynamic_cast<UnknownNodlet*>(m.get());
        ASSERT_NE(u, nullptr) << id;
        EXPECT_EQ(u->getSavedTypeId(), id);
        EXPECT_EQ(u->getUID(), "UID_slave_x");
    }
}

TEST_F(FactoryFixture, ListenersAreToldOfChanges)
{
    Factory& f = build();
    f.addListener(&listener);  // twice: still one subscription
    f.removeEntry({"never.offered", "", ""});
    // The removal is announced although the entry was never there, and once, which also proves the
    // double subscription counts as one.
    EXPECT_EQ(listener.removed, std::vector<std::string>{"never.offered"});

    // Compared with the old offer, vst.1 stays, vst.2 is new and the VST Delay entry is gone.
    vst->next = {{"vst.1", "Plug", "VST\tPlug"}, {"vst.2", "New", "VST\tNew"}};
    aliasOld = "vst.older";
    f.refreshPluginFactories();
    EXPECT_EQ(vst->reloads, 1);
    // Delay is reported as removed although builtin still offers its own entry under that id.
    // vst.1 did not change, so it appears in neither list.
    EXPECT_EQ(listener.removed, (std::vector<std::string>{"never.offered", "com.tarvik.Delay"}));
    EXPECT_EQ(listener.added, std::vector<std::string>{"vst.2"});
    // Aliases of the plug-in factory were replaced.
    std::unique_ptr<Nodlet> old(f.newInstance(&context, "vst.old", ""));
    EXPECT_NE(dynamic_cast<UnknownNodlet*>(old.get()), nullptr);
    std::unique_ptr<Nodlet> older(f.newInstance(&context, "vst.older", ""));
    EXPECT_EQ(older->getTypeId(), "vst.1");

    groups->next = {{"group.2", "H", "Groups\tH", "", 1}};
    f.refreshPluginAndGroupFactories();
    // Group factories are refreshed through rescan(), plug-in factories through reloadPath().
    EXPECT_EQ(groups->rescans, 1);
    EXPECT_EQ(f.findEntry("group.1"), nullptr);
    EXPECT_NE(f.findEntry("group.2"), nullptr);
    // The built-in factory takes no part in a refresh.
    EXPECT_EQ(builtin->rescans, 0);
}

TEST_F(FactoryFixture, DeviceModulesByNameThenByExtraText)
{
    Factory& f = build();
    // The display name is "Keys" and the extra text "Keys alt"; a device name is compared with the
    // first and then with the second.
    f.addEntry(vst, {"MidiInput_0", "Keys", "MIDI Devices\tInput\tKeys", "Keys alt"});
    std::unique_ptr<Nodlet> byName(f.buildNodletKeepUID(&context, "Keys", "MidiInput_0", "UID_named_1"));
    std::unique_ptr<Nodlet> byExtra(f.buildNodletKeepUID(&context, "Keys alt", "MidiInput_0", ""));
    // createNamed() receives the name that was asked for, so a match on the extra text passes on
    // "Keys alt".
    EXPECT_EQ(vst->named, (std::vector<std::string>{"Keys", "Keys alt"}));
    EXPECT_EQ(byName->getUID(), "UID_named_1");
    // A device name that fits neither text gives null and not a placeholder.
    EXPECT_EQ(f.buildNodlet(&context, "Nothing", "MidiInput_0", "", 0), nullptr);
    // The notice carries the made module's own type id, not the MidiInput_0 that was requested.
    EXPECT_EQ(listener.created, (std::vector<std::string>{"named:Keys", "named:Keys alt"}));
}

TEST_F(FactoryFixture, QueuedMIDIChangesApplyAtBuildAndFactoriesGoAtExit)
{
    auto* midi = new TestFactory({{"MidiInput_0", "A", "MIDI Devices\tInput\tA"}}, "midi");
    setup.midiDevices.make = [&] { return midi; };
    setup.midiDevices.release = [](NodletFactory* f) { delete f; };
    // Stands for device changes that arrived before Factory existed. They are applied on top of
    // the factory's first listing: B is added and A removed.
    setup.takeQueuedMIDIChanges = [](std::vector<FactoryEntry>& added, std::vector<FactoryEntry>& removed) {
        added.push_back({"MidiInput_1", "B", "MIDI Devices\tInput\tB"});
        removed.push_back({"MidiInput_0", "A", "MIDI Devices\tInput\tA"});
    };
    Factory& f = build();
    EXPECT_NE(f.findEntry("MidiInput_1"), nullptr);
    EXPECT_EQ(f.findEntry("MidiInput_0"), nullptr);
    EXPECT_EQ(f.getFactory(Factory::Role::MIDIDevice), midi);

    Factory::destroy();
    // Counts from the 0 set in SetUp(). The three factories without a release function are deleted
    // as well.
    EXPECT_EQ(TestFactory::deleted(), 5);  // builtin, vst, audio, midi, groups
    EXPECT_EQ(groupsReleased, groups);
    // TearDown() calls destroy() once more, so it has to accept that no instance is left.
    EXPECT_FALSE(Factory::exists());
}

TEST(FactoryStandardSetup, BuiltinCatalogueAndItsMixerAlias)
{
    // The setup is static state shared between tests, so it is chosen explicitly before
    // instance().
    Factory::setSetup(FactorySetup::standard());
    Factory* f = Factory::instance();
    ASSERT_NE(f->getFactory(Factory::Role::Builtin), nullptr);
    ASSERT_NE(f->findEntry("com.tarvik.MonoMixer8"), nullptr);
    FakeNodletContext context;
    std::unique_ptr<Nodlet> mixer(f->newInstance(&context, "com.tarvik.Mixer", ""));
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->getTypeId(), "com.tarvik.MonoMixer8");
    EXPECT_EQ(dynamic_cast<UnknownNodlet*>(mixer.get()), nullptr);
    // mixer is still held here and is freed at the end of the scope, so a module has to survive
    // its factory.
    Factory::destroy();
}

TEST(FactoryDeviceTables, CountersPerKindOverOfferedDevicesOnly)
{
    // Spk is not offered, so it uses no number and Phones becomes AudioOutput_0. The value after
    // "@" is the position in this list, gaps included: Line is input number 1 but device 4.
    const std::vector<FactoryDevice> devices{
        {0, "Mic", true}, {1, "Spk", false}, {1, "Phones", true}, {2, "Card", true}, {0, "Line", true}};
    DeviceEntryTable table = Factory::audioDeviceTable(devices);
    std::vector<std::string> got;
    for (const auto& [e, index] : table)
        got.push_back(e.typeId + "=" + e.palettePath + "@" + std::to_string(index));
    EXPECT_EQ(got, (std::vector<std::string>{"AudioDuplex_0=Audio Devices\tDuplex\tCard@3",
                                             "AudioInput_0=Audio Devices\tInput\tMic@0",
                                             "AudioInput_1=Audio Devices\tInput\tLine@4",
                                             "AudioOutput_0=Audio Devices\tOutput\tPhones@2"}));
    DeviceEntryTable slave = Factory::slaveDeviceTable({{2, "Host", true}});
    // A slave table has its own id prefix and palette branch, so its entries cannot collide with
    // AudioDuplex_0.
    EXPECT_EQ(slave.begin()->first.typeId, "SlaveDuplex_0");
    EXPECT_EQ(slave.begin()->first.palettePath, "ReWire Device\tHost");
}

} // namespace
