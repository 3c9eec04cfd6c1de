#include "files/stream/AudioFile.h"
#include "files/stream/RequestPool.h"
#include "files/stream/StreamFixture.h"
#include "support/LogCapture.h"
#include "util/threads/ThreadRole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace tarvik {
namespace {

using test::eventually;
using test::StreamTest;

// A streamed file that records what the disk thread does with it. A gate
// can hold its requests until the test opens it.
class RecordingFile : public AudioFile {
public:
    explicit RecordingFile(std::vector<std::string>* journal, std::mutex* journalLock)
        : AudioFile("recording", "recording", 4), journal_(journal), journalLock_(journalLock)
    {
    }
    ~RecordingFile() override { note("deleted"); }

    void processRequest(IORequest& request) override
    {
        entered.fetch_add(1);
        while (gate && !gate->load())
            PmilliSleep(1);
        if (busyMs > 0)
            PmilliSleep(busyMs);
        note((request.kind == IORequest::Write ? "write " : "read ") +
             std::to_string(request.blockIndex));
    }
    void releaseBuffers() override { note("released"); }
    void flush() override { note("flushed"); }

    std::atomic<bool>* gate = nullptr;
    std::atomic<int> entered{0};
    int busyMs = 0;

private:
    void note(const std::string& what)
    {
        std::lock_guard guard(*journalLock_);
        journal_->push_back(what);
    }
    std::vector<std::string>* journal_;
    std::mutex* journalLock_;
};

class StreamerThread : public StreamTest {
protected:
    std::vector<std::string> journalCopy()
    {
        std::lock_guard guard(journalLock);
        return journal;
    }
    IORequest* writeRequest(RecordingFile* file, uint32_t tag)
    {
        IORequest* request = IORequest::getWriteRequest(file, 4);
        request->blockIndex = tag;
        return request;
    }

    std::vector<std::string> journal;
    std::mutex journalLock;
};

TEST(RequestPool, KeepsAtMostTwentyOne)
{
    // New requests are made for a thread that may allocate (a processing
    // thread gets none from an empty pool).
    ThreadRole::setCurrent(ThreadRole::Background);
    // Empty the pool first (a disk thread may have filled it).
    while (IORequest* spare = IORequest::readPool().take())
        IORequest::destroy(spare);
    std::vector<std::string> journal;
    std::mutex lock;
    RecordingFile file(&journal, &lock);
    std::vector<IORequest*> requests;
    for (int i = 0; i < 22; ++i)
        requests.push_back(IORequest::fromReadPool(&file, uint32_t(i), IORequest::Read));
    int pooled = 0;
    for (IORequest* request : requests) {
        if (IORequest::release(request))
            ++pooled;
        else
            IORequest::destroy(request);
    }
    EXPECT_EQ(pooled, 21);
    EXPECT_EQ(IORequest::readPool().size(), 21u);

    file.closing = true;
    EXPECT_EQ(IORequest::fromReadPool(&file, 0, IORequest::Read), nullptr);
    EXPECT_EQ(IORequest::getWriteRequest(&file, 16), nullptr);
    IORequest::readPool().drain();
    EXPECT_EQ(IORequest::readPool().size(), 0u);
    ThreadRole::setCurrent(ThreadRole::RealTime);
}

TEST_F(StreamerThread, OpenListsIgnoreRepeatsAndAbsentPaths)
{
    streamer->addFileToOpenWriteList("/a.wav");
    streamer->addFileToOpenWriteList("/a.wav");
    streamer->removeFileFromOpenWriteList("/b.wav");
    EXPECT_TRUE(streamer->isFileOpenedInWrite("/a.wav"));
    EXPECT_FALSE(streamer->isFileOpenedInRead("/a.wav"));
    streamer->removeFileFromOpenWriteList("/a.wav");
    EXPECT_FALSE(streamer->isFileOpenedInWrite("/a.wav"));
    streamer->addFileToOpenReadList("/a.wav");
    EXPECT_TRUE(streamer->isFileOpenedInRead("/a.wav"));
}

TEST_F(StreamerThread, RequestsRunInTheOrderTheyCame)
{
    std::atomic<bool> gate{false};
    auto* file = new RecordingFile(&journal, &journalLock);
    file->gate = &gate;
    // The first request holds the thread while more arrive; those run in
    // the same wake-up, in order, and the close after all of them.
    for (uint32_t i = 1; i <= 3; ++i)
        streamer->addToRequestQueue(writeRequest(file, i));
    std::thread other([&] {
        for (uint32_t i = 4; i <= 5; ++i)
            streamer->addToRequestQueue(writeRequest(file, i));
    });
    other.join();
    IORequest::createCloseRequest(file, false);
    gate = true;
    ASSERT_TRUE(eventually([&] { return journalCopy().size() == 8; }));
    // The close flushes at once; the file goes after its writes.
    EXPECT_EQ(journalCopy(), (std::vector<std::string>{"flushed", "write 1", "write 2", "write 3",
                                                       "write 4", "write 5", "released", "deleted"}));
}

TEST_F(StreamerThread, CloseDropsRequestsQueuedAfterIt)
{
    std::atomic<bool> gate{false};
    auto* held = new RecordingFile(&journal, &journalLock);
    held->gate = &gate;
    auto* file = new RecordingFile(&journal, &journalLock);
    streamer->addToRequestQueue(writeRequest(held, 0));
    IORequest::createCloseRequest(file, false);
    // Made before the close, queued after it: must not run on a deleted file.
    file->closing = false;
    IORequest* late = writeRequest(file, 9);
    streamer->addToRequestQueue(late);
    gate = true;
    ASSERT_TRUE(eventually([&] { return journalCopy().size() == 4; }));
    PmilliSleep(20);
    EXPECT_EQ(journalCopy(),
              (std::vector<std::string>{"flushed", "write 0", "released", "deleted"}));
    IORequest::createCloseRequest(held, false);
}

TEST_F(StreamerThread, SynchronousCloseWaitsForQueuedRequests)
{
    auto* file = new RecordingFile(&journal, &journalLock);
    file->busyMs = 20;
    streamer->addToRequestQueue(writeRequest(file, 1));
    streamer->addToRequestQueue(writeRequest(file, 2));
    IORequest::createCloseRequest(file, true);
    EXPECT_EQ(journalCopy(),
              (std::vector<std::string>{"flushed", "write 1", "write 2", "released", "deleted"}));
}

TEST_F(StreamerThread, DieFinishesQueuedRequestsWithOneLineEach)
{
    test::LogCapture log;
    std::atomic<bool> gate{false};
    auto* file = new RecordingFile(&journal, &journalLock);
    file->gate = &gate;
    for (uint32_t i = 1; i <= 4; ++i)
        streamer->addToRequestQueue(writeRequest(file, i));
    ASSERT_TRUE(eventually([&] { return file->entered.load() == 1; }));
    std::thread stopper([&] { stopStreamer(); });
    // die() lets go of the instance only after raising its flag, so the disk
    // thread sees the flag once the gate opens.
    ASSERT_TRUE(eventually([&] { return Streamer::existing() == nullptr; }));
    gate = true;
    stopper.join();
    const auto infos = log.infos();
    // The first request was running when die came; the other three finish now.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "Streamer::Entry die set, finishing all requests NOW"), 3);
    EXPECT_EQ(journalCopy().size(), 4u);
    EXPECT_EQ(infos.back(), "Streamer::die() out");
    EXPECT_EQ(Streamer::existing(), nullptr);
    delete file;
}

TEST_F(StreamerThread, DieWhileWaitingInterceptsTheSignal)
{
    test::LogCapture log;
    // One request run to its end proves the thread is in its loop; with the
    // queue empty again it goes back to waiting.
    auto* file = new RecordingFile(&journal, &journalLock);
    streamer->addToRequestQueue(writeRequest(file, 1));
    ASSERT_TRUE(eventually([&] { return journalCopy().size() == 1; }));
    PmilliSleep(100);
    stopStreamer();
    delete file;
    const auto infos = log.infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Streamer::Entry() intercepted die signal"),
              infos.end());
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Streamer::Entry() out"), infos.end());
}

TEST_F(StreamerThread, DiskLoadIsTheBusyShareEvenWithoutWaits)
{
    EXPECT_EQ(streamer->getDiskLoad(), 0.0f);
    auto* file = new RecordingFile(&journal, &journalLock);
    file->busyMs = 100;
    // 2.4 s of back-to-back work: the thread never waits.
    for (uint32_t i = 0; i < 24; ++i)
        streamer->addToRequestQueue(writeRequest(file, i));
    ASSERT_TRUE(eventually([&] { return file->pendingRequests.load() == 0; }));
    // At least two whole windows, each all busy, of the four averaged.
    EXPECT_GE(streamer->getDiskLoad(), 0.45f);
    EXPECT_LE(streamer->getDiskLoad(), 1.0f);
    IORequest::createCloseRequest(file, true);
}

} // namespace
} // namespace tarvik
