/*
 * Checks recording to disk from start to finish: a test opens a writer through the streamer, feeds
 * it samples, closes it with a request and loads the finished file again to compare it sample by
 * sample. Sample values are computed from their index, so the expected content can be rebuilt at
 * any offset without being stored. With false as its last argument, write() collects samples in a
 * buffer that goes to the disk thread; with true, the samples are in the file when it returns. A
 * close request ends the writer's life, so its pointer is not used afterwards.
 */
#include "files/media/PxAudioFile.h"
#include "files/stream/AudioFileException.h"
#include "files/stream/StreamFixture.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "files/stream/StreamedAudioFileWrite.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace tarvik {
namespace {

using test::eventually;
using test::StreamTest;

bool writeLogHas(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Interleaved test samples: sample i of a recording.
float recorded(uint64_t i)
{
    // The remainder is cast to a signed type before 10000 is subtracted, because unsigned
    // arithmetic would wrap for small values. Results are whole numbers from -10000 to 10000 over
    // a power of two, which a float holds exactly, so tests may compare with ==. Sample 0 is
    // -10000 / 16384 = -0.6103515625. The pattern repeats only after 20001 samples, so a lost or
    // swapped piece shows up.
    return float(int64_t(i * 37 % 20001) - 10000) / 16384.0f;
}

std::vector<float> samplesFrom(uint64_t first, uint64_t count)
{
    // Callers pass data() of the returned temporary, which stays valid only until the end of the
    // calling statement.
    std::vector<float> out(count);
    for (uint64_t i = 0; i < count; ++i)
        out[i] = recorded(first + i);
    return out;
}

// The file's interleaved samples as the in-memory loader reads them.
std::vector<double> readBack(const std::string& path, AudioFileFormat* format = nullptr)
{
    PxAudioFile file(path);
    EXPECT_EQ(file.load(), PxAudioFile::Loaded);
    if (format)
        *format = file.format;
    std::vector<double> out;
    // Frames form the outer loop to restore the interleaved order from separate channels: in
    // stereo, frame 3 of channel 1 lands at index 7.
    for (uint32_t f = 0; f < file.getNumFrames(); ++f)
        for (uint32_t c = 0; c < file.getNumChannels(); ++c)
            out.push_back(double(file.getChannelData(c)[f]));
    return out;
}

class StreamedWrite : public StreamTest {};

TEST_F(StreamedWrite, TwoSecondBuffersGoToTheDiskThread)
{
    const std::string path = folder / "take.wav";
    StreamedAudioFileWrite* writer = streamer->openFileForWrite(path, 0, 1, 44100, 32, 2, false);
    // Two seconds of stereo at 44100 Hz: 44100 * 2 * 2 = 176400 samples, counted over both
    // channels.
    EXPECT_EQ(writer->bufferCapacity(), 176400u);
    EXPECT_TRUE(streamer->isFileOpenedInWrite(path));
    uint64_t next = 0;
    for (int i = 1; i <= 172; ++i) {
        ASSERT_TRUE(writer->write(samplesFrom(next, 1024).data(), 1024, false));
        next += 1024;
    }
    EXPECT_EQ(writer->filled(), 176128u);
    EXPECT_EQ(writer->pendingRequests.load(), 0);
    // The buffer holds 172 pieces of 1024, or 176128 samples. One more would make 177152, above
    // the capacity, so the buffer is handed over as it is and the whole piece starts the next one.
    // Pieces are not split, which is why 1024 is filled and 176128 written.
    ASSERT_TRUE(writer->write(samplesFrom(next, 1024).data(), 1024, false));
    next += 1024;
    EXPECT_EQ(writer->filled(), 1024u);
    ASSERT_TRUE(eventually([&] { return writer->samplesWritten() == 176128; }));
    // Three more full buffers, then the close: all of them reach the file
    // before it is closed.
    for (int i = 0; i < 3 * 173; ++i) {
        ASSERT_TRUE(writer->write(samplesFrom(next, 1024).data(), 1024, false));
        next += 1024;
    }
    // Of the 520 pieces since the first hand-over, 516 fill three buffers; the last four are still
    // buffered and reach the file only through this close. It does not wait, hence the polling
    // until the path leaves the open list.
    IORequest::createCloseRequest(writer, false);
    ASSERT_TRUE(eventually([&] { return !streamer->isFileOpenedInWrite(path); }));
    const std::vector<double> back = readBack(path);
    ASSERT_EQ(back.size(), next);
    for (uint64_t i = 0; i < next; ++i)
        ASSERT_EQ(back[i], double(recorded(i))) << i;
}

TEST_F(StreamedWrite, FormatsFollowTypeBitsAndWavexMode)
{
    struct Case {
        int32_t type, wavex, bits, channels;
        int32_t format;
        const char* line;
    };
    // Wavex 1 picks the header by content: 16-bit stereo stays plain, while 24 bits or a third
    // channel needs the extensible form. Wavex 2 forces the extensible form and 0 keeps the plain
    // one even for four channels. Type 2 has no float variant here, so 32 bits become 24-bit PCM.
    const Case cases[] = {
        {0, 1, 16, 2, AudioFileFormat::WAV | AudioFileFormat::PCM_16, " writing WAVEFORMATEX"},
        {0, 1, 24, 2, AudioFileFormat::WAVEX | AudioFileFormat::PCM_24, " writing WAVEFORMATEXTENSIBLE"},
        {0, 1, 16, 3, AudioFileFormat::WAVEX | AudioFileFormat::PCM_16, " writing WAVEFORMATEXTENSIBLE"},
        {0, 2, 16, 2, AudioFileFormat::WAVEX | AudioFileFormat::PCM_16, " writing WAVEFORMATEXTENSIBLE"},
        {0, 0, 32, 4, AudioFileFormat::WAV | AudioFileFormat::FLOAT, " writing WAVEFORMATEX"},
        {1, 1, 32, 1, AudioFileFormat::AIFF | AudioFileFormat::FLOAT, nullptr},
        {2, 1, 32, 2, AudioFileFormat::FLAC | AudioFileFormat::PCM_24, nullptr},
        {3, 1, 24, 2, AudioFileFormat::W64 | AudioFileFormat::PCM_24, nullptr},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = folder / ("f" + std::to_string(++serial));
        // The capture must exist before the open, since the header line is logged during it.
        test::LogCapture log;
        StreamedAudioFileWrite* writer =
            streamer->openFileForWrite(path, c.type, c.wavex, 48000, c.bits, c.channels, false);
        EXPECT_EQ(writer->formatRecord.format, c.format);
        if (c.line) {
            // The disk thread may log its start into the same capture.
            const auto infos = log.infos();
            EXPECT_NE(std::find(infos.begin(), infos.end(), path + c.line), infos.end());
        }
        // 0.5 reaches integer files at half scale; 1.5 stays 1.5 in float files.
        const float value = c.bits == 32 && c.type != 2 ? 1.5f : 0.5f;
        std::vector<float> frames(size_t(c.channels) * 100, value);
        EXPECT_TRUE(writer->write(frames.data(), frames.size(), true));
        // This close waits until the file is finished, so it can be read back without polling.
        IORequest::createCloseRequest(writer, true);
        AudioFileFormat format;
        const std::vector<double> back = readBack(path, &format);
        EXPECT_EQ(format.format, c.format);
        ASSERT_EQ(back.size(), frames.size());
        EXPECT_EQ(back[7], double(value));
    }
}

TEST_F(StreamedWrite, AppendGoesOnAtTheEnd)
{
    const std::string path = folder / "append.wav";
    StreamedAudioFileWrite* first = streamer->openFileForWrite(path, 0, 1, 8000, 32, 1, false);
    ASSERT_TRUE(first->write(samplesFrom(0, 10000).data(), 10000, true));
    IORequest::createCloseRequest(first, true);

    StreamedAudioFileWrite* more = streamer->openFileForWrite(path, 0, 1, 8000, 32, 1, true);
    // The frame count comes from the existing file, so the first writer has to be fully closed
    // before this open.
    EXPECT_EQ(more->formatRecord.frames, 10000);
    ASSERT_TRUE(more->write(samplesFrom(10000, 5000).data(), 5000, false));
    IORequest::createCloseRequest(more, false);
    ASSERT_TRUE(eventually([&] { return !streamer->isFileOpenedInWrite(path); }));
    const std::vector<double> back = readBack(path);
    ASSERT_EQ(back.size(), 15000u);
    for (uint64_t i = 0; i < 15000; ++i)
        ASSERT_EQ(back[i], double(recorded(i))) << i;
}

TEST_F(StreamedWrite, SwitchingToOfflineKeepsTheOrder)
{
    const std::string path = folder / "switch.wav";
    StreamedAudioFileWrite* writer = streamer->openFileForWrite(path, 0, 1, 8000, 32, 1, false);
    uint64_t next = 0;
    // Real time: one full buffer queued, part of the next buffered.
    for (int i = 0; i < 40; ++i, next += 512)
        ASSERT_TRUE(writer->write(samplesFrom(next, 512).data(), 512, false));
    // Offline: written at once, after what was buffered.
    for (int i = 0; i < 10; ++i, next += 512) {
        ASSERT_TRUE(writer->write(samplesFrom(next, 512).data(), 512, true));
        // A buffer takes 16000 samples, so 31 pieces of 512 were handed over and nine, 4608
        // samples, were still buffered. The first offline write must bring out both before its own
        // piece: the count is then 20480 + 512 = 20992.
        EXPECT_EQ(writer->samplesWritten(), next + 512);
    }
    IORequest::createCloseRequest(writer, true);
    const std::vector<double> back = readBack(path);
    ASSERT_EQ(back.size(), next);
    for (uint64_t i = 0; i < next; ++i)
        ASSERT_EQ(back[i], double(recorded(i))) << i;
}

TEST_F(StreamedWrite, WritesWithoutABufferAreDroppedAndReported)
{
    const std::string path = folder / "flushed.wav";
    StreamedAudioFileWrite* writer = streamer->openFileForWrite(path, 0, 1, 8000, 16, 1, false);
    ASSERT_TRUE(writer->write(samplesFrom(0, 100).data(), 100, false));
    writer->flush();
    EXPECT_FALSE(writer->write(samplesFrom(100, 100).data(), 100, false));
    EXPECT_FALSE(writer->write(samplesFrom(0, 17000).data(), 17000, false)); // more than a buffer
    // Both refused writes count in full: 100 after the flush, plus 17000 that exceed the
    // 16000-sample capacity. The 100 samples accepted before the flush are still written.
    EXPECT_EQ(writer->droppedSamples(), 17100u);
    test::LogCapture log;
    IORequest::createCloseRequest(writer, true);
    EXPECT_TRUE(writeLogHas(log.errors(), path + ": 17100 samples were dropped"));
    EXPECT_EQ(readBack(path).size(), 100u);
}

TEST_F(StreamedWrite, AFullDiskIsReportedToTheRecorder)
{
    const std::string path = folder / "full.wav";
    StreamedAudioFileWrite* writer = streamer->openFileForWrite(path, 0, 1, 48000, 32, 2, false);
    // A file-size limit stands in for a full disk (the disk thread inherits it).
    rlimit previous;
    getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without privileges.
    rlimit small = previous;
    small.rlim_cur = 100000;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error instead, so it has to be set before the limit drops.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    test::LogCapture log;
    const std::vector<float> block = samplesFrom(0, 2048);
    // Results are not checked, as writes may start to fail midway. A buffer takes 93 of these
    // pieces, 190464 floats or 761856 bytes, so the first one handed over already exceeds the
    // 100000-byte limit.
    for (int i = 0; i < 200; ++i)
        writer->write(block.data(), block.size(), false);
    const bool failed = eventually([&] { return writer->hasFailed(); });
    // The limit holds for the whole process, so it is lifted before anything else is checked.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(writer->write(block.data(), block.size(), false));
    EXPECT_TRUE(writeLogHas(log.errors(), "Error while writing " + path));
    IORequest::createCloseRequest(writer, true);
}

TEST_F(StreamedWrite, UnwritableTargetsThrow)
{
    // One path lies in a folder that does not exist, the other asks for an unsupported depth of 12
    // bits. Both must give the same message and leave no entry in the open list.
    const std::pair<std::string, int32_t> cases[] = {{folder / "no/such/folder.wav", 16},
                                                     {folder / "twelve.wav", 12}};
    for (const auto& [path, bits] : cases) {
        try {
            streamer->openFileForWrite(path, 0, 1, 44100, bits, 2, false);
            ADD_FAILURE() << path;
        } catch (const AudioFileException& e) {
            EXPECT_EQ(e.what(), "Can not open file for writing : " + path);
        }
        EXPECT_FALSE(streamer->isFileOpenedInWrite(path));
    }
}

// Recording two files on two processing threads while a third plays a
// file: everything written reads back bit for bit.
TEST_F(StreamedWrite, ConcurrentRecordersAndPlayerReadBackExactly)
{
    test::writeKnownFile(folder / "play.wav", 2, 8000, 8000 * 6, AudioFileFormat::WAV | AudioFileFormat::PCM_16);
    auto* reader = new StreamedAudioFileRead(folder / "play.wav", 64);
    std::vector<StreamedAudioFileWrite*> writers;
    for (int i = 0; i < 2; ++i)
        writers.push_back(streamer->openFileForWrite(folder / ("rec" + std::to_string(i) + ".wav"), 0,
                                                     1, 8000, 32, 2, false));
    // 81920 samples are 40960 frames, 5.12 seconds at 8000 Hz. A buffer holds exactly 125 pieces,
    // so each writer fills two and leaves 70 pieces for the close.
    constexpr uint64_t kTotal = 256 * 320; // five seconds of stereo, in whole pieces
    std::vector<std::thread> threads;
    for (StreamedAudioFileWrite* writer : writers) {
        threads.emplace_back([writer] {
            for (uint64_t at = 0; at < kTotal; at += 256) {
                EXPECT_TRUE(writer->write(samplesFrom(at, 256).data(), 256, false));
                if (at % 4096 == 0)
                    PmilliSleep(1);
            }
        });
    }
    threads.emplace_back([reader] {
        for (uint64_t position = 0; position < 8000 * 6; position += 128) {
            // No block may be ready, which is fine here; a block that is obtained has to be given
            // back.
            if (StreamBlock* block = reader->readBuffer(position, false, false))
                Streamer::returnBuffer(reader, block->blockIndex, false);
            PmilliSleep(1);
        }
    });
    // Both closes below give up the files, so no thread may still be using them.
    for (std::thread& thread : threads)
        thread.join();
    for (StreamedAudioFileWrite* writer : writers)
        IORequest::createCloseRequest(writer, false);
    IORequest::createCloseRequest(reader, false);
    for (int i = 0; i < 2; ++i) {
        const std::string path = folder / ("rec" + std::to_string(i) + ".wav");
        ASSERT_TRUE(eventually([&] { return !streamer->isFileOpenedInWrite(path); }));
        const std::vector<double> back = readBack(path);
        ASSERT_EQ(back.size(), kTotal);
        for (uint64_t s = 0; s < kTotal; ++s)
            ASSERT_EQ(back[s], double(recorded(s))) << s;
    }
}

} // namespace
} // namespace tarvik
