/*
 * Hands out, recycles and frees the work items passed to the disk thread. The factories try the
 * pool of their kind first, may fall back to the heap, and set the fields afresh, since a pooled
 * request still carries old values. Closing a file either happens on the calling thread, once its
 * pending requests have run, or is queued as a request of its own.
 */
#include "files/stream/IORequest.h"

#include "files/stream/AudioFile.h"
#include "files/stream/RequestPool.h"
#include "files/stream/Streamer.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/threads/ThreadRole.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tarvik {

RequestPool& IORequest::readPool()
{
    static RequestPool pool;
    return pool;
}

RequestPool& IORequest::writePool()
{
    static RequestPool pool;
    return pool;
}

RequestPool& IORequest::closePool()
{
    static RequestPool pool;
    return pool;
}

IORequest* IORequest::fromReadPool(AudioFile* file, uint32_t blockIndex, Kind kind)
{
    if (!file || file->isClosing())
        return nullptr;
    IORequest* request = readPool().take();
    // A processing thread never allocates: with every pooled request on its
    // way it gets none, so the read is asked again on its next block (a free
    // waits for the block's next return or the file's close).
    if (!request && ThreadRole::current() != ThreadRole::RealTime)
        request = new (std::nothrow) IORequest;
    if (!request)
        return nullptr;
    request->kind = kind;
    request->blockIndex = blockIndex;
    request->count = 0;
    request->owner = file;
    request->next = nullptr;
    return request;
}

IORequest* IORequest::getWriteRequest(AudioFile* file, uint32_t capacity)
{
    if (!file || file->isClosing())
        return nullptr;
    // Computed in 64 bits: 1073741824 samples of 4 bytes make 4294967296, which would wrap to 0 in
    // 32 bits and pass as a tiny buffer.
    const uint64_t bytes = uint64_t(capacity) * file->bytesPerSample;
    if (bytes > UINT32_MAX)
        return nullptr;
    IORequest* request = writePool().take();
    if (!request)
        request = new (std::nothrow) IORequest;
    if (!request)
        return nullptr;
    if (!request->data) {
        request->data = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
        if (!request->data) {
            Log::error("major error getWriteRequest #1");
            destroy(request);
            return nullptr;
        }
        request->bufferBytes = uint32_t(bytes);
    } else if (request->bufferBytes < bytes) {
        // The old samples are not carried over, so a new block replaces the buffer instead of a
        // realloc. If that fails, destroy frees the old one with the request.
        uint8_t* grown = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
        if (!grown) {
            Log::error("major error getWriteRequest #2");
            destroy(request);
            return nullptr;
        }
        std::free(request->data);
        request->data = grown;
        request->bufferBytes = uint32_t(bytes);
    }
    request->kind = Write;
    request->blockIndex = 0;
    // A recycled buffer that was large enough is not cleared and may still hold earlier samples.
    request->count = capacity;
    request->owner = file;
    request->next = nullptr;
    return request;
}

void IORequest::createCloseRequest(AudioFile* file, bool synchronous)
{
    if (!file)
        return;
    if (synchronous) {
        // Flushing comes before the wait, so that requests it queues are waited for as well.
        file->flushSynchronously();
        // Requests queued earlier (reads, frees, writes) must not run on a
        // deleted file.
        while (file->pendingRequests.load(std::memory_order_acquire) > 0)
            PmilliSleep(1);
        Streamer::doCloseFile(file, true);
        return;
    }
    file->flush();
    // Set after the flush, because getWriteRequest returns null once the file is closing.
    file->closing.store(true, std::memory_order_release);
    IORequest* request = closePool().take();
    if (!request)
        request = new (std::nothrow) IORequest;
    if (!request) {
        Log::error("IORequest::createCloseRequest: no memory, closing at once");
        while (file->pendingRequests.load(std::memory_order_acquire) > 0)
            PmilliSleep(1);
        Streamer::doCloseFile(file, true);
        return;
    }
    request->kind = Close;
    request->owner = file;
    request->count = 0;
    request->blockIndex = 0;
    request->next = nullptr;
    Streamer::instance()->addToRequestQueue(request);
}

bool IORequest::release(IORequest* request)
{
    if (!request)
        return true;
    // The kind stays, as it selects the pool below, and data stays attached for getWriteRequest to
    // reuse.
    request->owner = nullptr;
    request->next = nullptr;
    switch (request->kind) {
    case Read:
    case Free:
        return readPool().put(request);
    case Write:
        return writePool().put(request);
    default:
        return closePool().put(request);
    }
}

void IORequest::destroy(IORequest* request)
{
    if (!request)
        return;
    // The buffer comes from calloc, so it needs free; the request itself comes from new.
    std::free(request->data);
    delete request;
}

} // namespace tarvik
