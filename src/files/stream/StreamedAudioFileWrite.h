#pragma once
#include "files/stream/AudioFile.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// An audio file recorded while a patch plays. The processing thread copies
// interleaved 32-bit float samples into a buffer of two seconds; each full
// buffer goes to the disk thread as a write request and a spare buffer takes
// its place, so the processing thread neither writes nor (in steady state)
// allocates. While the patch renders offline, samples are written directly.
// libsndfile does all writing.
//
// Failures are not lost: a write that fails or falls short on the disk
// thread is logged and marks the writer failed (hasFailed), samples that had
// no buffer are counted (droppedSamples), and write answers false from then
// on; the recorder polls these and tells the user.
//
// Threads: open on the GUI thread; write and flush on the recorder's
// processing thread (or the offline thread, synchronous); processRequest
// and the destructor on the disk thread. Closed with
// IORequest::createCloseRequest (synchronous when offline).
class StreamedAudioFileWrite : public AudioFile {
public:
    enum Type : int32_t { Wav = 0, Aiff = 1, Flac = 2, Wave64 = 3 };

    // Opens path for writing (append: continue at the end of an existing
    // file). type picks the format; wavexMode 2 always, 1 above 23 bits or
    // 2 channels, writes WAV with the extensible header; FLAC takes at most
    // 24 bits. Throws AudioFileException "Can not open file for writing : "
    // + path. The path stays in the open-for-write list until the close.
    static StreamedAudioFileWrite* open(const std::string& path, int32_t type, int32_t wavexMode,
                                        int32_t sampleRate, int32_t bits, int32_t channels,
                                        bool append);
    ~StreamedAudioFileWrite() override;

    // Appends count interleaved samples (whole frames, at most
    // bufferCapacity). False when samples were dropped or the writer has
    // failed before.
    bool write(const float* samples, uint64_t count, bool synchronous);
    // Queues what is buffered. Writes after it are dropped and reported.
    void flush() override;
    void flushSynchronously() override;
    void processRequest(IORequest& request) override;
    void releaseBuffers() override {}

    uint64_t bufferCapacity() const { return bufferCapacity_; }
    uint64_t filled() const { return filled_; }
    bool hasFailed() const { return failed_.load(std::memory_order_acquire); }
    uint64_t droppedSamples() const { return dropped_.load(std::memory_order_acquire); }
    // Buffers that had to be allocated on the processing thread because the
    // disk thread had not given one back in time.
    uint64_t lateBuffers() const { return late_.load(std::memory_order_acquire); }
    // Samples the disk thread has written so far.
    uint64_t samplesWritten() const { return written_.load(std::memory_order_acquire); }

private:
    StreamedAudioFileWrite(const std::string& path, int32_t sampleRate, int32_t channels);

    // Writes directly on the calling thread; false (logged) when short.
    bool writeNow(const float* samples, uint64_t count);
    void drop(uint64_t count);

    uint64_t bufferCapacity_ = 0;
    IORequest* current_ = nullptr;
    IORequest* spare_ = nullptr;
    uint64_t filled_ = 0;
    std::atomic<bool> failed_{false};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> late_{0};
    std::atomic<uint64_t> written_{0};
};

} // namespace tarvik
