// A cable made inside a DSP or polyphony adapter whose group holds a Gain on
// a DSP worker, the command undone, redone and undone again, the editor
// descheduled in every step: blocks on their own thread hear every block of
// the untouched chain, on one core too, and the adapter plays exactly as
// before once the edits are over.
#include "editor/commands/AdapterPatchFixture.h"
#include "editor/commands/PlayingPatch.h"
#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "engine/NodletRunState.h"
#include "model/module/WrapperNodlet.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/mixing/Gain.h"
#include "modules/math/Constant.h"
#include "support/AdapterWorkers.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik::test {
namespace adapter_workers_play_on_test {

struct Adapting {
    const char* name;
    std::function<wxCommand*(CommandFixture& f, NodletGroup* group)> adapt;
};

void PrintTo(const Adapting& adapting, std::ostream* out)
{
    *out << adapting.name;
}

// The DSP adapter at the patch's rate, sample by sample: no resampler
// stands between the Gain and what reads the adapter.
const Adapting kAdaptings[] = {
    {"Polyphonize",
     [](CommandFixture& f, NodletGroup* group) -> wxCommand* {
         return new PolyphonizeCommand(f.root, group, f.instance.get(), 2, 0, 0, false);
     }},
    {"DSPAdapt",
     [](CommandFixture& f, NodletGroup* group) -> wxCommand* {
         return new DSPAdaptCommand(f.root, group, f.instance.get(), false, 1.0);
     }},
};

void setValue(Nodlet& module, int32_t id, double value)
{
    Parameter* parameter = module.getParameter(id);
    ASSERT_TRUE(parameter);
    module.setParameterDouble(parameter, value);
    module.fireParameterUpdate(parameter, true);
}

// The patch of PlayingPatch, whose blocks also read the adapter's reader
// as its driver would, unless a block leaves it for a step.
class ReadingPatch : public PlayingPatch {
public:
    ReadingPatch(NodletInstance& instance, TestModule& source, TestModule& end, TestModule& sink,
                 std::atomic<Sample>& heard)
        : PlayingPatch(instance, source, end), sink_(sink), heard_(heard)
    {
    }
    void blockOutput(uint64_t stamp) override
    {
        PlayingPatch::blockOutput(stamp);
        if (!endLeftForStep(sink_, stamp))
            heard_.store(sink_.samplePorts().in(0)[sink_.dsp().bufferSize - 1]);
    }

private:
    TestModule& sink_;
    std::atomic<Sample>& heard_;
};

// The patch of AdapterPatchFixture, its group holding a Constant (0.5) into
// a Gain (0.5) into both its outputs, and a spare Gain that nothing reads,
// made an adapter; a note into the adapter every block, its output read by
// a module of its own. Every Gain the adapter's groups hold that the
// Constant feeds is on a worker (putOutputMembersOnAWorker).
class AdapterWorkersPlayOnTest : public AdapterPatchFixture,
                                 public ::testing::WithParamInterface<std::tuple<Adapting, bool>> {
protected:
    void SetUp() override
    {
        AdapterPatchFixture::SetUp();
        Nodlet* tone = make("com.tarvik.Constant", group);
        Nodlet* gain = make("com.tarvik.Gain", group, 150.0f);
        make("com.tarvik.Gain", group, 300.0f);
        setValue(*tone, Constant::Value, 0.5);
        setValue(*gain, Gain::Amplitude, 0.5);
        ASSERT_TRUE(group->linkNodlets(link(tone, 0, gain, 0), true));
        for (int out : {0, 1})
            ASSERT_TRUE(group->linkNodlets(link(gain, 0, group, out), true));
        TestModule* notes = add(new TestModule(), 0, 1, SignalMIDI);
        notes->onProcess = [](TestModule& self) {
            MIDIEvent on;
            on.status = 0x90;
            on.data1 = 60;
            on.data2 = 100;
            self.midiPorts().out(0).assign(1, on);
        };
        sink = add(new TestModule(), 2, 0);
        sink->drivenEnd();
        linkGroup(notes, sink);
        ASSERT_TRUE(history->submit(std::get<0>(GetParam()).adapt(*this, group)));
        ASSERT_NE(adapter(), nullptr);
        putOutputMembersOnAWorker(*dynamic_cast<WrapperNodlet*>(adapter()), worked, runGroups);
        ASSERT_FALSE(HasFatalFailure());
        patch = std::make_unique<ReadingPatch>(*instance, *source, *end, *sink, heard);
        patch->settled();
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.chain, warm.level);
        ASSERT_EQ(heard.load(), Sample(0.25)) << "the Gain on the worker plays";
    }
    void TearDown() override
    {
        patch.reset();
        releaseAdapterWorkers(worked, runGroups);
        AdapterPatchFixture::TearDown();
    }

    TestModule* sink = nullptr;
    std::atomic<Sample> heard{-1};
    std::vector<Nodlet*> worked;
    std::vector<NodletGroup*> runGroups;
    std::unique_ptr<ReadingPatch> patch;
};

TEST_P(AdapterWorkersPlayOnTest, ACableInsideTheAdapterPlaysOnWhileTheEditorSleepsInEveryStep)
{
    LogCapture quiet;
    NodletGroup* inner = runGroups[0];
    std::vector<Nodlet*> members;
    inner->getChildren(members);
    Nodlet* spare = nullptr;
    for (Nodlet* m : members)
        if (m != worked[0] && dynamic_cast<Gain*>(m))
            spare = m;
    ASSERT_NE(spare, nullptr);
    const SleepyRun run = playBesideSleepyEdits(
        *patch, static_cast<SteppedInstance&>(*instance).steps, std::get<1>(GetParam()),
        [&] {
            const Link inside = link(worked[0], 0, spare, 0);
            return history->submit(new LinkNodletsBundleCommand(inner, {inside}, instance.get())) &&
                   history->undo() && history->redo() && history->undo();
        },
        [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
    ASSERT_TRUE(run.edited);
    EXPECT_GT(run.sleeps, 3);
    EXPECT_GT(run.ran, 10);
    EXPECT_TRUE(run.silent.empty()) << run.silent.size() << " of " << run.ran
                                    << " blocks of the untouched chain not heard, the first at level "
                                    << run.silent.front().level
                                    << (run.silent.front().result == BlockFrame::Ran ? "" : " (not run)");
    heard.store(-1);
    const Heard after = patch->settled();
    EXPECT_EQ(after.chain, after.level);
    EXPECT_EQ(heard.load(), Sample(0.25)) << "the adapter plays as before";
    for (Nodlet* m : worked)
        EXPECT_TRUE(NodletRunState::of(*m).walkedItem.load()) << "still its group's walk's worker item";
}

INSTANTIATE_TEST_SUITE_P(Cores, AdapterWorkersPlayOnTest,
                         ::testing::Combine(::testing::ValuesIn(kAdaptings), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OneCore" : "AllCores");
                         });

} // namespace adapter_workers_play_on_test
} // namespace tarvik::test
