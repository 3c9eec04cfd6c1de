/*
 * Implements a seekable byte stream over a vector, with one position shared by reading and
 * writing. The position may lie past the last byte but not past limit_; a read there yields
 * nothing, and a write fills the gap with zeros. Refused calls leave position and content as they
 * were.
 */
#include "platform/vst3/PVst3MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tarvik::vst3 {

PVst3MemoryStream::PVst3MemoryStream(const void* data, size_t size, int64_t limit)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), limit_(limit)
{
}

tresult PVst3MemoryStream::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Both bases derive from FUnknown and sit at different addresses, so each cast picks the
    // matching table. FUnknown is answered through IBStream every time, which keeps the object's
    // identity pointer stable.
    if (FUnknown::iid.matches(iid) || IBStream::iid.matches(iid)) {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return kResultOk;
    }
    if (ISizeableStream::iid.matches(iid)) {
        addRef();
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PVst3MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    const int64_t size = static_cast<int64_t>(bytes_.size());
    // The inner difference is negative when the position is past the end, hence the floor of 0.
    // With 10 bytes and position 8, a request for 4 reads 2 and still succeeds.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(numBytes, size - position_));
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    if (numBytesRead)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult PVst3MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    const int64_t end = position_ + numBytes;
    // Tested before resizing, so a refused write stores no part of its data.
    if (end > limit_)
        return kOutOfMemory;
    try {
        // Only grows: overwriting in the middle keeps the tail.
        if (end > static_cast<int64_t>(bytes_.size()))
            bytes_.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (numBytes > 0)
        std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(numBytes));
    position_ = end;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PVst3MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64_t base = 0;
    if (mode == kIBSeekCur)
        base = position_;
    else if (mode == kIBSeekEnd)
        base = static_cast<int64_t>(bytes_.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    const int64_t target = base + pos;
    if (target < 0 || target > limit_)
        return kResultFalse;
    position_ = target;
    if (result)
        *result = position_;
    return kResultOk;
}

tresult PVst3MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position_;
    return kResultOk;
}

tresult PVst3MemoryStream::getStreamSize(int64& size)
{
    size = static_cast<int64_t>(bytes_.size());
    return kResultOk;
}

tresult PVst3MemoryStream::setStreamSize(int64 size)
{
    // Shrinking does not move the position.
    if (size < 0 || size > limit_)
        return kResultFalse;
    try {
        bytes_.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kResultOk;
}

} // namespace tarvik::vst3
