/*
 * Runs one disk thread fed by a lock-free list. Callers push requests onto incoming_ and post
 * wake_; the thread moves them into requests_ and runs them one by one, timing them for the disk
 * load. A close request drops what requests_ still holds for its file and then deletes the file.
 * Shutdown goes through die, which hands the thread a flag and waits until Entry has run what is
 * left, drained the request pools and set that flag.
 */
#include "files/stream/Streamer.h"

#include "files/stream/AudioFile.h"
#include "files/stream/IORequest.h"
#include "files/stream/RequestPool.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "files/stream/StreamedAudioFileWrite.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

#include <cerrno>
#include <ctime>

namespace tarvik {

// Set by the caller that wins the exchange in instance, cleared by die.
std::atomic<Streamer*> Streamer::instance_{nullptr};

namespace {
// The streamer whose disk thread this is (null on other threads).
thread_local Streamer* diskThreadStreamer = nullptr;
} // namespace

// Creation takes no lock: racing callers may each build a streamer, but one exchange succeeds and
// only that caller starts its thread. The pointer is published before start, so requests queued in
// between wait in incoming_ until the thread runs.
Streamer* Streamer::instance()
{
    Streamer* current = instance_.load(std::memory_order_acquire);
    if (current)
        return current;
    auto* made = new Streamer();
    Streamer* expected = nullptr;
    if (!instance_.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        // Another thread started one first; this one never ran.
        delete made;
        // The failed exchange has put the winner's pointer into expected.
        return expected;
    }
    made->start();
    return made;
}

Streamer* Streamer::existing()
{
    return instance_.load(std::memory_order_acquire);
}

Streamer::Streamer() : readListMutex_("StreamerRead"), writeListMutex_("StreamerWrite")
{
    // The count begins at 0, so a thread without work sleeps until the first post.
    sem_init(&wake_, 0, 0);
    Log::info("Streamer::Streamer()");
    for (std::atomic<float>& load : diskLoad_)
        load.store(0.0f, std::memory_order_relaxed);
    // Read and free requests come from processing threads: have them ready.
    for (size_t i = 0; i < RequestPool::kCapacity; ++i) {
        // A request the pool does not take is still ours, so it is destroyed rather than leaked.
        auto* request = new IORequest;
        if (!IORequest::readPool().put(request))
            IORequest::destroy(request);
    }
    setPriority(80);
    setRealTime(false);
}

// The semaphore goes with the object, so no post may come after this.
Streamer::~Streamer()
{
    sem_destroy(&wake_);
}

// Lock-free push for many threads at once. The list grows newest first; takeIncoming turns it
// round.
void Streamer::addToRequestQueue(IORequest* request)
{
    if (!request)
        return;
    // Counted before the request becomes visible, since the disk thread could otherwise subtract
    // it before it was added. Close requests are left out of the count here, in runRequest and in
    // dropRequestsOf.
    if (request->kind != IORequest::Close && request->owner)
        request->owner->pendingRequests.fetch_add(1, std::memory_order_acq_rel);
    IORequest* head = incoming_.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads head, so next is set again on each try. The release order
        // makes the request's fields visible to the acquire in takeIncoming.
        request->next = head;
    } while (!incoming_.compare_exchange_weak(head, request, std::memory_order_release,
                                              std::memory_order_relaxed));
    sem_post(&wake_);
}

void Streamer::takeIncoming()
{
    // Takes the whole list in one exchange. Requests pushed as A, B, C are linked C, B, A here and
    // relinked to A, B, C before they join requests_.
    IORequest* list = incoming_.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first.
    IORequest* ordered = nullptr;
    while (list) {
        IORequest* next = list->next;
        list->next = ordered;
        ordered = list;
        list = next;
    }
    for (; ordered; ordered = ordered->next)
        requests_.push_back(ordered);
}

// Runs one request, then gives it back to its pool or destroys it when release declines it.
void Streamer::runRequest(IORequest* request)
{
    if (request->kind == IORequest::Close) {
        // The owner is read first, because the request is no longer ours after release.
        AudioFile* file = request->owner;
        if (!IORequest::release(request))
            IORequest::destroy(request);
        doCloseFile(file, false);
        return;
    }
    AudioFile* owner = request->owner;
    if (owner) {
        // The count falls only after the work is done, so zero means that no counted request of
        // this file is queued or running.
        owner->processRequest(*request);
        owner->pendingRequests.fetch_sub(1, std::memory_order_acq_rel);
    }
    if (!IORequest::release(request))
        IORequest::destroy(request);
}

// Walks requests_, so it belongs to the disk thread. Dropped requests are not run, but their count
// is taken back as if they had been.
void Streamer::dropRequestsOf(AudioFile* file)
{
    for (auto it = requests_.begin(); it != requests_.end();) {
        if ((*it)->owner == file) {
            IORequest* request = *it;
            it = requests_.erase(it);
            if (request->kind != IORequest::Close)
                file->pendingRequests.fetch_sub(1, std::memory_order_acq_rel);
            if (!IORequest::release(request))
                IORequest::destroy(request);
        } else {
            ++it;
        }
    }
}

void Streamer::measureLoad(uint64_t now)
{
    const uint64_t window = now - windowStart_;
    if (window < uint64_t(kLoadWindowMs) * 1000000u)
        return;
    // 250 ms busy in a window of 1000 ms stores 0.25. A long request can stretch the window beyond
    // a second; the division uses its real length.
    const double load = double(busyNanos_) / double(window);
    diskLoad_[diskLoadIndex_].store(float(load > 1.0 ? 1.0 : load), std::memory_order_relaxed);
    // The four entries form a ring: after index 3 comes 0 again.
    diskLoadIndex_ = uint16_t((diskLoadIndex_ + 1) % 4);
    windowStart_ = now;
    busyNanos_ = 0;
}

void* Streamer::Entry()
{
    Log::info("Streamer::entry() in");
    // The static doCloseFile finds this thread's queue through the pointer.
    diskThreadStreamer = this;
    windowStart_ = PHostTimeNanos();
    busyNanos_ = 0;
    while (dieRequested_.load(std::memory_order_acquire) == 0) {
        // Posts that arrived before this drain are all consumed by it.
        while (sem_trywait(&wake_) == 0) {
        }
        // Must follow the draining of the semaphore. A request pushed after this call leaves its
        // post standing, so the wait below returns at once; in the other order that post could be
        // eaten and the request left for up to a second.
        takeIncoming();
        if (requests_.empty()) {
            timespec deadline;
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            deadline.tv_sec += kWaitMs / 1000;
            // The deadline is absolute, so a wait resumed after a signal does not grow longer. A
            // timeout goes on to measureLoad, which lets the load sink while the thread is idle.
            while (sem_clockwait(&wake_, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
            }
            if (dieRequested_.load(std::memory_order_acquire) != 0) {
                Log::info("Streamer::Entry() intercepted die signal");
                break;
            }
            measureLoad(PHostTimeNanos());
            continue;
        }
        // The load is the time spent running requests, so a thread that
        // never waits still reports it.
        while (!requests_.empty() && dieRequested_.load(std::memory_order_acquire) == 0) {
            IORequest* request = requests_.front();
            requests_.pop_front();
            const uint64_t started = PHostTimeNanos();
            runRequest(request);
            const uint64_t finished = PHostTimeNanos();
            busyNanos_ += finished - started;
            measureLoad(finished);
            takeIncoming();
        }
    }

    // Requests run from here on may queue others, so the list is taken again after each one.
    takeIncoming();
    while (!requests_.empty()) {
        IORequest* request = requests_.front();
        requests_.pop_front();
        Log::info("Streamer::Entry die set, finishing all requests NOW");
        runRequest(request);
        takeIncoming();
    }
    // Drained after the last request, since runRequest puts finished ones back into the pools.
    IORequest::readPool().drain();
    IORequest::writePool().drain();
    IORequest::closePool().drain();
    for (std::atomic<float>& load : diskLoad_)
        load.store(0.0f, std::memory_order_relaxed);
    {
        MutexLocker read(readListMutex_);
        openForRead_.clear();
    }
    {
        MutexLocker write(writeListMutex_);
        openForWrite_.clear();
    }
    Log::info("Streamer::Entry() out");
    diskThreadStreamer = nullptr;
    // The flag may be a local variable of die, which can return once it reads 1, so it is not
    // touched after this store.
    if (std::atomic<uint32_t>* done = dieDone_.load(std::memory_order_acquire))
        done->store(1, std::memory_order_release);
    return nullptr;
}

// Blocks the caller, looking at the flag every 10 ms. A null done is replaced by a local flag.
void Streamer::die(std::atomic<uint32_t>* done)
{
    Log::info("Streamer::die() in");
    std::atomic<uint32_t> local{0};
    if (!done)
        done = &local;
    done->store(0, std::memory_order_release);
    // Stored before dieRequested_, so a thread that sees the request to die also finds the flag to
    // set.
    dieDone_.store(done, std::memory_order_release);
    dieRequested_.store(1, std::memory_order_release);
    sem_post(&wake_);
    // The thread deletes this object once it has set the flag.
    Streamer* self = this;
    // Clears the pointer only if it still names this streamer. It uses the static member and a
    // local, as the object may be deleted by now.
    instance_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    while (done->load(std::memory_order_acquire) == 0)
        PmilliSleep(10);
    Log::info("Streamer::die() out");
}

// Entries of 1, 0, 0 and 0 give 0.25. They are read one by one, so a measurement may land in
// between.
float Streamer::getDiskLoad() const
{
    float sum = 0.0f;
    for (const std::atomic<float>& load : diskLoad_)
        sum += load.load(std::memory_order_relaxed);
    return sum / 4.0f;
}

// A failed lock is logged and answered with false, the same answer as for a path that is not
// listed.
bool Streamer::isFileOpenedInRead(const std::string& path)
{
    MutexLocker locker(readListMutex_);
    if (!locker) {
        Log::error("Streamer::isFileOpenedInRead MutexLocker FAILED!");
        return false;
    }
    return openForRead_.count(path) != 0;
}

void Streamer::addFileToOpenReadList(const std::string& path)
{
    MutexLocker locker(readListMutex_);
    if (!locker) {
        Log::error("Streamer::addFileToOpenReadList MutexLocker FAILED!");
        return;
    }
    // The list is a set: a path added twice is held once, and one removal takes it out.
    openForRead_.insert(path);
}

void Streamer::removeFileFromOpenReadList(const std::string& path)
{
    MutexLocker locker(readListMutex_);
    if (!locker) {
        Log::error("Streamer::removeFileFromOpenReadList MutexLocker FAILED!");
        return;
    }
    openForRead_.erase(path);
}

// The write list follows the read list's rules under its own mutex, so the two do not hold each
// other up.
bool Streamer::isFileOpenedInWrite(const std::string& path)
{
    MutexLocker locker(writeListMutex_);
    if (!locker) {
        Log::error("Streamer::isFileOpenedInWrite MutexLocker FAILED!");
        return false;
    }
    return openForWrite_.count(path) != 0;
}

void Streamer::addFileToOpenWriteList(const std::string& path)
{
    MutexLocker locker(writeListMutex_);
    if (!locker) {
        Log::error("Streamer::addFileToOpenWriteList MutexLocker FAILED!");
        return;
    }
    openForWrite_.insert(path);
}

void Streamer::removeFileFromOpenWriteList(const std::string& path)
{
    MutexLocker locker(writeListMutex_);
    if (!locker) {
        Log::error("Streamer::removeFileFromOpenWriteList MutexLocker FAILED!");
        return;
    }
    openForWrite_.erase(path);
}

IORequest* Streamer::createReadRequest(AudioFile* file, uint32_t blockIndex)
{
    return IORequest::fromReadPool(file, blockIndex, IORequest::Read);
}

// Comes from the read pool as well; only the kind differs.
IORequest* Streamer::createFreeRequest(AudioFile* file, uint32_t blockIndex)
{
    return IORequest::fromReadPool(file, blockIndex, IORequest::Free);
}

void Streamer::returnBuffer(StreamedAudioFileRead* file, uint32_t blockIndex, bool synchronous)
{
    if (file)
        file->returnBlock(blockIndex, synchronous);
}

StreamedAudioFileWrite* Streamer::openFileForWrite(const std::string& path, int32_t type,
                                                   int32_t wavexMode, int32_t sampleRate,
                                                   int32_t bits, int32_t channels, bool append)
{
    return StreamedAudioFileWrite::open(path, type, wavexMode, sampleRate, bits, channels, append);
}

// On the disk thread the file's queued requests go first, since they would point to a deleted
// file. On other threads diskThreadStreamer is null and nothing is dropped.
void Streamer::doCloseFile(AudioFile* file, bool synchronous)
{
    if (!file)
        return;
    Log::info("Streamer::doCloseFile:%s", file->path.c_str());
    if (!synchronous && diskThreadStreamer)
        diskThreadStreamer->dropRequestsOf(file);
    {
        // The lock's block ends before the delete, because the mutex belongs to the file.
        MutexLocker locker(file->getMutex());
        if (locker)
            file->releaseBuffers();
        else
            Log::error("Streamer::doCloseFile af->getMutex().lock() FAILED!");
    }
    // Without the lock the destructor frees what is left: nobody else can
    // reach the file any more.
    delete file;
}

} // namespace tarvik
