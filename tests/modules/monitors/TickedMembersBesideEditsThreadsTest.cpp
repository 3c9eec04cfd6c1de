// Groups of the patch's top level holding modules ticked after the block
// (displays, statistics, modulators, converters, recorders), one group deep
// or two, with a cable inside made and taken away while the patch plays on
// its own thread: the steps fence the group as a whole and its ticked
// members beside it, so the untouched chain is heard every block, however
// many ticked members there are. Run under the thread sanitizer too.
#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "modules/monitors/MIDIValueDisplay.h"
#include "modules/monitors/TickedKinds.h"
#include "modules/osc/OSCCreator.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/recorders/AudioFileOutput.h"
#include "modules/recorders/MIDIFileRecorder.h"
#include "support/BlockDriver.h"
#include "support/CableBesideBlocks.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/TakeBesideSteps.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace ticked_members_beside_edits_test {

bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

Link firstPins(Nodlet& from, Nodlet& to)
{
    return Link{from.getUID(), 0, to.getUID(), 0};
}

template <typename M>
M& addTo(PatchHost& host, NodletGroup& group, M* module)
{
    module->init(&host.instance(), host.root().getDSPInfo());
    group.addNodlet(module);
    return *module;
}

// The untouched chain, and a group of the top level (holding `depth - 1`
// groups one in the other) played from a source of its own into an end of
// its own: in the innermost group, the group's input runs through `member`
// to its output, and `side` is there to be cabled into member.
struct GroupPlayed {
    GroupPlayed(int depth, int32_t rate = 48000) : host(rate, 64)
    {
        EXPECT_TRUE(addUntouchedChain(host, source, end));
        auto& groupSource = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        groupSource.outputLevel = 0.5;
        auto& groupEnd = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        NodletGroup* group = &host.addGroup();
        EXPECT_TRUE(host.link(groupSource, 0, *group, 0));
        EXPECT_TRUE(host.link(*group, 0, groupEnd, 0));
        for (int d = 1; d < depth; ++d) {
            NodletGroup& nested = host.addGroup(group);
            EXPECT_TRUE(group->linkNodlets(firstPins(*group, nested), true));
            EXPECT_TRUE(group->linkNodlets(firstPins(nested, *group), true));
            group = &nested;
        }
        inner = group;
        member = &addTo(host, *inner, &(new TestModule())->pins(SignalSample, 1, 1));
        auto* stepped = new SteppedModule();
        stepped->pins(SignalSample, 0, 1);
        side = &addTo(host, *inner, stepped);
        EXPECT_TRUE(inner->linkNodlets(firstPins(*inner, *member), true));
        EXPECT_TRUE(inner->linkNodlets(firstPins(*member, *inner), true));
    }
    // A ticked module in the innermost group, fed by a module of the
    // signal there.
    Nodlet& addTicked(Nodlet* ticked, int32_t signal)
    {
        addTo(host, *inner, ticked);
        auto& feeder = addTo(host, *inner, &(new TestModule())->pins(signal, 0, 1));
        feeder.outputLevel = 0.25;
        EXPECT_TRUE(inner->linkNodlets(firstPins(feeder, *ticked), true));
        return *ticked;
    }
    // The cable from side into member made and taken away (in a hold, or
    // not), each step lasting four blocks beside the driver (cableSlowly),
    // then four blocks more: the blocks of the untouched chain missed.
    int missedBesideTheCable(bool held = false)
    {
        BlockDriver driver(host.instance(), *source, *end);
        EXPECT_TRUE(waitFor([&] { return driver.ran.load() > 4; }));
        {
            std::optional<GraphChangeHold> hold;
            if (held)
                hold.emplace(&host.instance());
            EXPECT_EQ(cableSlowly(host, driver, *side, *side, *member), 2);
        }
        const int ran = driver.ran.load();
        EXPECT_TRUE(waitFor([&] { return driver.ran.load() > ran + 4; }));
        driver.stop();
        return driver.missed.load();
    }
    PatchHost host;
    TestModule* source = nullptr;
    TestModule* end = nullptr;
    NodletGroup* inner = nullptr;
    TestModule* member = nullptr;
    SteppedModule* side = nullptr;
};

// Beside those of tickedAfterTheBlock: the recorders and an OSC sender.
const TickedKind kKinds[] = {
    {"MIDINoteVelocityToParams", SignalMIDI, [] { return new MIDINoteVelocityToParams(); }},
    {"AudioFileOutput", SignalSample, [] { return new AudioFileOutput(1); }},
    {"MIDIFileRecorder", SignalMIDI, [] { return new MIDIFileRecorder(); }},
    {"OSCCreator", SignalSample, [] { return new OSCCreator(2); }},
};

// Each kind in a group of the top level, and two groups deep, in a hold and
// outside one: no block of the untouched chain is missed.
TEST(TickedMembersBesideEditsThreads, ACableInsideAGroupHoldingAModuleTickedAfterTheBlockChangesBesideTheBlocks)
{
    LogCapture quiet;
    DeviceManager::destroy();
    std::vector<TickedKind> kinds = tickedAfterTheBlock();
    kinds.insert(kinds.end(), std::begin(kKinds), std::end(kKinds));
    for (const TickedKind& kind : kinds)
        for (int depth : {1, 2})
            for (bool held : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(depth) + " deep" +
                             (held ? ", in a hold" : ""));
                GroupPlayed played(depth);
                played.addTicked(kind.make(), kind.signal);
                EXPECT_EQ(played.missedBesideTheCable(held), 0);
            }
    DeviceManager::destroy();
}

// Six displays in a group (more than a step raised fences for before), and
// six in a polyphony adapter's voice group (twelve with its second voice),
// ticked by the instance's clock: every fence stands beside the group's or
// the adapter's, and no block of the untouched chain is missed.
TEST(TickedMembersBesideEditsThreads, AStepFencingSixDisplaysBesideTheirGroupOrAdapterRunsBesideTheBlocks)
{
    LogCapture quiet;
    DeviceManager::destroy();
    {
        SCOPED_TRACE("a group");
        GroupPlayed played(1);
        for (int i = 0; i < 6; ++i)
            played.addTicked(new AudioValueDisplay(1), SignalSample);
        EXPECT_EQ(played.missedBesideTheCable(), 0);
    }
    {
        SCOPED_TRACE("a polyphony adapter");
        PatchHost host(48000, 64);
        NodletInstance& instance = host.instance();
        auto* group = new NodletGroup(nullptr);
        group->init(&instance, instance.getDSPInfo());
        group->setChannels(0, 2, 1, 0, 0, 0, 0, 0, 0, 0);
        for (int i = 0; i < 6; ++i) {
            auto* display = new MIDIValueDisplay(1);
            display->init(&instance, instance.getDSPInfo());
            group->addNodlet(display);
            ASSERT_TRUE(group->linkNodlets(firstPins(*group, *display), true));
        }
        Nodlet& adapter = host.add(new PolyphonicNodlet(&instance, group, 1));
        int total = 0;
        EXPECT_EQ(missedBesideACableInAndOut(host, adapter, SignalMIDI, total), 0) << "of " << total << " blocks";
    }
    DeviceManager::destroy();
}

// A recorder in a group, taking 0.25 from a member beside it, while a cable
// inside the group is made and taken away: the take has silence for the
// blocks the steps last (at least three a step), 0.25 in every other, and
// the untouched chain is heard every block.
TEST(TickedMembersBesideEditsThreads, ARecorderInAGroupRecordsSilenceForTheBlocksAStepInsideLasts)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    LogCapture quiet;
    ScratchFolder folder;
    DeviceManager::destroy();
    {
        GroupPlayed played(1, 44100);
        // Each block written as it is recorded (the disk thread could drop
        // blocks on a loaded machine).
        played.host.instance().setOffline(true);
        auto& recorder = static_cast<AudioFileOutput&>(played.addTicked(new AudioFileOutput(1), SignalSample));
        BlockDriver driver(played.host.instance(), *played.source, *played.end);
        EXPECT_TRUE(recordAround(recorder, folder / "take.wav", [&] {
            EXPECT_EQ(cableSlowly(played.host, driver, *played.side, *played.side, *played.member), 2);
        }));
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
    }
    DeviceManager::destroy();
    const std::vector<float> levels = blockLevels(folder / "take.wav", 64);
    ASSERT_FALSE(levels.empty());
    int silent = 0;
    for (size_t b = 0; b < levels.size(); ++b) {
        EXPECT_TRUE(levels[b] == 0.25f || levels[b] == 0.0f) << b << " " << levels[b];
        silent += levels[b] == 0.0f ? 1 : 0;
    }
    EXPECT_GE(silent, 2 * 3);
    EXPECT_EQ(levels.back(), 0.25f);
}

} // namespace ticked_members_beside_edits_test
} // namespace tarvik::test
