#pragma once
#include <atomic>
#include <cstddef>

namespace tarvik {

struct IORequest;

// A pool of at most 21 spare requests of one kind, without a lock: any
// thread (the processing threads included) takes and puts requests with
// one atomic exchange per slot looked at. Pooled requests keep their data
// buffer.
class RequestPool {
public:
    static constexpr size_t kCapacity = 21;

    // A pooled request, or null when the pool is empty.
    IORequest* take();
    // True when the request went into the pool; false when the pool is full
    // (the caller frees it).
    bool put(IORequest* request);
    // The requests in the pool at this moment.
    size_t size() const;
    // Frees every pooled request with its data.
    void drain();

private:
    std::atomic<IORequest*> slots_[kCapacity] = {};
};

} // namespace tarvik
