#pragma once
#include <cstdint>

namespace tarvik {

class AudioFile;
class RequestPool;

// One unit of work for the disk thread: read or free a block of a streamed
// reader, write a buffer of a streamed writer, close a file. Requests are
// recycled through three process-wide pools (read and free, write, close)
// of at most 21 each; pooled write requests keep their buffers.
//
// A request belongs to one thread at a time: its maker until it is queued,
// then the disk thread, which runs it and puts it back.
struct IORequest {
    enum Kind : uint32_t { Read = 0, Free = 1, Write = 2, Close = 3 };

    uint32_t count = 0;
    uint32_t bufferBytes = 0;
    uint32_t blockIndex = 0;
    AudioFile* owner = nullptr;
    uint8_t* data = nullptr;
    uint32_t kind = Read;
    // The streamer's queue of handed-in requests.
    IORequest* next = nullptr;

    // A write request of file with room for capacity samples of the file's
    // width (from the write pool, its buffer grown when too small); null
    // when the file is closing or no buffer could be had ("major error
    // getWriteRequest #1" / "#2" is logged). Any thread; allocates only
    // when the pool has no request with a large enough buffer.
    static IORequest* getWriteRequest(AudioFile* file, uint32_t capacity);
    // Closes file: flushes it, then either queues a close request for the
    // disk thread (marking the file closing) or, when synchronous, waits
    // for the file's queued requests and closes it on this thread. The
    // caller must not touch the file afterwards. Not on a real-time thread
    // when synchronous.
    static void createCloseRequest(AudioFile* file, bool synchronous);
    // Puts the request back into the pool of its kind; false when that pool
    // is full (the caller then destroys it).
    static bool release(IORequest* request);
    // Frees a request and its data; null is ignored.
    static void destroy(IORequest* request);

    // A request of the read pool of the given kind (a new one when the pool
    // is empty, on a thread that may allocate); null when the file is
    // closing or a processing thread finds the pool empty.
    static IORequest* fromReadPool(AudioFile* file, uint32_t blockIndex, Kind kind);

    static RequestPool& readPool();
    static RequestPool& writePool();
    static RequestPool& closePool();
};

} // namespace tarvik
