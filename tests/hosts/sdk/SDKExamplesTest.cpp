/*
 * Renders small patches offline through the example plug-ins and compares their samples or events
 * with values worked out in the test. A test opens a DocumentHost, makes plug-ins through the
 * Factory, links them to test sources and sinks in the root group, and then drives the clock with
 * render(). The fixture points the process-wide settings and Factory at the examples' bundle and
 * puts the standard setup back afterwards, so its set-up has to run before a plug-in is made.
 * Expected values are mostly compared exactly, so the tests repeat the arithmetic in the same
 * precision.
 */
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "engine/services/PatchDocument.h"
#include "hosts/sdk/SDKPluginFormat.h"
#include "hosts/sdk/SDKTestSupport.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/parameters/Parameter.h"
#include "model/registry/Factory.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "platform/preferences/Settings.h"
#include "support/DocumentHost.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "util/SettingNames.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace tarvik::test {
namespace {

// A note on at the start of every fourth block, its note off two blocks on.
class NoteSource : public Nodlet {
public:
    NoteSource()
    {
        declare("com.tarvik.test.NoteSource", getInstanceName());
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        MIDIEvent e;
        e.data1 = 60;
        // Blocks 0, 4, 8 and 12 start a note and blocks 2, 6, 10 and 14 end it, so 16 blocks give
        // 8 events.
        if (block_ % 4 == 0) {
            e.status = 0x90;
            e.data2 = 100;
            getMIDIOutputEvents(0).push_back(e);
        } else if (block_ % 4 == 2) {
            e.status = 0x80;
            getMIDIOutputEvents(0).push_back(e);
        }
        ++block_;
    }

private:
    uint64_t block_ = 0;
};

// Keeps the events its MIDI input received, pulled once per block.
class MidiCapture : public Nodlet, public ClockListener {
public:
    MidiCapture()
    {
        declare("com.tarvik.test.MidiCapture", getInstanceName());
        setChannels(SignalMIDI, 1, 0);
        // Fixes the capacity that clockTick() checks, so that storing events while rendering does
        // not reallocate; events beyond it are dropped.
        events.reserve(4096);
    }
    ~MidiCapture() override
    {
        // Without a context there was no registration to undo; with one, the context would be left
        // holding a pointer to a dead listener.
        if (getContext())
            getContext()->removePostClockListener(this);
    }
    void initialize() override { getContext()->addPostClockListener(this); }
    void process() override {}
    // This module has no outputs for others to pull, so the tick after each block pulls its input
    // instead, and process() stays empty.
    void clockTick(uint64_t stamp, int) override
    {
        gatherInputs(stamp, true);
        for (const MIDIEvent& e : getMIDIInputEvents(0))
            if (events.size() < events.capacity())
                events.push_back(e);
    }
    std::vector<MIDIEvent> events;
};

// Renders at least the given number of frames and tells whether they were reached within 20
// seconds. The count starts from what was already processed, so it can be called again on the same
// instance to go on. Rendering may run past the target before the stop, which is why callers check
// sizes with "at least".
bool render(NodletInstance& instance, uint64_t frames)
{
    DeviceManager& devices = *DeviceManager::instance();
    instance.setOffline(true);
    devices.setOffline(&instance, true);
    // Read before playback starts, so no frame of this run is missed.
    const uint64_t target = devices.getProcessCount(&instance) + frames;
    devices.playStop(&instance, true);
    // Turns a stalled clock into a false result instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (devices.getProcessCount(&instance) < target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    devices.playStop(&instance, false);
    return devices.getProcessCount(&instance) >= target;
}

// Connects two modules by UID rather than by pointer; callers add both to the root group first.
bool link(NodletGroup& root, Nodlet& from, int32_t out, Nodlet& to, int32_t in)
{
    Link l;
    l.producerUID = from.getUID();
    l.producerOutput = out;
    l.listenerUID = to.getUID();
    l.listenerInput = in;
    return root.linkNodlets(l, true);
}

// The examples' bundle found where the application finds bundles: the
// registry's SDK factory scans "<Application.baseDir>/plugins".
class SDKExamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path bundle(NODLET_SDK_EXAMPLES);
        // The base directory lies two levels above the bundle: /x/plugins/E.bundle gives /x, whose
        // "plugins" folder is then scanned.
        writeConfigStringValue(setting::Application_baseDir, bundle.parent_path().parent_path().string());
        // Drops a factory made by an earlier test before the setup is replaced, so that none with
        // the old plug-in hosts lives on.
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        FactorySource sdk;
        sdk.make = [] { return new PluginFactory(childProbe()); };
        setup.pluginHosts.push_back({"sdk", "PluginFactory", sdk});
        Factory::setSetup(setup);
        // Offline rendering needs the device manager before the instance.
        DeviceManager::instance();
    }
    void TearDown() override
    {
        Factory::destroy();
        Factory::setSetup(FactorySetup::standard());
        writeConfigStringValue(setting::Application_baseDir, "");
    }
    // Gives a module its context, initialises it with the instance's DSP info and only then puts
    // it in the root group. Tests keep the returned reference and don't delete the module.
    template <class T>
    T& add(NodletInstance& instance, T* module)
    {
        module->setContext(&instance);
        EXPECT_TRUE(module->init(&instance, instance.getDSPInfo()));
        rootOf(instance).addNodlet(module);
        return *module;
    }
    // Makes a module by type id. The cast checks that the type is served by the SDK plug-in host
    // and not by some other module class.
    Nodlet& make(NodletInstance& instance, const std::string& type)
    {
        Nodlet* module = Factory::instance()->newInstance(&instance, type, "");
        EXPECT_NE(module, nullptr) << type;
        EXPECT_NE(dynamic_cast<NodletPlug*>(module), nullptr) << type;
        return add(instance, module);
    }
    // A missing file leaves the document with a new empty patch.
    void emptyPatch(DocumentHost& host) { EXPECT_FALSE(host.open(folder / "missing.nodlet")); }
    static NodletGroup& rootOf(NodletInstance& instance)
    {
        return *static_cast<NodletDocument*>(instance.getDocument())->getRoot();
    }
    // Returns the first child of the type in the map's order, or null. A reopened patch holds new
    // modules, so they have to be looked up this way.
    static Nodlet* find(NodletInstance& instance, const std::string& type)
    {
        for (const auto& [uid, module] : rootOf(instance).getChildMap())
            if (module->getTypeId() == type)
                return module;
        return nullptr;
    }
    // Sets a parameter from text, then fires its update. A failed ASSERT leaves only this helper,
    // not the calling test.
    static void set(Nodlet& module, int id, const std::string& text)
    {
        Parameter* p = module.getParameter(id);
        ASSERT_NE(p, nullptr);
        module.setParameterValue(id, text);
        module.fireParameterUpdate(p, true);
    }

    ScratchFolder folder;
    LogCapture quiet;
};

TEST_F(SDKExamplesTest, TheStereoGainScalesBothChannelsByItsDecibels)
{
    DocumentHost host(44100, 64);
    emptyPatch(host);
    NodletInstance& instance = host.instance();
    Nodlet& gain = make(instance, "com.tarvik.sdk.StereoGain");
    EXPECT_EQ(gain.getName(), "Stereo Gain_0");
    auto& tone = add(instance, new ToneSource(441.0));
    auto& left = add(instance, new CaptureSink(1));
    auto& right = add(instance, new CaptureSink(1));
    ASSERT_TRUE(link(rootOf(instance), tone, 0, gain, 0));
    ASSERT_TRUE(link(rootOf(instance), tone, 0, gain, 1));
    ASSERT_TRUE(link(rootOf(instance), gain, 0, left, 0));
    ASSERT_TRUE(link(rootOf(instance), gain, 1, right, 0));
    set(gain, 0, "-6");
    ASSERT_TRUE(render(instance, 4096));

    ASSERT_GE(left.recorded().size(), 4096u);
    // About 0.5012, kept as a float because the comparison below is exact and a double factor
    // would round differently.
    const float factor = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    // 441 Hz at 44100 Hz is a hundredth of a cycle per sample, about 0.0628 radians.
    const double step = 2.0 * M_PI * 441.0 / 44100.0;
    size_t wrong = 0;
    double phase = 0.0;
    for (size_t i = 0; i < 4096; ++i) {
        const Sample in = Sample(0.5 * std::sin(phase));
        // Accumulated and wrapped step by step; computing i * step would round differently and
        // break the exact match.
        phase += step;
        if (phase >= 2.0 * M_PI)
            phase -= 2.0 * M_PI;
        const Sample expected = Sample(static_cast<float>(in) * factor);
        // Counts a frame once if either channel differs, so a failure prints one total and not
        // thousands of lines.
        wrong += left.recorded()[i] != expected || right.recorded()[i] != expected;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SDKExamplesTest, TheTransposerMovesNotesByTheChosenSemitones)
{
    DocumentHost host(44100, 64);
    emptyPatch(host);
    NodletInstance& instance = host.instance();
    Nodlet& transpose = make(instance, "com.tarvik.sdk.MIDITranspose");
    // The choices run from -12 to +12, and the value set below is an index into them: 19 stands
    // for -12 + 19 = +7, which moves note 60 to 67.
    Parameter* semitones = transpose.getParameter(0);
    ASSERT_NE(semitones, nullptr);
    EXPECT_EQ(semitones->getChoices().front(), "-12");
    EXPECT_EQ(semitones->getChoices().back(), "+12");
    auto& notes = add(instance, new NoteSource);
    auto& capture = add(instance, new MidiCapture);
    ASSERT_TRUE(link(rootOf(instance), notes, 0, transpose, 0));
    ASSERT_TRUE(link(rootOf(instance), transpose, 0, capture, 0));
    set(transpose, 0, "19");  // +7
    // 1024 frames are 16 blocks of 64, enough for four note on and note off pairs.
    ASSERT_TRUE(render(instance, 64 * 16));
    ASSERT_GE(capture.events.size(), 8u);
    for (const MIDIEvent& e : capture.events)
        EXPECT_EQ(e.data1, 67);
    EXPECT_EQ(capture.events[0].status, 0x90);
    EXPECT_EQ(capture.events[1].status, 0x80);
}

TEST_F(SDKExamplesTest, AFollowerClicksOnTheBeatsOfTheSourceItFollows)
{
    DocumentHost host(44100, 64);
    emptyPatch(host);
    NodletInstance& instance = host.instance();
    auto* source = dynamic_cast<NodletPlug*>(&make(instance, "com.tarvik.sdk.TransportSource"));
    Nodlet& follower = make(instance, "com.tarvik.sdk.TransportFollower");
    ASSERT_TRUE(source && source->isSyncSourceModule());
    EXPECT_TRUE(source->getConnectors(Nodlet::Outputs).empty());
    // The pair is joined from both ends: the source learns its listener and the follower its
    // source.
    source->addListener(&follower);
    follower.setSyncSource(source);
    auto& clicks = add(instance, new CaptureSink(1));
    ASSERT_TRUE(link(rootOf(instance), follower, 0, clicks, 0));
    // At 120 bpm a beat lasts 44100 * 60 / 120 = 22050 frames, so this leaves room for three.
    ASSERT_TRUE(render(instance, 3 * 22050));
    std::vector<size_t> at;
    for (size_t i = 0; i < clicks.recorded().size(); ++i)
        if (clicks.recorded()[i] == Sample(1))
            at.push_back(i);
    ASSERT_GE(at.size(), 3u) << "the source runs from its clock tick: nothing pulls it";
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(double(at[i] - at[i - 1]), 22050.0, 1.0) << "one beat at 120 bpm, positions in floating point";
    // Unhooks the follower while both modules still exist.
    follower.setSyncSource(nullptr);
}

TEST_F(SDKExamplesTest, TheSamplePlayerResumesBitForBitFromThePatchItWasSavedIn)
{
    PooledWavFiles files;
    const std::vector<float> left = distinctSamples(3000, 0.0f), right = distinctSamples(3000, 0.1f);
    const std::string name = files.add("loop.wav", {left, right});
    ASSERT_FALSE(name.empty());
    const std::string patch = folder / "player.nodlet";
    std::vector<Sample> before;
    // Frames the sink held when the patch was saved; the reopened player has to go on from this
    // index of the first recording.
    size_t saved = 0;
    {
        // The inner scope ends this host before the second one opens the patch.
        DocumentHost host(44100, 64);
        emptyPatch(host);
        NodletInstance& instance = host.instance();
        Nodlet& player = make(instance, "com.tarvik.sdk.SamplePlayer");
        auto& sink = add(instance, new CaptureSink(1));
        ASSERT_TRUE(link(rootOf(instance), player, 0, sink, 0));
        set(player, 0, name);
        EXPECT_EQ(files.pool->getRefCount(files.folder / "loop.wav"), 1);
        ASSERT_TRUE(render(instance, 1000));
        saved = sink.recorded().size();
        ASSERT_TRUE(instance.getDocument()->saveDocument(patch, nullptr, true, true));
        EXPECT_FALSE(player.getProperty("pluginData").empty());
        // Playing on in the same instance gives the reference for what uninterrupted playback
        // sounds like.
        ASSERT_TRUE(render(instance, 4000));
        before = sink.recorded();
        for (size_t i = 0; i < 3000; ++i)
            ASSERT_EQ(before[i], Sample(left[i])) << i;
        // The file has 3000 frames, so frame 3000 is its first sample again.
        EXPECT_EQ(before[3000], Sample(left[0])) << "looped";
        set(player, 0, "        None");
        // Letting go of the file here brings the count to zero, so the count of 1 further down can
        // come only from the reopened player.
        EXPECT_EQ(files.pool->getRefCount(files.folder / "loop.wav"), 0);
    }
    DocumentHost host(44100, 64);
    NodletInstance& instance = host.instance();
    ASSERT_TRUE(host.open(patch));
    Nodlet* player = find(instance, "com.tarvik.sdk.SamplePlayer");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(files.pool->getRefCount(files.folder / "loop.wav"), 1);
    auto& sink = add(instance, new CaptureSink(1));
    ASSERT_TRUE(link(rootOf(instance), *player, 0, sink, 0));
    ASSERT_TRUE(render(instance, 2000));
    const std::vector<Sample>& after = sink.recorded();
    // Keeps before[saved + i] in range. 1000 frames round up to 16 blocks, so with saved at 1024
    // the comparison covers frames 1024 to 3023 and crosses the loop point at 3000.
    ASSERT_GT(before.size(), saved + 2000);
    ASSERT_GE(after.size(), 2000u);
    for (size_t i = 0; i < 2000; ++i)
        ASSERT_EQ(after[i], before[saved + i]) << i;
}

} // namespace
} // namespace tarvik::test
