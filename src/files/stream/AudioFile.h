#pragma once
#include "files/backend/AudioFileFormat.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

struct AudioFileHandle;
struct IORequest;

// The base of streamed audio files: the back-end handle (closed by the
// derived destructor), the format record, a mutex that guards the file's
// back-end position and buffers between the disk thread and synchronous
// (offline) callers, and the path, which keys the streamer's open lists.
//
// The disk thread runs processRequest and releaseBuffers and deletes the
// file when its close request runs. Real-time callers never take mutex.
class AudioFile {
public:
    AudioFile(const std::string& path, const std::string& mutexName, uint32_t bytesPerSample);
    virtual ~AudioFile();

    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Disk thread: runs one read, free or write request of this file.
    virtual void processRequest(IORequest& request) = 0;
    // Disk thread (or a synchronous close), with mutex held: frees every
    // sample buffer the file holds.
    virtual void releaseBuffers() = 0;
    // Hands samples still buffered to the disk thread (the file's user).
    virtual void flush() = 0;
    // Before a synchronous close, on the closing thread (offline, GUI):
    // everything buffered reaches the file on this thread.
    virtual void flushSynchronously() { flush(); }

    MutexOLD& getMutex() { return mutex; }
    bool isClosing() const { return closing.load(std::memory_order_acquire); }

    AudioFileHandle* handle = nullptr;
    AudioFileFormat formatRecord;
    MutexOLD mutex;
    uint32_t bytesPerSample;
    const std::string path;
    // Set when a close request was made: no new request is made for the file.
    std::atomic<bool> closing{false};
    // Requests of this file handed to the disk thread and not yet run; a
    // synchronous close waits for them.
    std::atomic<int32_t> pendingRequests{0};
};

} // namespace tarvik
