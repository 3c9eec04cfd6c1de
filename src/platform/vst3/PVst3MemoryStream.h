#pragma once
#include "platform/vst3/PVst3Base.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik::vst3 {

// A stream over bytes in memory that the host hands a plug-in for its state:
// empty and growing for getState, over a copy of stored bytes for setState.
// Growth stops at a limit, so a plug-in cannot make the host allocate without
// bound (a write beyond it fails). The owner keeps the object; the counted
// references only balance the plug-in's calls and never delete it.
//
// Threads: one thread at a time (the caller of the plug-in's state call).
class PVst3MemoryStream : public IBStream, public ISizeableStream {
public:
    static constexpr int64_t kDefaultLimit = int64_t(256) << 20;

    explicit PVst3MemoryStream(int64_t limit = kDefaultLimit) : limit_(limit) {}
    PVst3MemoryStream(const void* data, size_t size, int64_t limit = kDefaultLimit);
    virtual ~PVst3MemoryStream() = default;
    PVst3MemoryStream(const PVst3MemoryStream&) = delete;
    PVst3MemoryStream& operator=(const PVst3MemoryStream&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++refs_; }
    uint32 release() override { return refs_ > 0 ? --refs_ : 0; }

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;
    tresult getStreamSize(int64& size) override;
    tresult setStreamSize(int64 size) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void rewind() { position_ = 0; }

private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
    int64_t limit_;
    std::atomic<uint32_t> refs_{1};
};

} // namespace tarvik::vst3
