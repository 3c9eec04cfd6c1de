/*
 * Drives KeyStroke and KeySender in a ModuleBench and compares what they put out with exact lists.
 * KeyStroke gets onKey calls, and its three output signals are read back as Transition values.
 * KeySender works the other way round: pulses on DownIn and UpIn end as posted key events in a
 * RecordingKeyPoster. That takes three steps in a fixed order, which the fixture's tick() bundles:
 * run a block, takeTriggers() to queue its triggers, OnIdle() to post the queue.
 */
#include "modules/param/keys/KeySender.h"
#include "modules/param/keys/KeyStroke.h"

#include "platform/keys/KeyPoster.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace key_modules_test {

using test::ModuleBench;
using Posted = RecordingKeyPoster::Posted;

// One output sample of KeyStroke. The down and up flags mark a transition, not the key, because 0
// is a key value that does occur.
struct Transition {
    Sample key, down, up;
    bool operator==(const Transition&) const = default;
};

// Scans the whole recording, not just the last block, so a test clears the outputs first when it
// wants only new transitions.
std::vector<Transition> transitions(const ModuleBench& bench)
{
    std::vector<Transition> out;
    for (size_t i = 0; i < bench.output(0).size(); ++i)
        if (bench.output(1)[i] != 0 || bench.output(2)[i] != 0)
            out.push_back({bench.output(0)[i], bench.output(1)[i], bench.output(2)[i]});
    return out;
}

TEST(KeyStroke, TransitionsComeOutInKeyOrderAtTheBlockStart)
{
    ModuleBench bench(48000, 16);
    KeyStroke& keys = bench.load(new KeyStroke);
    bench.runBlocks(1);
    EXPECT_TRUE(transitions(bench).empty());
    keys.onKey('B', true);
    keys.onKey('A', true);
    keys.onKey('C', true);
    keys.onKey('C', false);
    keys.onKey('A', true);  // repeat of a held key
    bench.clearOutputs();
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0)[0], 65);
    EXPECT_EQ(bench.output(0)[1], 66);
    // Five calls leave three transitions, sorted by key and not by call order. C went down and up
    // before a block ran, so only its release shows. The flags last one sample: the second block
    // adds nothing.
    EXPECT_EQ(transitions(bench), (std::vector<Transition>{{65, 1, 0}, {66, 1, 0}, {67, 0, 1}}));
    keys.onKey(314, true);  // an arrow key
    keys.onKey(316, true);  // the other arrow while the first is held
    keys.onKey('A', false);
    bench.clearOutputs();
    bench.runBlocks(1);
    // Both arrows come out as key 0, and the second one adds no press while the first is held.
    EXPECT_EQ(transitions(bench), (std::vector<Transition>{{0, 1, 0}, {65, 0, 1}}));
}

// More keys than samples: the rest come with the next block.
TEST(KeyStroke, TransitionsBeyondTheBlockWait)
{
    ModuleBench bench(48000, 4);
    KeyStroke& keys = bench.load(new KeyStroke);
    for (int k = 'A'; k < 'A' + 6; ++k)
        keys.onKey(k, true);
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0), (std::vector<Sample>{65, 66, 67, 68, 69, 70, 0, 0}));
}

class KeySenderTest : public ::testing::Test {
protected:
    // The recorder is a fixture member, so TearDown uninstalls it before it is destroyed. A bench
    // local to a test body is gone by then, which lets a deleted sender still post its releases
    // here.
    void SetUp() override { KeyPoster::install(&recorder); }
    void TearDown() override { KeyPoster::install(nullptr); }

    KeySender& load(ModuleBench& bench, int modifier, int key)
    {
        KeySender& sender = bench.load(new KeySender);
        bench.setParameter(KeySender::Modifier, modifier);
        bench.setParameter(KeySender::Key, key);
        return sender;
    }
    // One block through the post-clock tick, then one GUI tick.
    void tick(ModuleBench& bench, KeySender& sender)
    {
        // The block must come first, since takeTriggers() works on the triggers of the block just
        // run.
        bench.runBlocks(1);
        sender.takeTriggers();
        sender.OnIdle(66);
    }

    RecordingKeyPoster recorder;
};

TEST_F(KeySenderTest, ModifierWrapsTheKey)
{
    ModuleBench bench(48000, 8);
    KeySender& sender = load(bench, 4, 1);  // COMMAND, "a"
    bench.setInput(KeySender::DownIn, {0, 1, 0, 0, 0, 0, 0, 0});
    // Sample 10 lies in the second block of 8, so the first tick sees only the press.
    bench.setInput(KeySender::UpIn, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    tick(bench, sender);
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{55, true}, {0, true}}));
    tick(bench, sender);
    // Releases run in reverse: the key goes up before the modifier that wraps it.
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{55, true}, {0, true}, {0, false}, {55, false}}));
}

TEST_F(KeySenderTest, ReleasesWhatItPressed)
{
    ModuleBench bench(48000, 8);
    KeySender& sender = load(bench, 3, 27);  // SHIFT, "0"
    bench.setInput(KeySender::DownIn, {1});
    tick(bench, sender);
    bench.setParameter(KeySender::Key, 80);  // F13 chosen while "0" is down
    bench.setParameter(KeySender::Modifier, 0);
    bench.setInput(KeySender::UpIn, std::vector<Sample>{0, 0, 0, 0, 0, 0, 0, 0, 1});
    tick(bench, sender);
    // The releases carry 29 and 56, the codes that were pressed, although other choices were set
    // in between.
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{56, true}, {29, true}, {29, false}, {56, false}}));

    recorder.clear();
    std::vector<Sample> third(24, 0);
    // Sample 17 is 2 * 8 + 1, the second sample of the third block. The new choices apply from
    // this press on.
    third[17] = 1;
    bench.setInput(KeySender::DownIn, third);
    tick(bench, sender);
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{105, true}}));
    sender.setProcessingMode(Nodlet::ModeMute, false);
    sender.OnIdle(66);
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{105, true}, {105, false}})) << "muted: let go";
}

TEST_F(KeySenderTest, DeletionLetsGo)
{
    {
        ModuleBench bench(48000, 8);
        KeySender& sender = load(bench, 2, 51);  // CTRL, "SPACE"
        bench.setInput(KeySender::DownIn, {1});
        tick(bench, sender);
    }
    // No up trigger was sent; leaving the inner scope destroys the sender, and that posts both
    // releases.
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{59, true}, {49, true}, {49, false}, {59, false}}));
}

TEST_F(KeySenderTest, HeldInputQueuesEverySampleAndMutedIgnores)
{
    ModuleBench bench(48000, 512);
    KeySender& sender = load(bench, 0, 2);  // "b"
    bench.setInputConstant(KeySender::DownIn, 1.0);
    bench.runBlocks(1);
    sender.takeTriggers();
    // There is no edge detection: a held input counts as a press on each of the 512 samples.
    EXPECT_EQ(sender.queuedTransitions(), 512u);
    sender.OnIdle(66);
    EXPECT_EQ(recorder.posted().size(), 512u);
    EXPECT_EQ(sender.queuedTransitions(), 0u);
    for (int b = 0; b < 20; ++b) {
        bench.runBlocks(1);
        sender.takeTriggers();
    }
    EXPECT_EQ(sender.queuedTransitions(), KeySender::kQueued);
    // The queue was empty before the loop, so of 20 * 512 = 10240 presses kQueued stay and the
    // remainder is counted as dropped.
    EXPECT_EQ(sender.droppedTransitions(), 20u * 512u - KeySender::kQueued);
    sender.OnIdle(66);
    recorder.clear();
    sender.setProcessingMode(Nodlet::ModeMute, false);
    bench.runBlocks(1);
    sender.takeTriggers();
    sender.OnIdle(66);
    // The input is still 1 in the muted block but queues no press. Many presses of one key need a
    // single release.
    EXPECT_EQ(recorder.posted(), (std::vector<Posted>{{11, false}})) << "only the release of the held key";
}

TEST(KeySenderChoices, CodesOfTheChoices)
{
    EXPECT_EQ(KeySender::keyCode(0), -1);
    // Code 0 is a real key, so -1 has to mark the choices without one: 0 and the out-of-range 81.
    EXPECT_EQ(KeySender::keyCode(1), 0);
    EXPECT_EQ(KeySender::keyCode(26), 6);
    EXPECT_EQ(KeySender::keyCode(44), 76);
    EXPECT_EQ(KeySender::keyCode(67), 76);
    EXPECT_EQ(KeySender::keyCode(80), 105);
    EXPECT_EQ(KeySender::keyCode(81), -1);
    EXPECT_EQ(KeySender::modifierCode(4), 55);
    KeySender sender;
    std::vector<std::string> choices = sender.getParameter(KeySender::Key)->getChoices();
    ASSERT_EQ(choices.size(), 81u);
    EXPECT_EQ(choices[37], "ARROW-LEFT");
    EXPECT_EQ(choices[63], "NUM-/");
    EXPECT_EQ(choices[80], "F13");
    // Starts at 1 because choice 0 has no key code.
    for (int i = 1; i <= 80; ++i)
        EXPECT_NE(keySymbolForCode(KeySender::keyCode(i)), 0u) << choices[static_cast<size_t>(i)];
}

} // namespace key_modules_test
} // namespace tarvik
