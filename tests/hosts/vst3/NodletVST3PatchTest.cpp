// Real use: test bundles scanned from the user's folder, played offline in a
// patch with notes and controller automation, saved and opened again.
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "model/groups/NodletGroup.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/DSPInfo.h"
#include "model/registry/Factory.h"
#include "support/DocumentHost.h"
#include "support/PatchHost.h"
#include "support/PatchText.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// Notes and a controller ramp from the running sample count: the same
// stream on every run.
class NoteSource : public Nodlet {
public:
    // noteAndCaptureTypes() registers the class under this same id, which is how a patch that
    // names it gets a NoteSource again.
    static constexpr const char* kTypeId = "com.tarvik.test.NoteSource";
    NoteSource()
    {
        declare(kTypeId, "Notes");
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        std::vector<MIDIEvent>& out = getMIDIOutputEvents(0);
        // Positions come from the running stamp and not from a counter kept here, so a new
        // instance in a reopened patch sends the same events when its stamp starts alike.
        const uint64_t start = getCurrentStamp();
        const uint32_t block = getDSPInfo()->bufferSize;
        for (uint32_t s = 0; s < block; ++s) {
            const uint64_t at = start + s;
            MIDIEvent e;
            e.offset = static_cast<int32_t>(s);
            // Each stretch of 4000 samples holds one note, on at 100 and off at 2100. The pitch
            // comes from the stretch's number, so both ends agree: sample 4100 starts 48 + 1 = 49
            // and sample 6100 ends it. After 24 stretches the pitches begin again at 48.
            if (at % 4000 == 100 || at % 4000 == 2100) {
                e.status = at % 4000 == 100 ? 0x90 : 0x80;
                e.data1 = static_cast<uint8_t>(48 + (at / 4000) % 24);
                e.data2 = 100;
                out.push_back(e);
            }
            // The value climbs by one every 128 samples and wraps to 0 after 127. Neither note
            // position can be a multiple of 128, so a controller and a note never share a sample.
            if (at % 128 == 0) {
                e.status = 0xB0;
                e.data1 = 7;
                e.data2 = static_cast<uint8_t>((at / 128) % 128);
                out.push_back(e);
            }
        }
    }
};

// The test's own types, so that the patch reader can make them again.
std::vector<TestTypes::Type> noteAndCaptureTypes()
{
    return {{NoteSource::kTypeId, "Notes", "Test\tNotes", [] { return new NoteSource(); }},
            {"com.tarvik.test.Capture", "Capture", "Test\tCapture", [] { return new CaptureSink(1, 1 << 18); }}};
}

// Takes the first component state in the patch as its encoded text. The pattern wants at least one
// character, so a missing state and an empty one both come back as an empty string, and callers
// check for that before they compare.
std::string stateOf(const std::string& patch)
{
    std::smatch m;
    const std::regex state("name=\"VST3ComponentState\">([^<]+)<");
    return std::regex_search(patch, m, state) ? m[1].str() : std::string();
}

// The song is rendered and saved by one host, then opened by another from the file alone. Both the
// state text and the samples must match, and each comparison is guarded against passing on
// nothing: the state may not be empty and the sound may not be silent.
TEST(NodletVST3Patch, RendersOfflineAndComesBackWithTheSameStateAndSound)
{
    ScratchFolder home;
    ScopedEnv homeEnv("HOME", home.path());
    ShownTexts shown;
    UserMessenger::install(&shown);
    // The test bundles, the crashing and the hanging one among them, in the
    // user's folder; each is probed in a child process.
    for (const char* name : {"NodletTestVst3", "NodletTestCrash", "NodletTestHang"}) {
        const std::string code = std::string("/Contents/") + PBundleCode::architecture() + "-linux/" + name + ".so";
        const std::string bundle = home.path() + "/.vst3/Tests/" + name + ".vst3";
        // This makes a directory at the library's own path, which brings all parents with it. The
        // last one has to go again, because copy_file fails when its target is a directory.
        fs::create_directories(bundle + code);
        fs::remove(bundle + code);
        fs::copy_file(testBundle(name) + code, bundle + code);
    }
    VST3Format::Config config = VST3Format::standardConfig();
    // Search and application folders both lie in the scratch folder, so plug-ins installed on the
    // machine can't change the count of offered types below.
    config.applicationFolder = home.path() + "/app";
    config.searchFolders = {home.path() + "/.vst3"};
    ProbeRunner::Limits limits;
    limits.timeout = std::chrono::milliseconds(2000);
    const ProbeRunner runner(NODLET_PROBE_PROGRAM, limits);
    // The lambda holds the runner by reference; the runner is declared before the factory and so
    // outlives it.
    config.prober = [&runner](const std::string& path) { return VST3Format::probeInChild(runner, path); };
    VST3Factory vst3(config);
    // The factory's constructor has scanned by now. Both failures must stand in one message, not
    // in one each.
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_NE(shown.shown[0].find("crashed"), std::string::npos) << shown.shown[0];
    EXPECT_NE(shown.shown[0].find("did not answer"), std::string::npos) << shown.shown[0];
    TestTypes types(noteAndCaptureTypes());
    std::vector<FactoryEntry> offered;
    vst3.list(offered);
    types.list(offered);
    // Two of the four are the test's own types, which leaves two from the one bundle that answered
    // its probe.
    ASSERT_EQ(offered.size(), 4u) << "the crashing and the hanging bundle stay out";
    Factory& registry = *Factory::instance();
    // Plug-in class ids start with a brace and the test's own ids with "com.", so the first
    // character tells which factory makes the type.
    for (const FactoryEntry& e : offered)
        registry.addEntry(e.getTypeId().front() == '{' ? static_cast<NodletFactory*>(&vst3) : &types, e);

    constexpr uint64_t kFrames = 16384;
    const std::string path = home.path() + "/song.nodlet";
    std::vector<Sample> first;
    std::string savedState;
    {
        PatchHost host(48000, 64);
        auto* synth = registry.newInstance(&host.instance(), kSynthClass, "");
        ASSERT_NE(synth, nullptr);
        auto& notes = host.add(new NoteSource());
        auto& player = host.add(synth);
        auto& sink = host.add(new CaptureSink(1, 1 << 18));
        ASSERT_TRUE(player.isEnabled());
        ASSERT_TRUE(host.link(notes, 0, player, 0));
        ASSERT_TRUE(host.link(player, 0, sink, 0));
        ASSERT_TRUE(host.renderOffline(kFrames));
        first.assign(sink.recorded().begin(), sink.recorded().begin() + kFrames);
        // The document's save step: every module stores its state first.
        host.root().prepareSave();
        // Written twice from the same prepared state: the file is for the second host to open, the
        // text for the comparison.
        XMLSerializer writer;
        ASSERT_TRUE(writer.save(&host.root(), path, &host.instance(), false));
        std::ostringstream text;
        ASSERT_TRUE(writer.save(&host.root(), text, &host.instance(), false));
        savedState = stateOf(text.str());
    }
    // Without this, two patches that both lack a state would compare equal further down.
    ASSERT_FALSE(savedState.empty());
    // Two silent renders would also be equal, so the first one has to carry sound.
    double energy = 0.0;
    for (Sample s : first)
        energy += double(s) * double(s);
    EXPECT_GT(energy, 1.0) << "the notes were played";

    DocumentHost again(48000, 64);
    ASSERT_TRUE(again.open(path));
    auto* document = dynamic_cast<NodletDocument*>(again.instance().getDocument());
    ASSERT_TRUE(document && document->getRoot());
    CaptureSink* sink = nullptr;
    Nodlet* player = nullptr;
    // Opening made new objects, so the modules are found again by class and type id.
    for (const auto& [uid, m] : document->getRoot()->getChildMap()) {
        if (auto* s = dynamic_cast<CaptureSink*>(m))
            sink = s;
        if (m->getTypeId() == kSynthClass)
            player = m;
    }
    ASSERT_TRUE(sink && player);
    // With no stored property left, the next prepareSave() can't pass the old text through: the
    // state compared below has to come from the plug-in itself.
    EXPECT_TRUE(player->getPropertyKeys().empty()) << "the state went to the plug-in";
    ASSERT_TRUE(player->isEnabled());
    std::ostringstream reloaded;
    document->getRoot()->prepareSave();
    XMLSerializer writer;
    ASSERT_TRUE(writer.save(document->getRoot(), reloaded, &again.instance(), false));
    EXPECT_EQ(stateOf(reloaded.str()), savedState);

    ASSERT_TRUE(renderInstanceOffline(again.instance(), kFrames));
    ASSERT_GE(sink->recorded().size(), kFrames);
    const std::vector<Sample> second(sink->recorded().begin(), sink->recorded().begin() + kFrames);
    // Samples are compared exactly, with no tolerance, since notes, controllers and state are the
    // same in both runs.
    EXPECT_EQ(first, second);

    // The registry outlasts this test but both factories are locals, so their entries leave before
    // the factories do.
    for (const FactoryEntry& e : offered)
        registry.removeEntry(e);
    UserMessenger::install(nullptr);
}

// The lines of a saved patch that hold a module's state, pins and cables,
// and its plug-in parameters as id and value, in order.
std::vector<std::string> keptLines(const std::string& patch)
{
    std::vector<std::string> out;
    std::istringstream in(patch);
    const std::regex parameter("<Parameter id=\"([0-9]+)\"[^>]*>([^<]*)<");
    // A parameter is reduced to its id and value, so id 1 with the text 0.625 becomes "1=0.625"
    // and its other attributes don't count. The other marks are searched as plain substrings:
    // "VST3ComponentState" also catches the lines with the state's checksum and size. Lines keep
    // their order in the patch.
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, parameter))
            out.push_back(m[1].str() + "=" + m[2].str());
        for (const char* what : {"VST3ComponentState", "VST3ControllerState", "<ChannelConfig", "<Link "})
            if (line.find(what) != std::string::npos)
                out.push_back(line);
    }
    return out;
}

// The patch is saved with the plug-in present, then opened and saved again after its bundle is
// deleted. What keptLines() picks out must be the same both times, and the user hears of the
// absence once.
TEST(NodletVST3Patch, AMissingPluginsModuleKeepsWhatThePatchHeldThroughOpenAndSave)
{
    ScratchFolder home;
    ScopedEnv homeEnv("HOME", home.path());
    ShownTexts shown;
    UserMessenger::install(&shown);
    const std::string bundle = home.path() + "/.vst3/Gone.vst3";
    const std::string code = bundle + "/Contents/" + PBundleCode::architecture() + "-linux/Gone.so";
    fs::create_directories(fs::path(code).parent_path());
    fs::copy_file(testLibrary(), code);
    VST3Format::Config config = VST3Format::standardConfig();
    config.applicationFolder = home.path() + "/app";
    config.searchFolders = {home.path() + "/.vst3"};
    config.prober = &VST3Format::probeInProcess;
    VST3Factory vst3(config);
    TestTypes types(noteAndCaptureTypes());
    std::vector<FactoryEntry> offered;
    vst3.list(offered);
    types.list(offered);
    Factory& registry = *Factory::instance();
    for (const FactoryEntry& e : offered)
        registry.addEntry(e.getTypeId().front() == '{' ? static_cast<NodletFactory*>(&vst3) : &types, e);

    const std::string path = home.path() + "/song.nodlet";
    std::string first;
    {
        PatchHost host(48000, 64);
        auto& notes = host.add(new NoteSource());
        auto& effect = host.add(registry.newInstance(&host.instance(), kEffectClass, ""));
        auto* sink = registry.newInstance(&host.instance(), "com.tarvik.test.Capture", "");
        ASSERT_NE(sink, nullptr);
        host.add(sink);
        ASSERT_TRUE(effect.isEnabled());
        // The effect has audio inputs too, so the MIDI pin's index is looked up. The test for a
        // negative value keeps the first MIDI pin when there are several.
        int32_t midiIn = -1;
        for (const PinInfo& pin : effect.getConnectors(Nodlet::Inputs))
            if (pin.type == SignalMIDI && midiIn < 0)
                midiIn = pin.index;
        ASSERT_TRUE(host.link(notes, 0, effect, midiIn));
        ASSERT_TRUE(host.link(effect, 1, *sink, 0));
        PatchHost::setAndTell(effect, 1, 0.625);
        host.root().prepareSave();
        XMLSerializer writer;
        ASSERT_TRUE(writer.save(&host.root(), path, &host.instance(), false));
        std::ostringstream text;
        ASSERT_TRUE(writer.save(&host.root(), text, &host.instance(), false));
        first = text.str();
    }
    ASSERT_FALSE(stateOf(first).empty());
    const std::vector<std::string> kept = keptLines(first);
    // One cable runs into the effect and one out of it. The count makes sure that the comparison
    // after reopening really covers cables.
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const std::string& l) { return l.find("<Link ") != l.npos; }),
              2);

    // Uninstalled before the song is opened again.
    fs::remove_all(bundle);
    // Messages from the scan and the first save must not count towards the one expected below.
    shown.shown.clear();
    {
        DocumentHost again(48000, 64);
        ASSERT_TRUE(again.open(path));
        auto* document = dynamic_cast<NodletDocument*>(again.instance().getDocument());
        ASSERT_TRUE(document && document->getRoot());
        std::ostringstream text;
        // The save step also runs on the module without its plug-in, and must leave the state it
        // holds as it was.
        document->getRoot()->prepareSave();
        XMLSerializer writer;
        ASSERT_TRUE(writer.save(document->getRoot(), text, &again.instance(), false));
        EXPECT_EQ(keptLines(text.str()), keptLines(first));
        EXPECT_EQ(stateOf(text.str()), stateOf(first));
    }
    // Other messages may be shown as well; just those with the absent plug-ins' text are counted.
    size_t told = 0;
    for (const std::string& text : shown.shown)
        told += text.find(HostedPluginNodlet::kAbsentPlugins) != std::string::npos;
    EXPECT_EQ(told, 1u);

    for (const FactoryEntry& e : offered)
        registry.removeEntry(e);
    UserMessenger::install(nullptr);
}

} // namespace
} // namespace tarvik::test
