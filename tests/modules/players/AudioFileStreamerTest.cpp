/*
 * Plays generated audio files through AudioFileStreamer and compares the output with the samples
 * written to them. A StreamerRig writes the files, opens them, presses "Play" and renders blocks,
 * and the tests read the outputs, the position and the parameters. Some effects reach the module
 * or its parameters only when the bench runs the module commands, so the order of running blocks,
 * running commands and checking matters. The list of files open for writing belongs to the shared
 * Streamer instance and outlives a single rig.
 */
#include "modules/players/StreamerRig.h"

#include "files/stream/StreamedAudioFileRead.h"
#include "model/context/OSCArgument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace tarvik {
namespace audio_file_streamer_test {

using test::StreamerRig;
using P = AudioFileStreamer;

// The values run from -0.4 to about 0.58 and repeat only after 1001 frames, because 37 and 1001
// have no common factor. Neighbouring frames therefore differ (frame 0 is -0.4, frame 1 about
// -0.364), and output shifted by a single frame is noticed.
std::vector<float> distinct(size_t frames)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>((i * 37) % 1001) / 1024.0f - 0.4f;
    return out;
}

// Picks the texts of the error messages out of the events the module has pushed and leaves other
// kinds out.
std::vector<std::string> messages(const test::ModuleBench& bench)
{
    std::vector<std::string> out;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::ErrorMessage)
            out.emplace_back(e.longText());
    return out;
}

TEST(AudioFileStreamer, OpenFailuresShowTheirTextsAndClearTheFile)
{
    test::LogCapture quiet;
    StreamerRig rig;
    const std::string good = rig.file("good.wav", {distinct(100)});
    const std::string missing = rig.files.folder / "missing.wav";
    const std::string text = rig.files.folder / "text.wav";
    std::ofstream(text) << "not audio at all";
    const std::string empty = rig.file("empty.wav", {std::vector<float>()});
    const std::string writing = rig.file("writing.wav", {distinct(10)});
    // Marks the file as being written. The list is shared by the process, so the entry is taken
    // out again after the cases.
    Streamer::instance()->addFileToOpenWriteList(writing);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {{"", ""},
                 {missing, "File not found: " + missing},
                 {text, "Can not open file header: " + text},
                 {empty, "Error opening file header: " + empty},
                 {writing, "File: " + writing + " is already opened for writing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A good file is opened before each case, so that the checks below show the failure
        // clearing a file that was really open. An empty path does the same without a message.
        rig.open(good);
        EXPECT_EQ(rig.bench.parameter(P::Frames), 100);
        rig.open(c.path);
        const std::vector<std::string> shown = messages(rig.bench);
        if (c.message.empty())
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::string>{c.message});
        EXPECT_EQ(rig.player.getStreamedFile(), nullptr);
        EXPECT_EQ(rig.player.getParameter(P::AudioFile)->getStringValue(), "");
        EXPECT_EQ(rig.bench.parameter(P::Frames), 0);
        EXPECT_EQ(rig.player.windowFileState(), 0);
        rig.bench.runModuleCommands();
    }
    Streamer::instance()->removeFileFromOpenWriteList(writing);
    // "Play" without a file springs back.
    rig.play();
    EXPECT_EQ(rig.bench.parameter(P::Play), 0);
    EXPECT_FALSE(rig.player.isPlaying());
}

TEST(AudioFileStreamer, AHigherFileRateWarnsOncePerOpen)
{
    test::LogCapture quiet;
    StreamerRig rig;
    const std::string high = rig.file("high.wav", {distinct(100)}, 48000);
    const std::string same = rig.file("same.wav", {distinct(100)}, 44100);
    rig.open(high);
    // The file's rate is above the engine's, so one message is due. The file with an equal rate,
    // opened next, must give none.
    EXPECT_EQ(messages(rig.bench),
              std::vector<std::string>{"This Audiofile has a higher sample rate (48000) than what Nodlet is currently "
                                       "set to (44100) sound quality may suffer."});
    rig.bench.runModuleCommands();
    rig.open(same);
    EXPECT_TRUE(messages(rig.bench).empty());
}

// At speed 1 an unlooped file plays exactly, across its blocks, and stops
// at its end: the rest of that block is silent, "Play" goes off, the
// position is back at 0.
TEST(AudioFileStreamer, SpeedOnePlaysTheFileExactlyAndStopsAtItsEnd)
{
    test::LogCapture quiet;
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "real time");
        StreamerRig rig(2, 64, offline);
        // The long file is for offline runs, the short one for real time. The second channel is
        // the first in reverse, so swapped channels would not go unnoticed.
        const std::vector<float> left = distinct(offline ? 100000 : 3000), right = distinct(left.size());
        std::vector<float> reversed(right.rbegin(), right.rend());
        rig.open(rig.file("long.wav", {left, reversed}));
        rig.play();
        // Two blocks beyond the whole ones take the run past the end: 3000 frames give 46 + 2
        // blocks, or 3072 samples.
        const size_t blocks = left.size() / 64 + 2;
        rig.bench.runBlocks(blocks);
        const auto& l = rig.bench.output(0);
        const auto& r = rig.bench.output(1);
        // Every frame that fits before the end in whole groups of four (the
        // cubic's two frames after the last position read stay inside).
        const size_t tail = left.size() % 64;
        // For 3000 frames the tail is 56, of which 54 / 4 * 4 = 52 are played, 2996 frames in
        // total. For 100000 the tail is 32 and 99996 are played. The subtraction is unsigned, so a
        // new length must leave a tail of at least 2.
        const size_t played = left.size() - tail + (tail - 2) / 4 * 4;
        // Differences are counted and checked once, so that a shift of the whole file gives one
        // failure and not thousands.
        size_t mismatches = 0;
        for (size_t i = 0; i < played; ++i)
            mismatches += l[i] != left[i] || r[i] != reversed[i];
        EXPECT_EQ(mismatches, 0u);
        for (size_t i = played; i < l.size(); ++i)
            ASSERT_EQ(l[i], 0) << i;
        EXPECT_FALSE(rig.player.isPlaying());
        EXPECT_EQ(rig.player.getPosition(), 0u);
        // The player itself has already stopped here; the "Play" parameter is looked at after the
        // commands have run.
        rig.bench.runModuleCommands();
        EXPECT_EQ(rig.bench.parameter(P::Play), 0);
        if (!offline) {
            // Only the real-time run must do without allocations; offline this is not asked.
            EXPECT_EQ(rig.bench.processingAllocations(), 0u);
        }
    }
}

// Looped files wrap without a seam: at speed 1 the output is the file
// repeated, also for loops shorter than one block of output; at other
// speeds it is the cubic of the file read round its loop.
TEST(AudioFileStreamer, LoopsWrapSeamlessly)
{
    test::LogCapture quiet;
    // The lengths of 5 and 50 frames are shorter than a block of 64, so one block wraps several
    // times: 64 samples at speed 1 go round 5 frames more than twelve times.
    const struct {
        size_t frames;
        double speed;
    } cases[] = {{1000, 1.0}, {50, 1.0}, {5, 1.0}, {100000, 1.0}, {1000, 1.37}, {37, 0.61}, {30, 1.9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.speed);
        StreamerRig rig(1, 64);
        const std::vector<float> f = distinct(c.frames);
        rig.open(rig.file("loop.wav", {f}));
        rig.bench.setParameter(P::LoopMode, 1);
        rig.bench.setParameter(P::Speed, c.speed);
        // Start close to the end so that the wrap comes early.
        rig.player.seek(c.frames > 300 ? c.frames - 300 : 0);
        // The position is read back after the seek and used as the start of the reference. With
        // 1000 frames it is 700, so at speed 1 the wrap comes after 300 samples.
        const double start = static_cast<double>(rig.player.getPosition());
        rig.play();
        const std::vector<Sample> out = rig.render(20);
        // The speed is rounded to float first, to match the step of the player. With the double
        // 1.37 the reference would drift away a little more at each sample.
        const auto step = static_cast<double>(static_cast<float>(c.speed));
        // Wraps an index into the file from either side. The second modulo is for negative ones,
        // where % gives a negative result: with 50 frames, -1 becomes -1, then 49, the last frame.
        auto y = [&](int64_t i) {
            const auto n = static_cast<int64_t>(c.frames);
            return static_cast<double>(f[static_cast<size_t>(((i % n) + n) % n)]);
        };
        size_t bad = 0;
        double a = start;
        for (size_t k = 0; k < out.size(); ++k, a += step) {
            const auto i = static_cast<int64_t>(std::floor(a));
            const double t = a - static_cast<double>(i);
            // Four frames around the position, wrapped round the loop, so that near the seam the
            // cubic uses frames from both ends of the file.
            const double p = y(i - 1), q = y(i), r = y(i + 1), s = y(i + 2);
            // The cubic passes through the frames themselves: t = 0 gives q and t = 1 gives r. The
            // outer frames p and s only shape the slope.
            const double c1 = 0.5 * (r - p), c2 = p - 2.5 * q + 2 * r - 0.5 * s, c3 = 0.5 * (s - p) + 1.5 * (q - r);
            const double expected = c.speed == 1.0 ? q : ((c3 * t + c2) * t + c1) * t + q;
            // At speed 1 the output must equal the frame exactly; other speeds get a small
            // tolerance for the rounding of the calculation.
            if (std::abs(out[k] - expected) > (c.speed == 1.0 ? 0.0 : 2e-5)) {
                ++bad;
                ADD_FAILURE() << "sample " << k << " position " << a << ": " << out[k] << " != " << expected;
            }
        }
        EXPECT_EQ(bad, 0u);
        EXPECT_TRUE(rig.player.isPlaying());
        // The position is kept inside the file after wrapping and does not count on past its
        // length.
        EXPECT_LT(rig.player.getPosition(), c.frames);
    }
}

// Speed 0 plays at 0.1; steps beyond what a block's margin holds are
// silent and keep the position.
TEST(AudioFileStreamer, SpeedLimits)
{
    test::LogCapture quiet;
    {
        StreamerRig rig(1, 64);
        rig.open(rig.file("a.wav", {distinct(44100 * 2)}));
        rig.bench.setParameter(P::Speed, 0);
        rig.play();
        rig.render(10);
        EXPECT_EQ(rig.player.getPosition(), 64u);  // 640 samples at 0.1
    }
    StreamerRig fast(1, 64);
    // Frames per sample are the speed times the file's rate over the engine's: 400000 / 44100 is
    // about 9.07, so the high rate reaches the limit of 16 with moderate speeds.
    fast.open(fast.file("fast.wav", {distinct(400000)}, 400000));
    fast.bench.setParameter(P::Speed, 2);  // 18.1 frames per sample
    fast.play();
    const std::vector<Sample> silent = fast.render(4);
    EXPECT_EQ(fast.player.getPosition(), 0u);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](Sample s) { return s == 0; }));
    // Just under 16, the read window would start before the block's margin.
    fast.bench.setParameter(P::Speed, 15.99 / (400000.0 / 44100.0));
    // The position still has to be 0, as this step is refused like the larger one before.
    fast.render(1);
    EXPECT_EQ(fast.player.getPosition(), 0u);
    // 15 frames per sample is accepted, so one block of 64 moves the position by about 960. The
    // check allows one frame either way because the speed is computed by division.
    fast.bench.setParameter(P::Speed, 15.0 / (400000.0 / 44100.0));
    fast.render(1);
    EXPECT_NEAR(static_cast<double>(fast.player.getPosition()), 15.0 * 64, 1.0);
}

TEST(AudioFileStreamer, OSCSetsAndSeeksWithinTheFile)
{
    test::LogCapture quiet;
    StreamerRig rig;
    const std::string path = rig.file("a.wav", {distinct(1000)});
    auto text = [](const std::string& s) {
        OSCArgument a;
        a.type = OSCArgument::String;
        a.stringValue = s;
        return a;
    };
    rig.player.oscMessage("/Patch/Player/audiofile_set", {text(path)});
    // The file is opened by a module command, so there is no streamed file to look at until the
    // commands have run.
    rig.bench.runModuleCommands();
    ASSERT_NE(rig.player.getStreamedFile(), nullptr);
    // Positions are limited to the 1000 frames of the file: 5000 and 1e30 end at 999, negative
    // numbers and NaN at 0. A fraction is cut off, so 250.7 gives 250.
    const struct {
        OSCArgument argument;
        uint64_t position;
    } seeks[] = {{{OSCArgument::Int, 500, 0, ""}, 500},   {{OSCArgument::Int, -5, 0, ""}, 0},
                 {{OSCArgument::Int, 5000, 0, ""}, 999},  {{OSCArgument::Float, 0, 250.7f, ""}, 250},
                 {{OSCArgument::Float, 0, -3.0f, ""}, 0}, {{OSCArgument::Float, 0, NAN, ""}, 0},
                 {{OSCArgument::Float, 0, 1e30f, ""}, 999}};
    for (const auto& s : seeks) {
        // Starts from a position that no case expects, so a message without effect cannot pass by
        // chance.
        rig.player.seek(123);
        rig.player.oscMessage("/Patch/Player/audiofile_seek", {s.argument});
        EXPECT_EQ(rig.player.getPosition(), s.position) << s.argument.intValue << " " << s.argument.floatValue;
    }
    // A text seek changes nothing; Home goes back to the start.
    rig.player.seek(123);
    // The bare method name is used here, without the path in front that the messages above have.
    rig.player.oscMessage("audiofile_seek", {text("12")});
    EXPECT_EQ(rig.player.getPosition(), 123u);
    rig.bench.setParameter(P::Home, 1);
    EXPECT_EQ(rig.player.getPosition(), 0u);
    std::vector<std::string> methods;
    rig.player.getOSCMethods(methods);
    EXPECT_EQ(std::vector<std::string>(methods.end() - 2, methods.end()),
              (std::vector<std::string>{"audiofile_set", "audiofile_seek"}));
    std::string help;
    EXPECT_TRUE(rig.player.getOSCMethodHelp("audiofile_seek", help));
    EXPECT_EQ(help, "Seek to a specific frame in the audio file:\n[int]");
    // Without an argument the message closes the file, again through a module command.
    rig.player.oscMessage("audiofile_set", {});
    rig.bench.runModuleCommands();
    EXPECT_EQ(rig.player.getStreamedFile(), nullptr);
}

// A file with more channels than outputs plays its first channels; outputs
// beyond a file's channels stay silent.
TEST(AudioFileStreamer, ChannelsMeetOutputs)
{
    test::LogCapture quiet;
    const std::vector<float> a(200, 0.25f), b(200, -0.5f);
    // With one output the second channel is left out and not mixed in: a sum of both would give
    // -0.25 instead of 0.25. The third output of three has no channel behind it and gives 0.
    const struct {
        int32_t outputs;
        size_t pin;
        Sample expected;
    } cases[] = {{1, 0, 0.25}, {3, 0, 0.25}, {3, 1, -0.5}, {3, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outputs << " outputs, pin " << c.pin);
        StreamerRig rig(c.outputs);
        rig.open(rig.file("two.wav", {a, b}));
        rig.play();
        rig.bench.runBlocks(1);
        EXPECT_EQ(rig.bench.output(c.pin)[10], c.expected);
    }
}

// New DSP settings open the file again for the new block size; the player
// is stopped then and plays on from the start.
TEST(AudioFileStreamer, NewSettingsOpenTheFileAgain)
{
    test::LogCapture quiet;
    StreamerRig rig(1, 64);
    const std::vector<float> f = distinct(5000);
    rig.open(rig.file("a.wav", {f}));
    const StreamedAudioFileRead* before = rig.player.getStreamedFile();
    ASSERT_NE(before, nullptr);
    // The margin is sixteen frames per sample of a block, here 1024, and has to grow to 4096 with
    // blocks of 256. That is why the file is opened again.
    EXPECT_EQ(before->margin(), 64u * 16);
    rig.bench.changeSettings(44100, 256);
    // The streamed file is asked for anew, since the pointer taken before the change may no longer
    // be valid.
    ASSERT_NE(rig.player.getStreamedFile(), nullptr);
    EXPECT_EQ(rig.player.getStreamedFile()->margin(), 256u * 16);
    EXPECT_FALSE(rig.player.isPlaying());
    rig.play();
    const std::vector<Sample> out = rig.render(2);
    // The output has to begin with frame 0 of the file, and 512 samples stay well within its 5000
    // frames.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], f[i]) << i;
}

} // namespace audio_file_streamer_test
} // namespace tarvik
