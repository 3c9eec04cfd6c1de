#include "files/media/PxAudioFile.h"
#include "model/context/OSCArgument.h"
#include "model/parameters/Parameter.h"
#include "modules/buffers/BasicAudioBuffer2.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarvik::test {
namespace audio_buffer2_test {

using B2 = BasicAudioBuffer2;

// Pins of a one-channel buffer.
constexpr size_t kPlainPlay = 1, kPlainSpeed = 2, kPlainRecord = 3, kPlainClear = 4;
constexpr size_t kExPlay = 1, kExPlayAt = 2, kExRecord = 3, kExRecordAt = 4, kExClear = 5;

std::vector<Sample> steps(size_t length, size_t from, size_t to, Sample value = 1.0)
{
    std::vector<Sample> s(length, 0.0);
    for (size_t k = from; k < to && k < length; ++k)
        s[k] = value;
    return s;
}

std::vector<Sample> ramp(size_t length, double start = 0.0, double step = 1.0)
{
    std::vector<Sample> s(length);
    for (size_t k = 0; k < length; ++k)
        s[k] = static_cast<Sample>(start + step * static_cast<double>(k));
    return s;
}

// Records the ramp 0..99 into a plain buffer looping over [0, 99], then
// opens the play gate at sample 128 with the given speed (null: the speed
// input has no cable). Returns the audio output from that sample on.
std::vector<Sample> loopOfHundred(ModuleBench& bench, const Sample* speed, int mode, size_t played)
{
    auto& buffer = bench.load(new B2(1, false));
    bench.setParameter(B2::OutPoint, 99);
    bench.setParameter(B2::InterpolationType, mode);
    const size_t length = 128 + played;
    bench.setInput(0, ramp(100));
    bench.setInput(kPlainRecord, steps(length, 0, 100));
    bench.setInput(kPlainPlay, steps(length, 128, length));
    if (speed) {
        buffer.channelConnectionOperation(Nodlet::Inputs, static_cast<int32_t>(kPlainSpeed), Nodlet::Connect);
        bench.setInputConstant(kPlainSpeed, *speed);
    }
    bench.runBlocks(length / bench.blockSize());
    EXPECT_EQ(bench.processingAllocations(), 0u);
    return {bench.output(0).begin() + 128, bench.output(0).end()};
}

// The plain variant's loop: the first play jumps to the loop's start (or
// end, backwards); a wrap then moves by the loop length, 99, so later
// passes run over (in, out].
TEST(BasicAudioBuffer2, PlainLoopReadsForwardBackwardAndAtHalfSpeed)
{
    {
        ModuleBench bench(44100, 64);
        // (Modes 3 to 5 read position 0 at 1 or 2: truncation shows the positions.)
        const std::vector<Sample> out = loopOfHundred(bench, nullptr, RecordBuffer::Truncation, 256);
        for (size_t k = 0; k < 100; ++k)
            ASSERT_EQ(out[k], Sample(k)) << k;
        for (size_t k = 100; k < 256; ++k)
            ASSERT_EQ(out[k], Sample(1 + (k - 100) % 99)) << k;
    }
    {
        ModuleBench bench(44100, 64);
        const Sample backwards = -1.0;
        const std::vector<Sample> out = loopOfHundred(bench, &backwards, RecordBuffer::Truncation, 256);
        for (size_t k = 0; k < 100; ++k)
            ASSERT_EQ(out[k], Sample(99 - k)) << k;
        for (size_t k = 100; k < 256; ++k)
            ASSERT_EQ(out[k], Sample(98 - (k - 100) % 99)) << k;
    }
    for (int mode : {RecordBuffer::Truncation, RecordBuffer::Linear}) {
        ModuleBench bench(44100, 64);
        const Sample half = 0.5;
        const std::vector<Sample> out = loopOfHundred(bench, &half, mode, 128);
        for (size_t k = 0; k < 120; ++k) {
            const double expected = mode == RecordBuffer::Linear ? 0.5 * static_cast<double>(k) : double(k / 2);
            ASSERT_EQ(out[k], Sample(expected)) << mode << " " << k;
        }
    }
}

// Closing the play gate silences the output while the position runs on;
// reopening continues from where it has run to.
TEST(BasicAudioBuffer2, PlainPositionRunsOnWhileThePlayGateIsClosed)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new B2(1, false));
    bench.setParameter(B2::OutPoint, 99);
    bench.setParameter(B2::InterpolationType, RecordBuffer::Truncation);
    bench.setInput(0, ramp(100));
    bench.setInput(kPlainRecord, steps(256, 0, 100));
    std::vector<Sample> gate = steps(256, 128, 138);
    for (size_t k = 158; k < 256; ++k)
        gate[k] = 1.0;
    bench.setInput(kPlainPlay, gate);
    bench.runBlocks(4);
    const std::vector<Sample>& out = bench.output(0);
    EXPECT_EQ(out[137], 9);
    for (size_t k = 138; k < 158; ++k)
        ASSERT_EQ(out[k], 0) << k;
    EXPECT_EQ(out[158], 30);
    EXPECT_EQ(out[200], 72);
    EXPECT_EQ(buffer.playPosition(), 28);  // 127 wrapped by the loop length
}

// A step longer than the loop or a speed that is not a number keeps the
// position inside the loop (and so inside the buffer).
TEST(BasicAudioBuffer2, PlainPositionStaysInsideTheLoopForAnySpeed)
{
    for (const Sample speed : {Sample(250.0), Sample(-1000.5), Sample(NAN), Sample(INFINITY)}) {
        ModuleBench bench(44100, 64);
        const std::vector<Sample> out = loopOfHundred(bench, &speed, RecordBuffer::Truncation, 128);
        auto& buffer = static_cast<B2&>(bench.module());
        EXPECT_GE(buffer.playPosition(), 0.0) << speed;
        EXPECT_LE(buffer.playPosition(), 99.0) << speed;
        for (Sample v : out)
            ASSERT_TRUE(v >= 0 && v <= 99) << speed;
    }
}

// Recording wraps round the whole buffer and every write to samples 0..6
// also lands in the guard after the count.
TEST(BasicAudioBuffer2, PlainRecordingWrapsAndFillsTheGuards)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new B2(2, false));
    bench.setParameter(B2::SizeMs, 0.19);  // 8 frames
    bench.runIdle();
    ASSERT_EQ(buffer.sampleCount(), 8u);
    bench.setInput(0, ramp(10, 1.0));
    bench.setInput(1, ramp(10, -1.0, -1.0));
    bench.setInput(2 + kPlainRecord - 1, steps(64, 0, 10));
    bench.runBlocks(1);
    const Sample* left = buffer.buffer().channel(0);
    const Sample* right = buffer.buffer().channel(1);
    const std::vector<Sample> expected = {9, 10, 3, 4, 5, 6, 7, 8, 9, 10, 3, 4, 5, 6, 7};
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(left[k], expected[k]) << k;
        EXPECT_EQ(right[k], -expected[k]) << k;
    }
    EXPECT_EQ(buffer.recordPosition(), 2);
}

// The Ex variant reads and writes where its inputs say; out-of-buffer
// positions and gates that are not exactly 1.0 do nothing.
TEST(BasicAudioBuffer2, ExPositionsGatesAndLoopOutputs)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new B2(1, true));
    bench.setParameter(B2::InPoint, 20);
    bench.setParameter(B2::OutPoint, 10);
    EXPECT_EQ(buffer.loopStart(), 10);
    EXPECT_EQ(buffer.loopEnd(), 20);
    bench.setParameter(B2::InPoint, 10);
    EXPECT_EQ(buffer.loopStart(), 10);
    EXPECT_EQ(buffer.loopEnd(), 11);

    // Block 1 records 10 * k at k = 0..7 and tries -1, the count, a
    // closed gate (0.999) and -0.5 (cut to 0, recorded last).
    const auto count = static_cast<Sample>(buffer.sampleCount());
    std::vector<Sample> at = ramp(64), gate = steps(64, 0, 13), input = ramp(64, 0, 10);
    at[8] = -1;
    at[9] = count;
    at[10] = 3;
    gate[10] = 0.999;
    at[11] = -0.5;
    input[11] = 5;
    at[12] = count - 1;
    input[12] = 7;
    bench.setInput(0, input);
    bench.setInput(kExRecordAt, at);
    bench.setInput(kExRecord, gate);
    bench.runBlocks(1);
    const Sample* y = buffer.buffer().channel(0);
    EXPECT_EQ(y[0], 5);
    EXPECT_EQ(y[3], 30);
    EXPECT_EQ(y[buffer.sampleCount()], 5);  // guard of sample 0
    EXPECT_EQ(y[buffer.sampleCount() - 1], 7);

    struct Case {
        double position;
        Sample gate;
        int mode;
        Sample expected;
    };
    const Case cases[] = {
        {2.5, 1.0, RecordBuffer::Linear, 25},       {2.5, 1.0, RecordBuffer::Truncation, 20},
        {2.5, 1.0, RecordBuffer::Rounding, 30},     {count - 0.5, 1.0, RecordBuffer::Linear, 6},
        {count, 1.0, RecordBuffer::Truncation, 0},  {-0.1, 1.0, RecordBuffer::Truncation, 0},
        {3.0, 0.999, RecordBuffer::Truncation, 0},  {3.0, 2.0, RecordBuffer::Truncation, 0},
        {3.0, 1.0, RecordBuffer::Truncation, 30},
    };
    bench.setInputConstant(kExRecord, 0);
    for (const Case& c : cases) {
        bench.setParameter(B2::InterpolationType, c.mode);
        bench.setInputConstant(kExPlayAt, static_cast<Sample>(c.position));
        bench.setInputConstant(kExPlay, c.gate);
        bench.clearOutputs();
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[5], c.expected) << c.position << " gate " << c.gate << " mode " << c.mode;
        EXPECT_EQ(bench.output(1)[5], count);
        EXPECT_EQ(bench.output(2)[5], 10);
        EXPECT_EQ(bench.output(3)[5], 11);
    }
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// A clear trigger with immediate clearing off silences playback from that
// sample until the idle pass has zeroed the buffer; with it on the buffer
// is zeroed at that sample and later samples record into it.
TEST(BasicAudioBuffer2, ClearingPendingAndImmediate)
{
    for (const bool immediate : {false, true}) {
        SCOPED_TRACE(immediate);
        ModuleBench bench(44100, 64);
        auto& buffer = bench.load(new B2(1, true));
        bench.setParameter(B2::ImmediateClearing, immediate ? 1 : 0);
        bench.setInput(0, ramp(64, 1.0));
        bench.setInput(kExRecordAt, ramp(64));
        bench.setInput(kExRecord, steps(64, 0, 64));
        bench.runBlocks(1);  // y[k] = k + 1
        std::vector<Sample> clear(128, 0.0), recordAt(128, 0.0), recordGate(128, 0.0);
        clear[64 + 10] = 1.0;
        recordAt[64 + 20] = 40;
        recordGate[64 + 20] = 1.0;
        std::vector<Sample> input(128, 0.0);
        input[64 + 20] = 99;
        bench.setInput(0, input);
        bench.setInput(kExClear, clear);
        bench.setInput(kExRecordAt, recordAt);
        bench.setInput(kExRecord, recordGate);
        bench.setInputConstant(kExPlayAt, 5);
        bench.setInputConstant(kExPlay, 1);
        bench.clearOutputs();
        bench.runBlocks(1);
        // The trigger's own sample still plays: the read comes first.
        EXPECT_EQ(bench.output(0)[10], 6);
        EXPECT_EQ(bench.output(0)[11], 0);
        EXPECT_EQ(bench.output(0)[63], 0);
        EXPECT_EQ(buffer.buffer().channel(0)[40], 99);
        EXPECT_EQ(buffer.isClearPending(), !immediate);
        EXPECT_EQ(buffer.buffer().channel(0)[5], immediate ? 0 : 6);
        bench.runIdle();
        EXPECT_FALSE(buffer.isClearPending());
        EXPECT_EQ(buffer.buffer().channel(0)[5], 0);
        EXPECT_EQ(buffer.buffer().channel(0)[40], immediate ? 99 : 0);
    }
}

// Sizing: a shrink and regrow shows the samples again; tiny sizes give two
// frames; a size out of range, or past what can be allocated, is set back
// to the allocated size (the latter with a message) and the buffer follows.
TEST(BasicAudioBuffer2, SizingShrinkRegrowTinyRefused)
{
    LogCapture log;
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new B2(2, true));
    ASSERT_EQ(buffer.sampleCount(), 220500u);
    bench.setInput(0, steps(64, 0, 1, 0.75));
    bench.setInputConstant(kExRecordAt + 1, 100000);
    bench.setInput(kExRecord + 1, steps(64, 0, 1));
    bench.runBlocks(1);

    bench.setParameter(B2::SizeMs, 1000);
    EXPECT_EQ(buffer.sampleCount(), 220500u) << "resized before the idle pass";
    bench.runIdle();
    EXPECT_EQ(buffer.sampleCount(), 44100u);
    EXPECT_EQ(bench.parameterInt(B2::OutPoint), 44099);
    EXPECT_EQ(buffer.loopEnd(), 44099);
    bench.setParameter(B2::SizeMs, 5000);
    bench.runIdle();
    EXPECT_EQ(buffer.buffer().channel(0)[100000], Sample(0.75));

    bench.setParameter(B2::SizeMs, 0.00001);
    bench.runIdle();
    EXPECT_EQ(buffer.sampleCount(), 2u);
    EXPECT_EQ(buffer.loopStart(), 0);
    EXPECT_EQ(buffer.loopEnd(), 1);

    bench.setParameter(B2::SizeMs, -3);
    EXPECT_EQ(bench.parameter(B2::SizeMs), 5000) << "set back before the idle pass";
    bench.runIdle();
    EXPECT_EQ(bench.parameter(B2::SizeMs), 5000);
    EXPECT_EQ(buffer.sampleCount(), 220500u) << "the buffer has the size the parameter shows";
    EXPECT_EQ(buffer.buffer().channel(0)[100000], Sample(0.75)) << "within its memory";
    bench.setParameter(B2::SizeMs, 0.00001);
    bench.runIdle();

    const uint64_t limit = PxAudioFile::sampleMemoryLimit();
    PxAudioFile::setSampleMemoryLimit(1 << 20);
    bench.setParameter(B2::SizeMs, 60000);
    bench.runIdle();
    PxAudioFile::setSampleMemoryLimit(limit);
    EXPECT_EQ(bench.parameter(B2::SizeMs), 5000);
    EXPECT_EQ(buffer.sampleCount(), 220500u);
    bool told = false;
    for (const InstanceEvent& e : bench.pushedEvents())
        told = told || e.kind == InstanceEvent::ErrorMessage;
    EXPECT_TRUE(told);
    EXPECT_TRUE(log.contains("not enough memory"));

    // A new rate reallocates at that rate and restarts both positions.
    bench.changeSettings(48000, 64);
    EXPECT_EQ(buffer.sampleCount(), 240000u);
    EXPECT_EQ(buffer.recordPosition(), 0);
}

// The three OSC methods follow the base's; "buffersize_set" takes an int or
// a float and resizes on the next idle pass; "filename_set" takes only a
// plain file name, which lands in the user's recordings folder;
// "buffer_clear" clears like the trigger.
TEST(BasicAudioBuffer2, OSCMethods)
{
    ScratchFolder home;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    {
        LogCapture log;
        ModuleBench bench(44100, 64);
        auto& buffer = bench.load(new B2(1, false));
        std::vector<std::string> methods;
        buffer.getOSCMethods(methods);
        ASSERT_GE(methods.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(methods.end() - 3, methods.end()),
                  (std::vector<std::string>{"buffersize_set", "filename_set", "buffer_clear"}));
        std::string help;
        ASSERT_TRUE(buffer.getOSCMethodHelp("buffersize_set", help));
        EXPECT_EQ(help, "Set the buffer size for recording (in ms) :\n[float|int]");

        OSCArgument number;
        number.type = OSCArgument::Int;
        number.intValue = 2000;
        buffer.oscMessage("/patch/buffer/buffersize_set", {number});
        EXPECT_EQ(bench.parameter(B2::SizeMs), 2000);
        EXPECT_EQ(buffer.sampleCount(), 220500u);
        bench.runIdle();
        EXPECT_EQ(buffer.sampleCount(), 88200u);
        number.type = OSCArgument::Float;
        number.floatValue = 1500.5f;
        buffer.oscMessage("/patch/buffer/buffersize_set", {number});
        EXPECT_EQ(bench.parameter(B2::SizeMs), 1500.5);
        OSCArgument text;
        text.type = OSCArgument::String;
        text.stringValue = "3000";
        buffer.oscMessage("/patch/buffer/buffersize_set", {text});
        buffer.oscMessage("/patch/buffer/buffersize_set", {});
        EXPECT_EQ(bench.parameter(B2::SizeMs), 1500.5);

        Parameter* file = buffer.getParameter(B2::File);
        Parameter* save = buffer.getParameter(B2::Save);
        EXPECT_FALSE(save->getState());
        std::string name;
        for (const char* bad : {"../take.wav", "/tmp/take.wav", "sub/take.wav", ".."}) {
            text.stringValue = bad;
            buffer.oscMessage("/patch/buffer/filename_set", {text});
            file->getValueString(name);
            EXPECT_EQ(name, "") << bad;
        }
        buffer.oscMessage("/patch/buffer/filename_set", {number});
        text.stringValue = "take.wav";
        buffer.oscMessage("/patch/buffer/filename_set", {text});
        file->getValueString(name);
        EXPECT_EQ(name, home.path() + "/Tarvik/Nodlet/Recordings/take.wav");
        EXPECT_TRUE(save->getState());

        buffer.oscMessage("/patch/buffer/buffer_clear", {});
        EXPECT_TRUE(buffer.isClearPending());
        bench.runIdle();
        EXPECT_FALSE(buffer.isClearPending());
    }
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace audio_buffer2_test
} // namespace tarvik::test
