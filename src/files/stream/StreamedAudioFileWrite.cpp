/*
 * Records float samples to a sound file, making the caller wait for the disk only when it asks to.
 * write collects samples in current_ and queues that buffer to the disk thread when the next ones
 * no longer fit, with spare_ ready to replace it. processRequest and the synchronous calls all end
 * in writeNow; the latter first wait until pendingRequests is 0, which keeps the samples in order.
 * Before the writer is deleted, the last buffer has to go out through flush or flushSynchronously,
 * as the destructor does not write it.
 */
#include "files/stream/StreamedAudioFileWrite.h"

#include "files/backend/AudioFileHandle.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/stream/AudioFileException.h"
#include "files/stream/IORequest.h"
#include "files/stream/RequestPool.h"
#include "files/stream/Streamer.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <cstring>

namespace tarvik {

namespace {

constexpr uint32_t kBytesPerSample = 4;

} // namespace

StreamedAudioFileWrite::StreamedAudioFileWrite(const std::string& filePath, int32_t sampleRate,
                                               int32_t channels)
    : AudioFile(filePath, filePath, kBytesPerSample)
{
    formatRecord.clear();
    formatRecord.samplerate = sampleRate;
    formatRecord.channels = channels;
    formatRecord.format = AudioFileFormat::WAV;
}

StreamedAudioFileWrite* StreamedAudioFileWrite::open(const std::string& path, int32_t type,
                                                     int32_t wavexMode, int32_t sampleRate,
                                                     int32_t bits, int32_t channels, bool append)
{
    const std::string failure = "Can not open file for writing : " + path;
    // Two seconds of samples over all channels: 44100 Hz in stereo gives 176400 samples, or 705600
    // bytes. A rate or channel count of 0 or below makes the capacity 0 and is refused; the upper
    // bound lets the size in bytes fit 32 bits.
    const uint64_t capacity = uint64_t(sampleRate > 0 ? sampleRate : 0) *
                              uint64_t(channels > 0 ? channels : 0) * 2;
    if (capacity == 0 || capacity * kBytesPerSample > UINT32_MAX)
        throw AudioFileException(failure);

    auto* writer = new StreamedAudioFileWrite(path, sampleRate, channels);
    AudioFileFormat& record = writer->formatRecord;
    switch (type) {
    case Wave64:
        record.format = AudioFileFormat::W64;
        break;
    case Flac:
        record.format = AudioFileFormat::FLAC;
        // FLAC has no 32-bit float samples, so 32 becomes 24 before the subtype is chosen below.
        if (bits == 32)
            bits = 24;
        break;
    case Aiff:
        record.format = AudioFileFormat::AIFF;
        break;
    default:
        // Mode 2 takes WAVEX in any case, mode 1 only for wide or multichannel files: 16-bit
        // stereo stays plain WAV, 24-bit stereo or 16-bit with 6 channels does not.
        if (wavexMode == 2 || (wavexMode == 1 && (bits > 23 || channels > 2))) {
            record.format = AudioFileFormat::WAVEX;
            Log::info("%s writing WAVEFORMATEXTENSIBLE", path.c_str());
        } else {
            Log::info("%s writing WAVEFORMATEX", path.c_str());
        }
        break;
    }
    if (bits == 32)
        record.format |= AudioFileFormat::FLOAT;
    else if (bits == 24)
        record.format |= AudioFileFormat::PCM_24;
    else if (bits == 16)
        record.format |= AudioFileFormat::PCM_16;

    RUVO::Factory* factory = RUVO::Factory::existing();
    writer->handle = factory ? factory->open_read(path, record, append ? RUVO::Factory::Append
                                                                        : RUVO::Factory::Write)
                             : nullptr;
    if (!writer->handle || writer->handle->kind != AudioFileHandle::Sndfile) {
        if (factory)
            factory->close(writer->handle);
        // Cleared so that the destructor neither closes the handle again nor takes path off a list
        // it was not yet put on.
        writer->handle = nullptr;
        delete writer;
        throw AudioFileException(failure);
    }
    if (const Sndfile* sndfile = Sndfile::existing()) {
        SNDFILE* file = writer->handle->sndfile();
        // For integer files libsndfile then scales floats of +-1.0 to the full integer range; a
        // float file takes them as they are.
        if (bits != 32)
            sndfile->sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        // The header follows every write, so the file stays readable if the
        // program stops.
        sndfile->sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    }

    writer->bufferCapacity_ = capacity;
    writer->current_ = IORequest::getWriteRequest(writer, uint32_t(capacity));
    writer->spare_ = IORequest::getWriteRequest(writer, uint32_t(capacity));
    writer->filled_ = 0;
    if (!writer->current_ || !writer->spare_) {
        delete writer;
        throw AudioFileException(failure);
    }
    Streamer::instance()->addFileToOpenWriteList(path);
    if (append && writer->handle->seek(record.frames) < 0)
        Log::error("%s: cannot go to the end of the file to append", path.c_str());
    return writer;
}

StreamedAudioFileWrite::~StreamedAudioFileWrite()
{
    if (handle) {
        bool closed = true;
        if (RUVO::Factory* factory = RUVO::Factory::existing())
            closed = factory->close(handle);
        else
            delete handle;
        if (!closed) {
            Log::error("Error while writing %s: the file could not be finished", path.c_str());
            failed_.store(true, std::memory_order_release);
        }
        handle = nullptr;
        if (Streamer* streamer = Streamer::existing())
            streamer->removeFileFromOpenWriteList(path);
    }
    if (dropped_.load() != 0)
        Log::error("%s: %llu samples were dropped (no buffer to take them)", path.c_str(),
                   (unsigned long long)dropped_.load());
    for (IORequest* request : {current_, spare_}) {
        if (request && !IORequest::release(request))
            IORequest::destroy(request);
    }
}

void StreamedAudioFileWrite::drop(uint64_t count)
{
    dropped_.fetch_add(count, std::memory_order_acq_rel);
}

// count is in samples, not frames. The part that did get written is still added to written_; a
// short write or a null handle raises failed_, which nothing here clears, so one failure marks the
// whole recording.
bool StreamedAudioFileWrite::writeNow(const float* samples, uint64_t count)
{
    const int64_t done = handle ? handle->writeSamples(samples, int64_t(count)) : 0;
    if (done > 0)
        written_.fetch_add(uint64_t(done), std::memory_order_acq_rel);
    if (done != int64_t(count)) {
        // Logged before the flag is raised, so whoever sees the failure also finds its cause.
        Log::error("Error while writing %s (%lld of %llu samples: %s)", path.c_str(),
                   (long long)done, (unsigned long long)count, handle ? handle->errorText() : "");
        failed_.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

bool StreamedAudioFileWrite::write(const float* samples, uint64_t count, bool synchronous)
{
    if (count == 0)
        return !hasFailed();
    if (count > bufferCapacity_) {
        drop(count);
        return false;
    }
    if (synchronous) {
        // Samples still on their way to the disk thread go first.
        while (pendingRequests.load(std::memory_order_acquire) > 0)
            PmilliSleep(1);
        if (current_ && filled_ > 0) {
            writeNow(reinterpret_cast<const float*>(current_->data), filled_);
            filled_ = 0;
        }
        return writeNow(samples, count) && !hasFailed();
    }

    if (!current_) {
        drop(count);
        return false;
    }
    // Looked for on each call while missing, so the pool gets many chances to supply a buffer
    // before current_ is full.
    if (!spare_)
        spare_ = IORequest::writePool().take();
    // One call's samples are not split over two buffers: with a capacity of 176400, 176000 filled
    // and 1024 to add, the buffer goes out with 176000 and the 1024 start the next one.
    if (filled_ + count > bufferCapacity_) {
        Streamer* streamer = Streamer::existing();
        if (!streamer) {
            drop(count);
            return false;
        }
        current_->count = uint32_t(filled_);
        // From here on the request belongs to the disk thread and must not be filled any further.
        streamer->addToRequestQueue(current_);
        const uint64_t needed = bufferCapacity_ * kBytesPerSample;
        IORequest* next = spare_;
        spare_ = nullptr;
        // The pool is not this writer's own, so a buffer may be smaller than needed and is
        // measured before reuse; its owner and other fields may still describe an earlier use and
        // are set anew.
        if (next && next->bufferBytes >= needed) {
            next->kind = IORequest::Write;
            next->owner = this;
            next->count = uint32_t(bufferCapacity_);
            next->blockIndex = 0;
            next->next = nullptr;
        } else {
            // The disk thread has not given a buffer back in time: one is
            // made here rather than the samples lost.
            if (next && !IORequest::release(next))
                IORequest::destroy(next);
            next = IORequest::getWriteRequest(this, uint32_t(bufferCapacity_));
            late_.fetch_add(1, std::memory_order_acq_rel);
        }
        current_ = next;
        filled_ = 0;
        if (!current_) {
            drop(count);
            return false;
        }
    }
    std::memcpy(reinterpret_cast<float*>(current_->data) + filled_, samples, count * sizeof(float));
    filled_ += count;
    return !hasFailed();
}

// Hands over the last, partly filled buffer without waiting. current_ is null afterwards, so a
// later write that is not synchronous drops its samples: this belongs at the end of a recording.
void StreamedAudioFileWrite::flush()
{
    Streamer* streamer = Streamer::existing();
    if (filled_ == 0 || !current_ || !streamer)
        return;
    current_->count = uint32_t(filled_);
    streamer->addToRequestQueue(current_);
    current_ = nullptr;
    filled_ = 0;
}

// Waits for the queue first so that the remainder lands behind it. Unlike flush it keeps current_,
// and writing can go on.
void StreamedAudioFileWrite::flushSynchronously()
{
    while (pendingRequests.load(std::memory_order_acquire) > 0)
        PmilliSleep(1);
    if (current_ && filled_ > 0)
        writeNow(reinterpret_cast<const float*>(current_->data), filled_);
    filled_ = 0;
}

void StreamedAudioFileWrite::processRequest(IORequest& request)
{
    if (request.kind == IORequest::Write && request.count > 0)
        writeNow(reinterpret_cast<const float*>(request.data), request.count);
}

} // namespace tarvik
