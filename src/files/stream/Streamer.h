#pragma once
#include "util/threads/MutexOLD.h"
#include "util/threads/ThreadDetached.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <semaphore.h>
#include <set>
#include <string>

namespace tarvik {

class AudioFile;
class StreamedAudioFileRead;
class StreamedAudioFileWrite;
struct IORequest;

// The disk thread: all disk work of streamed files runs here, so players and
// recorders never touch the disk on a processing thread. Other threads hand
// in requests (read or free a block, write a buffer, close a file); the
// thread runs them in the order they came, calling back into the file that
// owns each. It also keeps the lists of paths open for streamed reading and
// writing, and the disk load: the share of each second it spent running
// requests, over the last four seconds.
//
// Threads: instance and die on the GUI thread (start-up, exit);
// addToRequestQueue, createReadRequest, createFreeRequest, returnBuffer and
// getDiskLoad on any thread, real-time ones included: they take no lock and
// never wait (an atomic list and a semaphore post). The open lists are
// guarded by "StreamerRead" and "StreamerWrite" and used off real-time
// threads. The thread deletes the streamer when it stops.
class Streamer : public ThreadDetached {
public:
    static constexpr uint32_t kLoadWindowMs = 1000;
    static constexpr uint32_t kWaitMs = 1000;

    // The streamer, started on first use.
    static Streamer* instance();
    // The streamer if it runs, never starting it.
    static Streamer* existing();

    // Queues a request (null is ignored) and wakes the thread.
    void addToRequestQueue(IORequest* request);
    // Stops the thread after it has run every queued request ("Streamer::
    // Entry die set, finishing all requests NOW" for each), sets *done to 1
    // and returns; the streamer is gone then (instance() starts a new one).
    void die(std::atomic<uint32_t>* done);
    // The mean of the last four load measurements (0..1).
    float getDiskLoad() const;

    bool isFileOpenedInRead(const std::string& path);
    void addFileToOpenReadList(const std::string& path);
    void removeFileFromOpenReadList(const std::string& path);
    bool isFileOpenedInWrite(const std::string& path);
    void addFileToOpenWriteList(const std::string& path);
    void removeFileFromOpenWriteList(const std::string& path);

    // A request to load or free a block of file; null when it is closing.
    IORequest* createReadRequest(AudioFile* file, uint32_t blockIndex);
    IORequest* createFreeRequest(AudioFile* file, uint32_t blockIndex);
    // The holder of a block of file is done with it (see
    // StreamedAudioFileRead::returnBlock).
    static void returnBuffer(StreamedAudioFileRead* file, uint32_t blockIndex, bool synchronous);
    // A streamed writer for path (StreamedAudioFileWrite::open); throws
    // AudioFileException. GUI thread.
    StreamedAudioFileWrite* openFileForWrite(const std::string& path, int32_t type,
                                             int32_t wavexMode, int32_t sampleRate, int32_t bits,
                                             int32_t channels, bool append);
    // Closes and deletes file: on the disk thread for a close request (its
    // other queued requests are dropped), or on the closing thread when
    // synchronous (the file then has no queued requests).
    static void doCloseFile(AudioFile* file, bool synchronous);

protected:
    void* Entry() override;

private:
    Streamer();
    ~Streamer() override;

    // Moves the handed-in requests to the end of requests_, in order.
    void takeIncoming();
    void runRequest(IORequest* request);
    void dropRequestsOf(AudioFile* file);
    void measureLoad(uint64_t now);

    // Disk thread only.
    std::deque<IORequest*> requests_;
    uint64_t windowStart_ = 0;
    uint64_t busyNanos_ = 0;
    uint16_t diskLoadIndex_ = 0;

    std::atomic<IORequest*> incoming_{nullptr};
    sem_t wake_;
    std::atomic<float> diskLoad_[4];
    std::atomic<uint32_t> dieRequested_{0};
    std::atomic<std::atomic<uint32_t>*> dieDone_{nullptr};

    MutexOLD readListMutex_;
    MutexOLD writeListMutex_;
    std::set<std::string> openForRead_;
    std::set<std::string> openForWrite_;

    static std::atomic<Streamer*> instance_;
};

} // namespace tarvik
