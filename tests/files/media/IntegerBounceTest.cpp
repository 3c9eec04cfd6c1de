#include "files/FileTools.h"
#include "files/media/PxAudioFile.h"
#include "files/stream/StreamFixture.h"
#include "files/stream/StreamedAudioFileWrite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik {
namespace {

using test::BackEnds;

// Integer files another program made, read by each back end that reads them
// and written back at the same width by each writer, hold the very sample
// data they held: the width's scale both ways, clipping only at full scale.
class IntegerBounce : public test::StreamTest {
protected:
    struct Source {
        const char* name;
        std::vector<std::string> options; // sox's width options
        int32_t bits;                      // 0: only the plain handle writes it
        int32_t recorderType;              // 0 wav, 1 aiff, 2 flac, 3 w64
    };

    // The sample data as sox decodes it, in the file's own encoding.
    static std::string sampleData(const std::string& path)
    {
        std::string raw;
        EXPECT_TRUE(test::runTool({"sox", path, "-t", "raw", "-"}, &raw)) << path;
        return raw;
    }

    // Every frame a back end reads, as floats; the file's record in format.
    static std::vector<float> readAll(RUVO::Factory& factory, const std::string& path,
                                      AudioFileFormat& format)
    {
        format.clear();
        AudioFileHandle* handle = factory.open_read(path, format, RUVO::Factory::Read);
        EXPECT_NE(handle, nullptr) << path;
        std::vector<float> samples;
        if (!handle)
            return samples;
        std::vector<float> piece(size_t(1000 * format.channels));
        for (int64_t n; (n = handle->readFloat(piece.data(), 1000)) > 0;)
            samples.insert(samples.end(), piece.begin(), piece.begin() + n * format.channels);
        factory.close(handle);
        return samples;
    }
};

TEST_F(IntegerBounce, ReadAndWrittenBackTheSampleDataIsUnchanged)
{
    const Source sources[] = {
        {"u8.wav", {"-b", "8"}, 0, 0},       {"s8.aiff", {"-b", "8"}, 0, 1},
        {"s16.wav", {"-b", "16"}, 16, 0},    {"s16.aiff", {"-b", "16"}, 16, 1},
        {"s16.flac", {"-b", "16"}, 16, 2},   {"s24.wav", {"-b", "24"}, 24, 0},
        {"s24.aiff", {"-b", "24"}, 24, 1},   {"s24.flac", {"-b", "24"}, 24, 2},
        {"s24.w64", {"-b", "24"}, 24, 3},    {"s32.wav", {}, 0, 0},
    };
    // A sine and a square at full scale (both ends of the range) and noise.
    for (const Source& s : sources) {
        if (s.options.empty())
            continue;
        std::vector<std::string> make = {"sox", "-n", "-r", "44100", "-c", "3"};
        make.insert(make.end(), s.options.begin(), s.options.end());
        make.push_back(folder / s.name);
        for (const char* word : {"synth", "0.4", "sine", "440", "square", "50", "pinknoise"})
            make.push_back(word);
        ASSERT_TRUE(test::runTool(make)) << s.name;
    }
    // 32-bit integers: float samples hold 24 bits, so the data is 24 bits
    // wide in 32-bit words.
    ASSERT_TRUE(test::runTool({"sox", folder / "s24.wav", "-b", "32", folder / "s32.wav"}));

    // Reads first, by each back end alone (the read-only one where it reads).
    struct Read {
        const Source* source;
        const char* reader;
        AudioFileFormat format;
        std::vector<float> samples;
    };
    std::vector<Read> reads;
    for (auto [reader, sndfile, bundle] : {std::tuple{"libsndfile", true, false},
                                          std::tuple{"read-only library", false, true}}) {
        BackEnds only(sndfile, bundle);
        for (const Source& s : sources) {
            Read read{&s, reader, {}, {}};
            read.samples = readAll(*only.factory, folder / s.name, read.format);
            reads.push_back(std::move(read));
        }
    }

    BackEnds writing;
    for (const Read& read : reads) {
        const Source& s = *read.source;
        SCOPED_TRACE(std::string(s.name) + " read by " + read.reader);
        ASSERT_FALSE(read.samples.empty());
        const std::string original = sampleData(folder / s.name);
        AudioFileFormat format;
        readAll(*writing.factory, folder / s.name, format);
        const int32_t channels = format.channels;
        const int64_t frames = int64_t(read.samples.size()) / channels;
        ASSERT_EQ(frames, format.frames);
        int serial = 0;
        auto bounced = [&] { return folder / ("out" + std::to_string(++serial) + "-" + s.name); };

        // The handle of the back ends, in the format of the source.
        std::string path = bounced();
        AudioFileFormat written = format;
        AudioFileHandle* handle = writing.factory->open_read(path, written, RUVO::Factory::Write);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->writeFrames(read.samples.data(), frames), frames);
        ASSERT_TRUE(writing.factory->close(handle));
        EXPECT_EQ(sampleData(path), original) << "handle";
        if (s.bits == 0)
            continue;

        // The in-memory file's writer (it knows wav, aiff and flac).
        if (s.recorderType != 3) {
            path = bounced();
            PxAudioFile file(path);
            ASSERT_TRUE(file.openForWrite(44100, s.bits, channels, 1));
            EXPECT_TRUE(file.write(read.samples.data(), frames));
            EXPECT_TRUE(file.closeHandle());
            EXPECT_EQ(sampleData(path), original) << "file writer";
        }

        // The streamed recorder.
        path = bounced();
        StreamedAudioFileWrite* recorder =
            streamer->openFileForWrite(path, s.recorderType, 1, 44100, s.bits, channels, false);
        EXPECT_TRUE(recorder->write(read.samples.data(), read.samples.size(), true));
        IORequest::createCloseRequest(recorder, true);
        EXPECT_EQ(sampleData(path), original) << "recorder";
    }
}

TEST(IntegerSamples, FloatsBecomeTheNearestStepAndClipOnlyAtFullScale)
{
    struct Case {
        float x;
        int32_t bits;
        int32_t expected; // at the width, before left-justifying
    };
    const Case cases[] = {
        {1.0f, 16, 32767},       {-1.0f, 16, -32768},     {32767.0f / 32768, 16, 32767},
        {0.5f, 16, 16384},       {-0.5f, 16, -16384},     {2.5f / 32768, 16, 2},
        {3.5f / 32768, 16, 4},   {4.0f, 16, 32767},       {-4.0f, 16, -32768},
        {1.0f, 24, 8388607},     {-1.0f, 24, -8388608},   {0x1p-23f, 24, 1},
        {1.0f, 8, 127},          {-1.0f, 8, -128},        {0.25f, 8, 32},
        {1.0f, 32, 2147483647},  {-1.0f, 32, INT32_MIN},  {0.5f, 32, 1073741824},
        {std::numeric_limits<float>::quiet_NaN(), 16, 0},
    };
    for (const Case& c : cases) {
        const int32_t sample = AudioFileHandle::pcmSample(c.x, c.bits);
        EXPECT_EQ(sample >> (32 - c.bits), c.expected) << c.x << " at " << c.bits << " bits";
        EXPECT_EQ(sample & ((c.bits < 32 ? 1 << (32 - c.bits) : 1) - 1), 0) << c.x;
    }
}

} // namespace
} // namespace tarvik
