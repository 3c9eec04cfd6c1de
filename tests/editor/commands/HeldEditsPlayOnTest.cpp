// The edits that hold the engine's recompiling (deleting, grouping and
// pasting a selection, and their undos) leave the patch playing: every
// block run while such a command runs, and while a message it raises waits,
// hears the patch as it was before the command, and the blocks after it the
// patch as it is now.
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/block/BlockFrame.h"
#include "devices/manager/AudioDeviceRecord.h"
#include "devices/manager/DeviceManager.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroupListener.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// What the patch's end heard in one block: its input from the chain of
// Gains and its input straight from the source, with the source's level.
struct Heard {
    BlockFrame::Result result = BlockFrame::Busy;
    Sample chain = -1;
    Sample direct = -1;
    Sample level = 0;
};

// Runs the patch's blocks as a device's driver would and reads the end's
// gathered inputs; the source plays a new level every block.
class PlayingPatch : public BlockIO {
public:
    PlayingPatch(NodletInstance& instance, TestModule& source, TestModule& end)
        : instance_(instance), source_(source), end_(end)
    {
    }
    Heard block()
    {
        source_.outputLevel = Sample(++level_);
        heard_ = Heard{};
        heard_.level = source_.outputLevel;
        heard_.result = BlockFrame::run(instance_, this);
        return heard_;
    }
    // The block's last samples: a Gain built anew fades in over its first
    // few milliseconds.
    void blockOutput(uint64_t) override
    {
        const uint32_t last = end_.dsp().bufferSize - 1;
        heard_.chain = end_.samplePorts().in(0)[last];
        heard_.direct = end_.samplePorts().in(1)[last];
    }
    // The last of enough blocks for every fade to end.
    Heard settled()
    {
        for (int i = 0; i < 7; ++i)
            block();
        return block();
    }

private:
    NodletInstance& instance_;
    TestModule& source_;
    TestModule& end_;
    Heard heard_;
    int level_ = 0;
};

// Runs a block at every change of the root group's children: in the middle
// of the command that makes them.
class BlockOnEveryChange : public NodletGroupListener {
public:
    explicit BlockOnEveryChange(PlayingPatch& patch) : patch_(patch) {}
    void groupChanged(const NodletGroupEvent& event) override
    {
        if (event.kind == NodletGroupEvent::ChildAdded || event.kind == NodletGroupEvent::ChildRemoved)
            heard.push_back(patch_.block());
    }
    std::vector<Heard> heard;

private:
    PlayingPatch& patch_;
};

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

class PlayingEditFixture : public CommandFixture {
protected:
    void SetUp() override
    {
        // Before the instance, which it keeps a record for.
        DeviceManager::destroy();
        DeviceManager::instance();
        CommandFixture::SetUp();
    }
    void TearDown() override
    {
        CommandFixture::TearDown();
        DeviceManager::destroy();
    }
    // A source, a chain of Gains from it into the end's first input, and a
    // cable from the source straight into the end's second input.
    void buildPatch(int gains)
    {
        source = add(new TestModule("com.tarvik.test.Source"), 0, 1);
        end = add(new TestModule("com.tarvik.test.End"), 2, 0);
        end->drivenEnd();
        Nodlet* previous = source;
        for (int i = 0; i < gains; ++i) {
            Nodlet* gain = make("com.tarvik.Gain", root, float(i % 10 * 150), float(i / 10 * 80));
            Body::create(canvas->scene.get(), gain, {}, 100.0, 20.0);
            chain.push_back(bodyOf(gain));
            const Link cable = link(previous, 0, gain, 0);
            ASSERT_TRUE(root->linkNodlets(cable, true));
            if (previous != source)
                new Cable(canvas->scene.get(), cable);
            previous = gain;
        }
        ASSERT_TRUE(root->linkNodlets(link(previous, 0, end, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(source, 0, end, 1), true));
        patch = std::make_unique<PlayingPatch>(*instance, *source, *end);
    }
    TestModule* add(TestModule* module, uint32_t inputs, uint32_t outputs)
    {
        module->pins(SignalSample, inputs, outputs);
        module->init(instance.get(), root->getDSPInfo());
        root->addNodlet(module);
        return module;
    }
    // The blocks of one step, and one after it: all run; during the step
    // the end hears the patch as it was, after it as it is.
    void expectPlaysOn(const std::function<bool()>& step, bool chainBefore, bool chainAfter, const char* what)
    {
        SCOPED_TRACE(what);
        BlockOnEveryChange during(*patch);
        root->addListener(&during);
        ASSERT_TRUE(step());
        root->removeListener(&during);
        EXPECT_FALSE(during.heard.empty());
        for (const Heard& h : during.heard) {
            ASSERT_EQ(h.result, BlockFrame::Ran) << "a silent block at level " << h.level;
            EXPECT_EQ(h.direct, h.level);
            EXPECT_EQ(h.chain, chainBefore ? h.level : Sample(0)) << "at level " << h.level;
        }
        const Heard after = patch->settled();
        ASSERT_EQ(after.result, BlockFrame::Ran);
        EXPECT_EQ(after.direct, after.level);
        EXPECT_EQ(after.chain, chainAfter ? after.level : Sample(0));
    }

    TestModule* source = nullptr;
    TestModule* end = nullptr;
    std::vector<GLObject*> chain;
    std::unique_ptr<PlayingPatch> patch;
};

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
