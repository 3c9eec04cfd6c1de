// The edits that hold the engine's recompiling (deleting, grouping and
// pasting a selection, and their undos) leave the patch playing: every
// block run while such a command runs, and while a message it raises waits,
// hears the patch as it was before the command, and the blocks after it the
// patch as it is now; a block that meets one of the edit's steps under the
// graph lock waits for that one step only.
#include "editor/commands/EditStepsFixtures.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/PlayingPatch.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/block/BlockFrame.h"
#include "devices/manager/AudioDeviceRecord.h"
#include "devices/manager/DeviceManager.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroupListener.h"
#include "support/TestModule.h"
#include "util/threads/HandoverMutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvik::test {
namespace {

struct HeldEdit;
void PrintTo(const HeldEdit& edit, std::ostream* out);

struct HeldEdit {
    const char* name;
    // The command over the chain (its bodies on the scene).
    std::function<wxCommand*(CommandFixture& f, const std::vector<GLObject*>& chain)> make;
    bool chainAfterDo;  // the chain still feeds the end after Do (a group keeps no outer cable)
};

void PrintTo(const HeldEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

std::vector<HeldEdit> heldEdits()
{
    return {
        {"Delete",
         [](CommandFixture& f, const std::vector<GLObject*>& chain) -> wxCommand* {
             return new CutSelectionCommand(f.root, chain, f.instance.get(), CutSelectionCommand::Delete, "Delete");
         },
         false},
        {"GroupSelection",
         [](CommandFixture& f, const std::vector<GLObject*>& chain) -> wxCommand* {
             return new GroupSelectionCommand(f.root, chain, f.instance.get(), NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                              answer([](GroupSettings& s) { s.name = "Grouped"; }));
         },
         false},
        {"Paste",
         [](CommandFixture& f, const std::vector<GLObject*>& chain) -> wxCommand* {
             std::vector<Nodlet*> modules;
             std::vector<Link> links;
             SelectionSnapshot::collect(chain, modules, links);
             f.clipboard->setText(SelectionSnapshot::write(modules, links));
             f.canvas->pasteCount = 1;
             return new PasteSelectionCommand(f.root, f.instance.get());
         },
         true},
    };
}


class HeldEditsPlayOnTest : public PlayingEditFixture, public ::testing::WithParamInterface<HeldEdit> {};

TEST_P(HeldEditsPlayOnTest, BlocksHearThePatchAsItWasUntilTheCommandEnds)
{
    LogCapture quiet;
    buildPatch(40);
    const Heard before = patch->settled();
    ASSERT_EQ(before.result, BlockFrame::Ran);
    ASSERT_EQ(before.chain, before.level);
    wxCommand* command = GetParam().make(*this, chain);
    const bool kept = GetParam().chainAfterDo;
    expectPlaysOn([&] { return history->submit(command); }, true, kept, "do");
    expectPlaysOn([&] { return history->undo(); }, kept, true, "undo");
    expectPlaysOn([&] { return history->redo(); }, true, kept, "redo");
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldEditsPlayOnTest, ::testing::ValuesIn(heldEdits()),
                         [](const auto& info) { return std::string(info.param.name); });


// The soak's edits, each of many steps under the lock, on a patch whose
// direct cable from the source to the end no edit touches: the block before
// every step runs and hears it.
TEST_F(EditStepsPlayOnTest, EveryBlockBetweenTheStepsOfAnEditHearsTheUntouchedCable)
{
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(playWithGainsCopied(60));
    std::vector<Heard> heard;
    steps().beforeStep = [&] { heard.push_back(patch->block()); };
    const std::vector<std::string> before = children();
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    const Step edits[] = {
        {"paste", [&] { return history->submit(new PasteSelectionCommand(root, instance.get())); }},
        {"undo the paste", [&] { return history->undo(); }},
        {"redo the paste", [&] { return history->redo(); }},
        {"group the paste",
         [&] {
             return history->submit(new GroupSelectionCommand(root, added(before), instance.get(),
                                                              NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                                              answer([](GroupSettings& s) { s.name = "Pasted"; })));
         }},
        {"undo the group", [&] { return history->undo(); }},
    };
    for (const Step& edit : edits) {
        SCOPED_TRACE(edit.name);
        heard.clear();
        ASSERT_TRUE(edit.run());
        EXPECT_GT(heard.size(), 50u);
        for (const Heard& h : heard) {
            ASSERT_EQ(h.result, BlockFrame::Ran) << "a silent block at level " << h.level;
            ASSERT_EQ(h.direct, h.level);
        }
    }
    steps().beforeStep = nullptr;
    EXPECT_EQ(added(before).size(), 60u);
}

// Listeners whose producers a held edit removed read silence again at its
// end one at a time: a block waits for one listener's inputs at most.
TEST_F(EditStepsPlayOnTest, TheEndOfAHeldRemovalSilencesItsListenersOneAStep)
{
    LogCapture quiet;
    buildPatch(1);
    // Gains from the source, each into a Gain of its own that feeds the end:
    // the blocks point the second's input at the first's output.
    std::vector<Nodlet*> listeners;
    std::vector<GLObject*> producers;
    for (int i = 0; i < 12; ++i) {
        Nodlet* producer = make("com.tarvik.Gain", root, 100.0f, 200.0f + 80.0f * float(i));
        Body::create(canvas->scene.get(), producer, {}, 100.0, 200.0 + 80.0 * i);
        producers.push_back(bodyOf(producer));
        Nodlet* listener = make("com.tarvik.Gain", root, 300.0f, 200.0f + 80.0f * float(i));
        listeners.push_back(listener);
        ASSERT_TRUE(root->linkNodlets(link(source, 0, producer, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(producer, 0, listener, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(listener, 0, end, 0), true));
    }
    patch->settled();
    auto silenced = [&] {
        size_t n = 0;
        for (Nodlet* l : listeners)
            n += l->getSampleInput(0)[0] == Sample(0) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(silenced(), 0u);
    std::vector<size_t> counts;
    steps().beforeStep = [&] {
        const Heard h = patch->block();
        EXPECT_EQ(h.result, BlockFrame::Ran);
        EXPECT_EQ(h.direct, h.level);
        counts.push_back(silenced());
    };
    ASSERT_TRUE(history->submit(
        new CutSelectionCommand(root, producers, instance.get(), CutSelectionCommand::Delete, "Delete")));
    steps().beforeStep = nullptr;
    counts.push_back(silenced());
    EXPECT_EQ(counts.back(), listeners.size());
    for (size_t i = 1; i < counts.size(); ++i)
        ASSERT_LE(counts[i], counts[i - 1] + 1) << "step " << i << " of " << counts.size();
}

// A message shown while the paste builds its modules (here: a second audio
// device refused) waits with every block running the patch as it was; the
// paste changes nothing the end hears.
class BlockOnEveryMessage : public UserMessenger {
public:
    explicit BlockOnEveryMessage(PlayingPatch& patch) : patch_(patch), former_(UserMessenger::installed())
    {
        UserMessenger::install(this);
    }
    ~BlockOnEveryMessage() override { UserMessenger::install(former_); }
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        messages.push_back(text);
        for (int i = 0; i < 3; ++i)
            heard.push_back(patch_.block());
        return true;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { messages.push_back(message); }
    std::vector<std::string> messages;
    std::vector<Heard> heard;

private:
    PlayingPatch& patch_;
    UserMessenger* former_;
};

class RefusedPastePlaysOnTest : public PlayingEditFixture {
protected:
    void SetUp() override
    {
        PlayingEditFixture::SetUp();
        // One output-only card, as the enumeration lists it.
        auto card = std::make_unique<AudioDeviceRecord>();
        card->kind = AudioDeviceRecord::OutputOnly;
        card->uniqueName = "Speakers";
        card->displayName = "Speakers(out)";
        card->maxOutputs = 2;
        card->numSampleRates = 1;
        card->sampleRates[0] = 44100;
        card->available = card->valid = card->listed = true;
        std::vector<std::unique_ptr<AudioDeviceRecord>> cards;
        cards.push_back(std::move(card));
        DeviceManager::instance()->setAudioDevices(std::move(cards));
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        setup.audioDevices = AudioDeviceFactory::source();
        Factory::setSetup(setup);
        Factory::instance();
    }
    void TearDown() override
    {
        PlayingEditFixture::TearDown();
        Factory::destroy();
        Factory::setSetup(FactorySetup::standard());
        Factory::instance();
    }
};

TEST_F(RefusedPastePlaysOnTest, NoBlockIsSilentWhileTheRefusalWaits)
{
    LogCapture quiet;
    buildPatch(4);
    Nodlet* device = make("AudioOutput_0", root, 600.0f, 0.0f);
    ASSERT_NE(device, nullptr);
    // Last, as Select All takes it: the Gains are built before it is refused.
    std::vector<Nodlet*> modules;
    std::vector<Link> links;
    SelectionSnapshot::collect(chain, modules, links);
    modules.push_back(device);
    clipboard->setText(SelectionSnapshot::write(modules, links));
    const std::string before = patchText();
    const Heard warm = patch->settled();
    ASSERT_EQ(warm.chain, warm.level);

    BlockOnEveryMessage messages(*patch);
    history->submit(new PasteSelectionCommand(root, instance.get()));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages.front().find("Only one audio device on the patchbay at the same time"),
              std::string::npos)
        << messages.messages.front();
    ASSERT_FALSE(messages.heard.empty());
    for (const Heard& h : messages.heard) {
        ASSERT_EQ(h.result, BlockFrame::Ran) << "a silent block at level " << h.level;
        EXPECT_EQ(h.chain, h.level);
        EXPECT_EQ(h.direct, h.level);
    }
    const Heard after = patch->settled();
    ASSERT_EQ(after.result, BlockFrame::Ran);
    EXPECT_EQ(after.chain, after.level);
    EXPECT_EQ(after.direct, after.level);
    EXPECT_NE(patchText(), before) << "the Gains are pasted";
}

} // namespace
} // namespace tarvik::test
