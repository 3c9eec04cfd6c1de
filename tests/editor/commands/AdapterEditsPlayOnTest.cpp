// The commands that put a DSP or polyphony adapter in the place of a group
// the patch plays, and take it away again, leave the rest of the patch
// playing: blocks on their own thread hear every block of a cable no edit
// touches while the editor is descheduled in every step of the commands and
// their undos, on one core too.
#include "editor/commands/AdapterPatchFixture.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/PlayingPatch.h"
#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/DSPUnAdaptCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/adapters/UnPolyphonizeCommand.h"
#include "engine/DSPAdapter.h"
#include "model/module/WrapperNodlet.h"
#include "model/parameters/Parameter.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "modules/math/Constant.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik::test {
namespace {

struct AdapterEdit {
    const char* name;
    // The command that puts an adapter in the group's place, and the one
    // that takes the adapter apart again.
    std::function<wxCommand*(CommandFixture& f, NodletGroup* group)> adapt;
    std::function<wxCommand*(CommandFixture& f, Nodlet* adapter)> unadapt;
};

void PrintTo(const AdapterEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

const AdapterEdit kEdits[] = {
    {"DSPAdapt",
     [](CommandFixture& f, NodletGroup* group) -> wxCommand* {
         return new DSPAdaptCommand(f.root, group, f.instance.get(), true, 2.0);
     },
     [](CommandFixture& f, Nodlet* adapter) -> wxCommand* {
         return new DSPUnAdaptCommand(f.root, dynamic_cast<DSPAdapter*>(adapter), f.instance.get(), true, 2.0);
     }},
    {"Polyphonize",
     [](CommandFixture& f, NodletGroup* group) -> wxCommand* {
         return new PolyphonizeCommand(f.root, group, f.instance.get(), 2, 0, 0, false);
     },
     [](CommandFixture& f, Nodlet* adapter) -> wxCommand* {
         return new UnPolyphonizeCommand(f.root, dynamic_cast<PolyphonicNodlet*>(adapter), f.instance.get());
     }},
};

// The group's two sample outputs into a module of their own.
class AdapterEditsPlayOnTest : public AdapterPatchFixture,
                               public ::testing::WithParamInterface<std::tuple<AdapterEdit, bool>> {
protected:
    void SetUp() override
    {
        AdapterPatchFixture::SetUp();
        TestModule* notes = add(new TestModule(), 0, 1, SignalMIDI);
        TestModule* sink = add(new TestModule(), 2, 0);
        // It reads what it is fed, whatever feeds it in the walk a block runs.
        sink->onProcess = [this](TestModule& self) {
            for (Sample* in : self.samplePorts().inputs())
                for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                    sinkHeard += in[k];
        };
        linkGroup(notes, sink);
        patch = std::make_unique<PlayingPatch>(*instance, *source, *end);
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.chain, warm.level);
    }
    // The adapter made, the command undone and redone; the adapter taken
    // apart, that undone and redone: the editor asleep at the end of every
    // step under the lock.
    void editAsleep()
    {
        const auto& [edit, oneCore] = GetParam();
        const size_t kept = children().size();
        const SleepyRun run = playBesideSleepyEdits(
            *patch, static_cast<SteppedInstance&>(*instance).steps, oneCore,
            [&] {
                return history->submit(edit.adapt(*this, group)) && history->undo() && history->redo() &&
                       adapter() && history->submit(edit.unadapt(*this, adapter())) && history->undo() &&
                       history->redo();
            },
            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
        ASSERT_TRUE(run.edited);
        EXPECT_EQ(children().size(), kept);
        EXPECT_EQ(root->getNodlet(group->getUID()), group) << "the group is back";
        EXPECT_GT(run.sleeps, 10);
        EXPECT_GT(run.ran, 10);
        EXPECT_TRUE(run.silent.empty()) << run.silent.size() << " of " << run.ran
                                        << " blocks silent, the first at level " << run.silent.front().level
                                        << (run.silent.front().result == BlockFrame::Ran ? "" : " (not run)");
        const Heard after = patch->settled();
        EXPECT_EQ(after.direct, after.level);
    }

    Sample sinkHeard = 0;
    std::unique_ptr<PlayingPatch> patch;
};

TEST_P(AdapterEditsPlayOnTest, EveryBlockPlaysWhileTheEditorSleepsInEveryStep)
{
    LogCapture quiet;
    editAsleep();
}

INSTANTIATE_TEST_SUITE_P(Cores, AdapterEditsPlayOnTest, ::testing::Combine(::testing::ValuesIn(kEdits), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OneCore" : "AllCores");
                         });

// The patch of PlayingPatch, whose blocks also read a second end as its
// driver would, unless a block leaves it for a step: counting the blocks
// in which it heard silence.
class HearingPatch : public PlayingPatch {
public:
    HearingPatch(NodletInstance& instance, TestModule& source, TestModule& end, TestModule& sink)
        : PlayingPatch(instance, source, end), sink_(sink)
    {
    }
    void blockOutput(uint64_t stamp) override
    {
        PlayingPatch::blockOutput(stamp);
        if (endLeftForStep(sink_, stamp))
            return;
        const Sample heard = sink_.samplePorts().in(0)[sink_.dsp().bufferSize - 1];
        lastHeard.store(heard);
        if (heard == 0)
            silent.fetch_add(1);
        else if (heard > Sample(0.5))
            loud.fetch_add(1);
    }
    std::atomic<Sample> lastHeard{-1};
    std::atomic<int> silent{0};
    // Blocks that heard more than one voice's tone.
    std::atomic<int> loud{0};

private:
    TestModule& sink_;
};

// A group the patch plays (a note into it every block, a tone into both its
// outputs) into a module that reads it, beside the source and the end.
class ToneGroupFixture : public AdapterPatchFixture {
protected:
    void SetUp() override
    {
        AdapterPatchFixture::SetUp();
        // A type the voices' clones are made of too.
        Nodlet* tone = make("com.tarvik.Constant", group);
        Parameter* value = tone->getParameter(Constant::Value);
        ASSERT_TRUE(value);
        tone->setParameterDouble(value, 0.5);
        tone->fireParameterUpdate(value, true);
        ASSERT_TRUE(group->linkNodlets(link(tone, 0, group, 0), true));
        ASSERT_TRUE(group->linkNodlets(link(tone, 0, group, 1), true));
        TestModule* notes = add(new TestModule(), 0, 1, SignalMIDI);
        notes->onProcess = [](TestModule& self) {
            self.midiPorts().out(0).clear();
            MIDIEvent on;
            on.status = 0x90;
            on.data1 = 60;
            on.data2 = 100;
            self.midiPorts().out(0).push_back(on);
        };
        TestModule* sink = add(new TestModule(), 2, 0);
        sink->drivenEnd();
        linkGroup(notes, sink);
        patch = std::make_unique<HearingPatch>(*instance, *source, *end, *sink);
    }
    // The edit run with the editor asleep at the end of every step under
    // the lock: every block of the untouched chain heard, and the reader
    // never silent, nor hearing the tone more than once.
    void hearAsleep(bool oneCore, const std::function<bool()>& edit)
    {
        patch->silent.store(0);
        patch->loud.store(0);
        const SleepyRun run = playBesideSleepyEdits(
            *patch, static_cast<SteppedInstance&>(*instance).steps, oneCore, edit,
            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
        ASSERT_TRUE(run.edited);
        EXPECT_GT(run.sleeps, 5);
        EXPECT_TRUE(run.silent.empty()) << run.silent.size() << " of " << run.ran << " blocks silent";
        EXPECT_EQ(patch->silent.load(), 0) << "blocks in which the reader heard silence, of " << run.ran;
        EXPECT_EQ(patch->loud.load(), 0) << "blocks in which it heard the tone more than once";
        patch->settled();
        EXPECT_EQ(patch->lastHeard.load(), Sample(0.5)) << "what took the other's place plays";
    }

    std::unique_ptr<HearingPatch> patch;
};

// A polyphony adapter whose voices sound, made of the group: the commands
// that take the adapter apart, and the polyphonize's undo, leave its reader
// the adapter's last block until the group plays in its place; it never
// hears the adapter go silent.
class SoundingVoicesTest : public ToneGroupFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ToneGroupFixture::SetUp();
        ASSERT_TRUE(history->submit(new PolyphonizeCommand(root, group, instance.get(), 2, 0, 0, false)));
        patch->settled();
        ASSERT_GT(patch->lastHeard.load(), Sample(0)) << "the voices sound";
        patch->silent.store(0);
    }
};

// The adapter taken apart, and (the adapter made again in between) the
// polyphonize undone: the editor asleep at the end of every step under the
// lock.
TEST_P(SoundingVoicesTest, WhatReadsTheAdapterHearsItUntilTheGroupPlaysInItsPlace)
{
    LogCapture quiet;
    auto asleep = [&](const char* what, const std::function<bool()>& edit) {
        SCOPED_TRACE(what);
        patch->silent.store(0);
        const SleepyRun run = playBesideSleepyEdits(
            *patch, static_cast<SteppedInstance&>(*instance).steps, GetParam(), edit,
            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
        ASSERT_TRUE(run.edited);
        EXPECT_EQ(adapter(), nullptr);
        EXPECT_EQ(root->getNodlet(group->getUID()), group) << "the group is back";
        EXPECT_GT(run.sleeps, 5);
        EXPECT_TRUE(run.silent.empty()) << run.silent.size() << " of " << run.ran << " blocks silent";
        EXPECT_EQ(patch->silent.load(), 0) << "blocks in which the adapter's reader heard silence, of " << run.ran;
        patch->settled();
        EXPECT_EQ(patch->lastHeard.load(), Sample(0.5)) << "the group plays in the adapter's place";
    };
    asleep("UnPolyphonize", [&] {
        return history->submit(
            new UnPolyphonizeCommand(root, dynamic_cast<PolyphonicNodlet*>(adapter()), instance.get()));
    });
    ASSERT_TRUE(history->undo());
    patch->settled();
    ASSERT_NE(adapter(), nullptr);
    asleep("Polyphonize undone", [&] { return history->undo(); });
}

INSTANTIATE_TEST_SUITE_P(Cores, SoundingVoicesTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneCore" : "AllCores"); });

// The adapters a group becomes, the DSP one run sample by sample at the
// patch's rate, so that no resampler's latency stands between.
const AdapterEdit kToneEdits[] = {
    {"Polyphonize",
     [](CommandFixture& f, NodletGroup* group) -> wxCommand* {
         return new PolyphonizeCommand(f.root, group, f.instance.get(), 2, 0, 0, false);
     },
     [](CommandFixture& f, Nodlet* adapter) -> wxCommand* {
         return new UnPolyphonizeCommand(f.root, dynamic_cast<PolyphonicNodlet*>(adapter), f.instance.get());
     }},
    {"DSPAdapt",
     [](CommandFixture& f, NodletGroup* group) -> wxCommand* {
         return new DSPAdaptCommand(f.root, group, f.instance.get(), false, 1.0);
     },
     [](CommandFixture& f, Nodlet* adapter) -> wxCommand* {
         return new DSPUnAdaptCommand(f.root, dynamic_cast<DSPAdapter*>(adapter), f.instance.get(), false, 1.0);
     }},
};

// An adapter made of the group, and (the adapter taken apart in between)
// the taking apart undone: what reads the group hears it until the adapter
// plays in its place.
class AdaptedToneTest : public ToneGroupFixture,
                        public ::testing::WithParamInterface<std::tuple<AdapterEdit, bool>> {};

TEST_P(AdaptedToneTest, WhatReadsTheGroupHearsItUntilTheAdapterPlaysInItsPlace)
{
    LogCapture quiet;
    const auto& [edit, oneCore] = GetParam();
    patch->settled();
    ASSERT_EQ(patch->lastHeard.load(), Sample(0.5)) << "the group plays";
    {
        SCOPED_TRACE("adapted");
        hearAsleep(oneCore, [&] { return history->submit(edit.adapt(*this, group)); });
    }
    ASSERT_NE(adapter(), nullptr);
    EXPECT_EQ(root->getNodlet(group->getUID()), nullptr) << "the adapter runs the group";
    ASSERT_TRUE(history->submit(edit.unadapt(*this, adapter())));
    patch->settled();
    ASSERT_EQ(adapter(), nullptr);
    {
        SCOPED_TRACE("taking apart undone");
        hearAsleep(oneCore, [&] { return history->undo(); });
    }
    EXPECT_NE(adapter(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cores, AdaptedToneTest,
                         ::testing::Combine(::testing::ValuesIn(kToneEdits), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OneCore" : "AllCores");
                         });

} // namespace
} // namespace tarvik::test
