#include "files/stream/AudioFileException.h"
#include "files/stream/IORequest.h"
#include "files/stream/RequestPool.h"
#include "files/stream/StreamFixture.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "support/LogCapture.h"
#include "util/threads/MutexLocker.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using test::eventually;
using test::knownSample;
using test::StreamTest;
using test::writeKnownFile;

constexpr int32_t kWav16 = AudioFileFormat::WAV | AudioFileFormat::PCM_16;

// Expects the block to hold frames [from, to) of the known file, read
// through its arrays (the margin included).
template <typename T>
void expectReadFrames(const StreamedAudioFileRead& file, const StreamBlock& block, int64_t from,
                  int64_t to, int64_t wrap = 0)
{
    for (uint32_t c = 0; c < block.channels; ++c) {
        const T* data = block.channel<T>(c, file.channelStrideBytes());
        for (int64_t f = from; f < to; ++f) {
            const int64_t at = f - int64_t(block.startFrame) + block.margin;
            const double expected = std::is_same_v<T, int16_t>
                                        ? double(knownSample(f + wrap, int(c)))
                                        : double(knownSample(f + wrap, int(c))) / 32768.0;
            ASSERT_EQ(double(data[at]), expected) << "frame " << f << " channel " << c;
        }
    }
}

class StreamedRead : public StreamTest {};

TEST_F(StreamedRead, BlocksOfAHundredThousandFrameFile)
{
    const std::string path = writeKnownFile(folder / "long.wav", 2, 44100, 100000, kWav16);
    StreamedAudioFileRead file(path, 512);
    EXPECT_EQ(file.blockFrames(), 44100u);
    EXPECT_EQ(file.margin(), 8192u);
    EXPECT_EQ(file.numBlocks(), 3u);
    EXPECT_EQ(file.bytesPerSample, 2u);
    EXPECT_EQ(file.channelStrideBytes(), 104584u);
    EXPECT_EQ(file.sampleKind(), StreamedAudioFileRead::Int16);
    EXPECT_EQ(file.options(), 0x66);
    EXPECT_EQ(file.slot(0).state.load(), BlockSlot::Loaded);
    EXPECT_EQ(file.slot(1).state.load(), BlockSlot::NotLoaded);
    EXPECT_EQ(file.slot(2).state.load(), BlockSlot::Loaded);
    EXPECT_TRUE(file.slot(0).sticky && file.slot(2).sticky);
    EXPECT_TRUE(streamer->isFileOpenedInRead(path));

    // Block 2 was read first: block 0's margin holds the end of the file.
    const StreamBlock& first = *file.slot(0).block.load();
    const StreamBlock& last = *file.slot(2).block.load();
    EXPECT_EQ(last.validFrames, 100000 - 88200);
    expectReadFrames<int16_t>(file, last, 88200 - 8192, 100000);
    expectReadFrames<int16_t>(file, first, 0, 44100);
    expectReadFrames<int16_t>(file, first, -8192, 0, 100000);
}

TEST_F(StreamedRead, PositionsPastTheLastBlockAreOutOfBound)
{
    const std::string path = writeKnownFile(folder / "two.wav", 1, 44100, 88200, kWav16);
    StreamedAudioFileRead file(path, 64);
    EXPECT_EQ(file.numBlocks(), 2u);
    test::LogCapture log;
    EXPECT_EQ(file.readBuffer(88200, true, false), nullptr);
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"StreamedAudioFileRead::readBuffer request out of bound! id:2"});
    EXPECT_EQ(file.readBuffer(88200, false, false), nullptr);
}

TEST_F(StreamedRead, MissingBlockIsRequestedOnceAndPrefetchSkipsLoadedOnes)
{
    const std::string path = writeKnownFile(folder / "long.wav", 2, 44100, 100000, kWav16);
    auto* file = new StreamedAudioFileRead(path, 512);
    {
        // The disk thread cannot read while the test holds the file's lock;
        // the processing-thread calls do not need it.
        MutexLocker hold(file->getMutex());
        EXPECT_EQ(file->readBuffer(50000, false, false), nullptr);
        EXPECT_EQ(file->pendingRequests.load(), 1);
        EXPECT_EQ(file->slot(1).state.load(), BlockSlot::Requested);
        EXPECT_EQ(file->readBuffer(50000, false, false), nullptr);
        EXPECT_EQ(file->pendingRequests.load(), 1);
    }
    ASSERT_TRUE(eventually([&] { return file->slot(1).state.load() == BlockSlot::Loaded; }));
    StreamBlock* block = file->readBuffer(50000, false, false);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->blockIndex, 1u);
    EXPECT_EQ(file->pendingRequests.load(), 0);
    EXPECT_EQ(file->slot(1).users.load(), 1);
    expectReadFrames<int16_t>(*file, *block, 44100 - 8192, 88200);
    Streamer::returnBuffer(file, 1, false);
    IORequest::createCloseRequest(file, false);
}

TEST_F(StreamedRead, JumpsReadTheirMarginFromTheFile)
{
    struct Case {
        int32_t format;
        int32_t dspBlock; // 4096 x 16 frames reach back past the file's start
        int32_t kind;
    };
    const Case cases[] = {
        {kWav16, 64, StreamedAudioFileRead::Int16},
        {AudioFileFormat::WAV | AudioFileFormat::PCM_24, 64, StreamedAudioFileRead::Float},
        {AudioFileFormat::FLAC | AudioFileFormat::PCM_16, 64, StreamedAudioFileRead::Int16},
        {AudioFileFormat::W64 | AudioFileFormat::FLOAT, 4096, StreamedAudioFileRead::Float},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = writeKnownFile(folder / ("jump" + std::to_string(++serial) + ".audio"),
                                                2, 8000, 45000, c.format);
        StreamedAudioFileRead file(path, c.dspBlock);
        ASSERT_EQ(file.sampleKind(), c.kind);
        ASSERT_EQ(file.numBlocks(), 6u);
        const int64_t margin = file.margin();
        for (uint32_t index : {3u, 1u, 2u}) {
            StreamBlock* block = file.readBuffer(uint64_t(index) * 8000, true, false);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->validFrames, 8000);
            const int64_t own = int64_t(index) * 8000;
            const int64_t from = std::max<int64_t>(0, own - margin);
            if (c.kind == StreamedAudioFileRead::Int16)
                expectReadFrames<int16_t>(file, *block, from, own + 8000);
            else
                expectReadFrames<float>(file, *block, from, own + 8000);
            file.returnBlock(index, true);
            EXPECT_EQ(file.slot(index).state.load(), BlockSlot::NotLoaded);
        }
        EXPECT_EQ(file.slot(5).block.load()->validFrames, 5000);
    }
}

TEST_F(StreamedRead, BlocksInUseAreNotFreed)
{
    const std::string path = writeKnownFile(folder / "use.wav", 1, 8000, 40000, kWav16);
    auto* file = new StreamedAudioFileRead(path, 64);
    ASSERT_NE(file->readBuffer(8000, true, false), nullptr);
    StreamBlock* block = file->readBuffer(8000, false, false);
    ASSERT_EQ(file->slot(1).users.load(), 2);

    // Returning one of two holds frees nothing; a free that arrives anyway
    // leaves the block to its holder.
    Streamer::returnBuffer(file, 1, false);
    streamer->addToRequestQueue(streamer->createFreeRequest(file, 1));
    ASSERT_TRUE(eventually([&] { return file->pendingRequests.load() == 0; }));
    EXPECT_EQ(file->slot(1).block.load(), block);
    expectReadFrames<int16_t>(*file, *block, 8000, 16000);

    // The last holder's return frees it on the disk thread.
    Streamer::returnBuffer(file, 1, false);
    ASSERT_TRUE(eventually([&] { return file->slot(1).state.load() == BlockSlot::NotLoaded; }));
    EXPECT_EQ(file->slot(1).block.load(), nullptr);

    // Sticky blocks stay whatever is given back.
    Streamer::returnBuffer(file, 0, false);
    Streamer::returnBuffer(file, 0, true);
    EXPECT_EQ(file->slot(0).state.load(), BlockSlot::Loaded);
    IORequest::createCloseRequest(file, false);
}

TEST_F(StreamedRead, UnderflowsAreReportedWhenTheReaderGoes)
{
    const std::string path = writeKnownFile(folder / "u.wav", 1, 8000, 9000, kWav16);
    test::LogCapture log;
    {
        StreamedAudioFileRead file(path, 64);
        StreamedAudioFileRead::underflowCount += 3;
    }
    EXPECT_EQ(log.errors(), std::vector<std::string>{"StrmUnderFlow: 3"});
    EXPECT_EQ(StreamedAudioFileRead::underflowCount.load(), 0u);
    EXPECT_FALSE(streamer->isFileOpenedInRead(path));
}

TEST_F(StreamedRead, FailedOpensLeaveNothingBehind)
{
    const std::string recording = folder / "recording.wav";
    streamer->addFileToOpenWriteList(recording);
    const std::string empty = writeKnownFile(folder / "empty.wav", 1, 8000, 0, kWav16);
    const std::string text = folder.write("text.wav", "not audio");
    const std::pair<std::string, std::string> cases[] = {
        {recording, "File: " + recording + " is already opened for writing"},
        {folder / "missing.wav", "File not found: " + folder / "missing.wav"},
        {text, "Can not open file header: " + text},
        {empty, "Error opening file header: " + empty},
    };
    for (const auto& [path, message] : cases) {
        try {
            StreamedAudioFileRead file(path, 64);
            ADD_FAILURE() << path << " opened";
        } catch (const AudioFileException& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_FALSE(streamer->isFileOpenedInRead(path));
    }
}

// A processing thread playing a long file: 64 frames per step, now and then
// jumping elsewhere, looping from the end to the start. It checks every
// frame it reads, the margin before the block included, and counts the
// times a call had to wait (the kernel's count of voluntary switches of
// the thread around each call): there must be none.
TEST_F(StreamedRead, PlayerNeverWaitsWhileSeekingAndLooping)
{
    constexpr int kRate = 8000;
    constexpr int64_t kFrames = 20 * kRate + 1234;
    const std::string path = writeKnownFile(folder / "play.wav", 2, kRate, kFrames, kWav16);
    auto* file = new StreamedAudioFileRead(path, 64);
    const int64_t margin = file->margin();

    int64_t waits = 0;
    int64_t underflows = 0;
    int64_t played = 0;
    std::thread player([&] {
        std::mt19937 random(7);
        // A switch around a call that also took a page fault is the kernel
        // paging in (the program's own pages on a loaded machine), or the
        // fault waiting for the process's memory map while another thread
        // maps memory (the address checker's allocator does, often), not the
        // read waiting: only switches without a fault count.
        auto switches = [] {
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            return std::pair<int64_t, int64_t>(usage.ru_nvcsw, usage.ru_majflt + usage.ru_minflt);
        };
        int64_t position = 0;
        int32_t held = -1;
        for (int step = 0; step < 2500; ++step) {
            if (step % 300 == 299)
                position = int64_t(random() % uint64_t(kFrames - 64)) & ~int64_t(63);
            const auto before = switches();
            StreamBlock* block = file->readBuffer(uint64_t(position), false, false);
            if (block && held != int32_t(block->blockIndex)) {
                if (held >= 0)
                    Streamer::returnBuffer(file, uint32_t(held), false);
                held = int32_t(block->blockIndex);
            } else if (block) {
                Streamer::returnBuffer(file, block->blockIndex, false);
            }
            const auto after = switches();
            if (after.second == before.second)
                waits += after.first - before.first;
            if (!block) {
                ++underflows;
            } else {
                // The span read may reach into the next block: only what this one holds.
                const int64_t end = std::min<int64_t>(position + 64, int64_t(block->startFrame) + block->validFrames);
                const int64_t from = std::max<int64_t>(position - 32, int64_t(block->startFrame) - margin);
                if (block->blockIndex == 0 && from < 0) {
                    expectReadFrames<int16_t>(*file, *block, from, 0, kFrames);
                    expectReadFrames<int16_t>(*file, *block, 0, end);
                } else {
                    expectReadFrames<int16_t>(*file, *block, std::max<int64_t>(from, 0), end);
                }
                position += 64;
                ++played;
                if (position >= kFrames)
                    position = 0;
            }
            PmilliSleep(1);
        }
        if (held >= 0)
            Streamer::returnBuffer(file, uint32_t(held), false);
    });
    player.join();
    EXPECT_EQ(waits, 0);
    EXPECT_GT(played, 2000);
    EXPECT_LT(underflows, 250);
    RecordProperty("underflows", int(underflows));
    IORequest::createCloseRequest(file, false);
}

// With every pooled request on its way, a processing thread's read gets no
// new request (an allocation could wait on the allocator's lock): nothing
// goes to the disk thread, which is kept from finishing any work of the
// file while the read is tried. Once requests are back the read goes out.
TEST_F(StreamedRead, AProcessingThreadFindingThePoolEmptyAllocatesNoRequest)
{
    const std::string path = writeKnownFile(folder / "dry.wav", 2, 44100, 100000, kWav16);
    auto* file = new StreamedAudioFileRead(path, 512);
    std::vector<IORequest*> taken;
    while (IORequest* request = IORequest::readPool().take())
        taken.push_back(request);
    {
        MutexLocker hold(file->getMutex());
        EXPECT_EQ(file->readBuffer(50000, false, false), nullptr);
        EXPECT_EQ(file->pendingRequests.load(), 0);
        EXPECT_EQ(file->slot(1).state.load(), BlockSlot::NotLoaded);
    }
    for (IORequest* request : taken)
        if (!IORequest::release(request))
            IORequest::destroy(request);
    StreamBlock* block = nullptr;
    EXPECT_TRUE(eventually([&] { return (block = file->readBuffer(50000, false, false)) != nullptr; }));
    if (block)
        Streamer::returnBuffer(file, block->blockIndex, false);
    IORequest::createCloseRequest(file, false);
}

} // namespace
} // namespace tarvik
