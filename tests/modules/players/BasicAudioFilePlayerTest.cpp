/*
 * Checks the basic player by rendering blocks on a bench and comparing its output pins with values
 * worked out here. PooledWavFiles puts files into the media pool, chooseText picks one by its pool
 * name, and PlayerRig starts with trigger, gate and amplitude at 1 so that the position decides
 * what is heard. A choice takes effect when the next block or idle pass runs, so a run comes
 * between choosing and reading. Later tests count pool references around that hand-over and cover
 * the variant that picks its file by an input.
 */
#include "modules/players/BasicAudioFilePlayer.h"
#include "modules/players/PlayerFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace basic_audio_file_player_test {

using test::ModuleBench;
using test::PooledWavFiles;

// A float Sample rounds the result to about seven digits; a double one follows the double
// arithmetic of kernel() far more closely.
constexpr double kTol = sizeof(Sample) == 4 ? 2e-6 : 1e-12;

// The sine and the three-step pattern do not repeat together, so a kernel reading one frame off
// gives a different value. At scale 1 the peak stays within 0.5 + 0.2 = 0.7 of full scale.
std::vector<float> wobble(size_t frames, float scale = 1.0f)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = scale * (0.5f * std::sin(0.7f * static_cast<float>(i)) + 0.1f * static_cast<float>(i % 3));
    return out;
}

// A player on a bench with its file chosen and its inputs held constant.
struct PlayerRig {
    explicit PlayerRig(uint32_t channels = 2, int32_t variant = 0, int32_t block = 64)
        : bench(44100, block), player(bench.load(new BasicAudioFilePlayer(variant, channels)))
    {
        // Player 2 has its file index on pin 0, which moves the other inputs up by one: its
        // trigger is pin 1 and its position pin 3, against 0 and 2.
        const uint32_t first = player.isPlayer2() ? 1 : 0;
        bench.setInputConstant(first + 0, 1);  // trigger
        bench.setInputConstant(first + 1, 1);  // gate
        bench.setInputConstant(first + 3, 1);  // amplitude
    }
    void position(double p) { bench.setInputConstant(player.isPlayer2() ? 3 : 2, static_cast<Sample>(p)); }
    // The last sample of output pin after one more block.
    Sample after(size_t pin)
    {
        // Clearing first leaves just the new block on every pin, so a test can call after(0) and
        // then read output(1) or the frame count from the same block.
        bench.clearOutputs();
        bench.runBlocks(1);
        return bench.output(pin).back();
    }
    // Must stay declared before player: members are initialised in this order, and player is bound
    // to the module loaded into bench.
    ModuleBench bench;
    BasicAudioFilePlayer& player;
};

// The kernels as written in the formulas, y(k) the frame i + k.
double kernel(const std::vector<float>& f, double p, int mode)
{
    // There is no range check, so the caller keeps all frames a kernel reads inside f. The highest
    // position used, 17.875, reads up to frame 20 of 64 in mode 5.
    auto at = [&](int64_t i) { return static_cast<double>(f[static_cast<size_t>(i)]); };
    switch (mode) {
    case 0:
        return at(static_cast<int64_t>(p));
    case 1:
        return at(static_cast<int64_t>(p + 0.5));
    case 2: {
        const int64_t i = static_cast<int64_t>(p);
        const double x = p - i;
        return at(i) + (at(i + 1) - at(i)) * x;
    }
    case 3: {
        // Frame i - 1 is read, so positions below 1 are raised to 1: 0.4 gives i = 1 and x = 0,
        // which is frame 1 itself and no blend with frame 0.
        const double q = std::max(p, 1.0);
        const int64_t i = static_cast<int64_t>(q);
        const double x = q - i, m = at(i - 1), a = at(i), b = at(i + 1), c = at(i + 2);
        // At x = 0 this is a, and at x = 1 the terms in m and c cancel and leave b, so the curve
        // meets the frames without a jump.
        return a + (x / 2) * ((b - m) + x * ((m - 2 * a + b) + x * (3 * (m - c) + 9 * (b - a) +
                                                               x * (5 * (c - m) + 15 * (a - b) +
                                                                    x * (2 * (m - c) + 6 * (b - a))))));
    }
    case 4: {
        const double q = std::max(p, 1.0);
        const int64_t i = static_cast<int64_t>(q);
        const double x = q - i, m = at(i - 1), a = at(i), b = at(i + 1), c = at(i + 2);
        // c1 is the slope at frame i, taken from its two neighbours. At x = 1 the three
        // coefficients and a add up to b.
        const double c1 = (b - m) / 2, c2 = m - 2.5 * a + 2 * b - 0.5 * c, c3 = 0.5 * (c - m) + 1.5 * (a - b);
        return ((c3 * x + c2) * x + c1) * x + a;
    }
    case 5: {
        // Two frames before i are read, so the lower limit is 2 here: 0.4 and 1.6 both give frame
        // 2 with x = 0.
        const double q = std::max(p, 2.0);
        const int64_t i = static_cast<int64_t>(q);
        const double x = q - i, k = x * 0.0416666679084301;
        const double a = at(i - 2), b = at(i - 1), c = at(i), d = at(i + 1), e = at(i + 2), g = at(i + 3);
        return c + k * (2 * (a - e) + 16 * (d - b) +
                        x * (-30 * c - a - e + 16 * (d + b) +
                             x * (39 * b - 9 * a - 70 * c + 66 * d - 33 * e + 7 * g +
                                  x * (13 * a - 64 * b + 126 * c - 124 * d + 61 * e - 12 * g +
                                       x * (25 * (b - e) + 50 * (d - c) + 5 * (g - a))))));
    }
    }
    return 0.0;
}

TEST(BasicAudioFilePlayer, EveryKernelFollowsItsFormula)
{
    // Declared before the rig so that the pool outlives the player, which gives its file reference
    // back when it is destroyed.
    PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    // The right channel is the left one times -0.5, so swapped channels would not pass.
    const std::vector<float> left = wobble(64), right = wobble(64, -0.5f);
    const std::string name = files.add("w.wav", {left, right});
    ASSERT_FALSE(name.empty());
    PlayerRig rig;
    test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, name);
    for (int mode = 0; mode <= 5; ++mode) {
        rig.bench.setParameter(BasicAudioFilePlayer::Interpolation, mode);
        // 2.5 is the rounding tie, 17.875 has a large fraction, and 0.4 and 1.6 lie where the
        // wider kernels raise the position to their lower limit.
        for (double p : {2.5, 5.3, 17.875, 0.4, 1.6}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " position " << p);
            rig.position(p);
            const Sample l = rig.after(0);
            EXPECT_NEAR(l, kernel(left, p, mode), kTol);
            EXPECT_NEAR(rig.bench.output(1).back(), kernel(right, p, mode), kTol);
        }
    }
    // The named cases: truncation frame 2, rounding frame 3, linear the mean.
    rig.position(2.5);
    const double expected[] = {left[2], left[3], (left[2] + double(left[3])) / 2};
    for (int mode = 0; mode < 3; ++mode) {
        rig.bench.setParameter(BasicAudioFilePlayer::Interpolation, mode);
        EXPECT_NEAR(rig.after(0), expected[mode], kTol) << mode;
    }
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

TEST(BasicAudioFilePlayer, PositionsOutsideTheFileReadItsEnds)
{
    PooledWavFiles files;
    const std::vector<float> left = wobble(50);
    const std::string name = files.add("w.wav", {left});
    PlayerRig rig;
    test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, name);
    rig.bench.setParameter(BasicAudioFilePlayer::Interpolation, 0);
    // 50 is one past the last frame, 1e12 does not fit a 32-bit integer, and NAN compares false
    // with every limit yet has to end at frame 0.
    const struct {
        double position;
        float frame;
    } cases[] = {{-10, left[0]}, {50, left[49]}, {1e12, left[49]}, {NAN, left[0]}};
    for (const auto& c : cases) {
        rig.position(c.position);
        EXPECT_NEAR(rig.after(0), c.frame, kTol) << c.position;
    }
    // With two channels the audio is on pins 0 and 1, followed by the file's frame count on pin 2
    // and its sample rate on pin 3.
    EXPECT_EQ(rig.bench.output(2).back(), 50);
    EXPECT_EQ(rig.bench.output(3).back(), 44100);
}

// Trigger and gate are cut toward zero: trigger 1 starts, gate 0 stops, the
// state carries from block to block.
TEST(BasicAudioFilePlayer, TriggerAndGateTruncate)
{
    PooledWavFiles files;
    const std::string name = files.add("w.wav", {std::vector<float>(100, 0.5f)});
    PlayerRig rig;
    test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, name);
    rig.position(10);
    // Only a trigger that cuts to exactly 1 starts, so 2 does nothing. A gate of -1 is not 0 and
    // keeps playing, while a gate of 0 wins over a trigger of 1.
    const struct {
        Sample trigger, gate;
        bool before, after;
    } cases[] = {{1.5, 1, false, true}, {2, 1, false, false}, {0.99, 1, false, false},
                 {0, 0.5, true, false}, {0, -1, true, true},  {1, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trigger " << c.trigger << " gate " << c.gate);
        // Set the state first with a clean start or stop.
        rig.bench.setInputConstant(0, c.before ? 1 : 0);
        rig.bench.setInputConstant(1, c.before ? 1 : 0);
        rig.after(0);
        EXPECT_EQ(rig.player.isPlaying(), c.before);
        rig.bench.setInputConstant(0, c.trigger);
        rig.bench.setInputConstant(1, c.gate);
        // The file is 0.5 throughout and the amplitude is 1, so the output itself tells whether
        // the player runs.
        EXPECT_EQ(rig.after(0), c.after ? 0.5 : 0.0);
        EXPECT_EQ(rig.player.isPlaying(), c.after);
    }
}

// A mono file goes to the first two outputs only. Otherwise channel k goes to output k, surplus
// file channels are dropped and surplus outputs stay silent.
TEST(BasicAudioFilePlayer, FileChannelsMapOntoTheOutputs)
{
    PooledWavFiles files;
    const std::string mono = files.add("mono.wav", {std::vector<float>(20, 0.25f)});
    std::vector<std::vector<float>> six;
    for (int c = 0; c < 6; ++c)
        six.push_back(std::vector<float>(20, 0.1f * static_cast<float>(c + 1)));
    const std::string sixName = files.add("six.wav", six);
    const struct {
        uint32_t channels;
        std::string file;
        std::vector<double> outputs;
    } cases[] = {{2, mono, {0.25, 0.25}},
                 {4, mono, {0.25, 0.25, 0, 0}},
                 {2, sixName, {0.1, 0.2}},
                 {8, sixName, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.file);
        PlayerRig rig(c.channels);
        test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, c.file);
        rig.position(3);
        rig.after(0);
        // The tolerance is wider than a double kTol because the file holds floats, and 0.1f
        // differs from 0.1 by about 1.5e-9.
        for (size_t k = 0; k < c.outputs.size(); ++k)
            EXPECT_NEAR(rig.bench.output(k).back(), c.outputs[k], 1e-6) << k;
        EXPECT_EQ(rig.bench.output(c.channels).back(), 20);
    }
}

// A new choice is taken over at the next block start: the old file sounds
// to the end of its block; "None" silences and reports no frames and the
// patch's rate. References follow the hand-over.
TEST(BasicAudioFilePlayer, ChoicesAreTakenOverBetweenBlocksAndHoldReferences)
{
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(30, 0.5f)});
    const std::string b = test::poolAtRate(files, "b.wav", 48000, {std::vector<float>(40, -0.5f)});
    const std::string aPath = files.folder / "a.wav", bPath = files.folder / "b.wav";
    {
        PlayerRig rig;
        rig.position(1);
        test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, a);
        // The reference is taken at the choice itself, before any block runs, so the pool cannot
        // drop a file that is still waiting to be taken over.
        EXPECT_EQ(files.pool->getRefCount(aPath), 1);
        EXPECT_EQ(rig.player.currentFile(), nullptr);
        EXPECT_EQ(rig.after(0), 0.5);
        test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, b);
        EXPECT_EQ(files.pool->getRefCount(bPath), 1);
        EXPECT_EQ(rig.after(0), -0.5);
        // The old file's reference goes once the block has switched to b.
        EXPECT_EQ(files.pool->getRefCount(aPath), 0);
        EXPECT_EQ(rig.bench.output(2).back(), 40);
        EXPECT_EQ(rig.bench.output(3).back(), 48000);
        // Unpooled names and "None" are no file.
        for (const char* none : {"        None", "missing.wav"}) {
            test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, none);
            EXPECT_EQ(rig.after(0), 0);
            EXPECT_EQ(rig.bench.output(2).back(), 0);
            EXPECT_EQ(rig.bench.output(3).back(), 44100);
        }
        EXPECT_EQ(files.pool->getRefCount(bPath), 0);
        // A choice the processing thread never took is given back at the next.
        test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, a);
        test::chooseText(rig.bench, BasicAudioFilePlayer::AudioFile, b);
        // No block ran between the two choices, so a was replaced while still waiting.
        EXPECT_EQ(files.pool->getRefCount(aPath), 0);
        EXPECT_EQ(files.pool->getRefCount(bPath), 1);
        // A player not processed takes its file over on the idle pass.
        rig.bench.runIdle();
        EXPECT_NE(rig.player.currentFile(), nullptr);
        // The pool refuses to remove a file while a reference is held; after the rig is gone the
        // same call succeeds.
        EXPECT_FALSE(files.pool->removeFile(bPath));
        EXPECT_EQ(rig.bench.processingAllocations(), 0u);
    }
    EXPECT_EQ(files.pool->getRefCount(bPath), 0);
    EXPECT_TRUE(files.pool->removeFile(bPath));
}

TEST(BasicAudioFilePlayer, ChoicesFollowThePool)
{
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(10, 0.5f)});
    ModuleBench bench;
    bench.load(new BasicAudioFilePlayer(0, 2));
    // The same Parameter is asked each time, so its list has to follow the pool without the module
    // being loaded again.
    Parameter* p = bench.module().getParameter(BasicAudioFilePlayer::AudioFile);
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", a}));
    const std::string b = files.add("b.wav", {std::vector<float>(10, 0.5f)});
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", a, b}));
    EXPECT_TRUE(files.pool->removeFile(files.folder / "a.wav"));
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", b}));
}

// The player 2 picks its file by the index input, sample by sample; without
// a file a trigger is not remembered.
TEST(BasicAudioFilePlayer, Player2FollowsItsIndexInput)
{
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(30, 0.25f)});
    const std::string b = files.add("b.wav", {std::vector<float>(30, 0.75f)});
    PlayerRig rig(2, 1, 8);
    rig.position(2);
    // One value for each sample of the 8-frame block. Indices count the pool's files from 0, here
    // a and b, so 5 and -1 select no file and give silence.
    std::vector<Sample> index = {0, 0, 1, 1, 5, 5, -1, 0};
    rig.bench.setInput(0, index);
    rig.bench.runBlocks(1);
    const std::vector<Sample> expected = {0.25, 0.25, 0.75, 0.75, 0, 0, 0, 0.25};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rig.bench.output(0)[i], expected[i]) << i;
    EXPECT_EQ(rig.bench.output(2)[4], 0);
    // Index 0 occurs at the start and again at the end of the block, yet a is referenced just
    // once.
    EXPECT_EQ(files.pool->getRefCount(files.folder / "a.wav"), 1);
    // Without a file gate and trigger change nothing: stopped with a file,
    // triggered without one, then back to a file without a trigger.
    const struct {
        Sample index, trigger, gate;
        bool playing;
    } steps[] = {{0, 0, 0, false}, {9, 1, 1, false}, {9, 0, 0, false}, {0, 0, 1, false}, {0, 1, 1, true},
                 {9, 0, 0, true}};
    // Index 9 has no file. The trigger in step two must not start playback at step four, and the
    // gate of 0 in the last step must not stop what step five started.
    for (const auto& s : steps) {
        rig.bench.setInputConstant(0, s.index);
        rig.bench.setInputConstant(1, s.trigger);
        rig.bench.setInputConstant(2, s.gate);
        rig.bench.runBlocks(1);
        EXPECT_EQ(rig.player.isPlaying(), s.playing) << s.index << " " << s.trigger << " " << s.gate;
    }
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

} // namespace basic_audio_file_player_test
} // namespace tarvik
