#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvik::speech {

// The speech unit's output: a fixed single-producer/single-consumer ring of
// samples. The speaking thread writes, the render thread reads; neither
// waits or allocates. flush (producer) drops everything written so far: the
// reader skips to that point on its next read.
//
// Threads: write and flush on one producer thread, read on the render thread.
class SpeechRing {
public:
    // capacity is rounded up to a power of two.
    explicit SpeechRing(size_t capacity)
    {
        size_t size = 1;
        while (size < capacity)
            size <<= 1;
        mask_ = size - 1;
        data_.reset(new float[size]());
    }
    size_t capacity() const { return mask_ + 1; }

    // Writes what fits; answers how many samples were taken.
    size_t write(const float* samples, size_t count)
    {
        const uint64_t w = written_.load(std::memory_order_relaxed);
        const uint64_t r = std::max(read_.load(std::memory_order_acquire), flushTo_.load(std::memory_order_relaxed));
        const size_t room = capacity() - static_cast<size_t>(w - r);
        const size_t n = std::min(count, room);
        for (size_t i = 0; i < n; ++i)
            data_[(w + i) & mask_] = samples[i];
        written_.store(w + n, std::memory_order_release);
        return n;
    }
    void flush() { flushTo_.store(written_.load(std::memory_order_relaxed), std::memory_order_release); }

    // Reads up to count samples; answers how many were there.
    size_t read(float* out, size_t count)
    {
        uint64_t r = std::max(read_.load(std::memory_order_relaxed), flushTo_.load(std::memory_order_acquire));
        const uint64_t w = written_.load(std::memory_order_acquire);
        const size_t n = std::min(count, static_cast<size_t>(w - r));
        for (size_t i = 0; i < n; ++i)
            out[i] = data_[(r + i) & mask_];
        read_.store(r + n, std::memory_order_release);
        return n;
    }
    size_t available() const
    {
        const uint64_t r = std::max(read_.load(std::memory_order_acquire), flushTo_.load(std::memory_order_acquire));
        return static_cast<size_t>(written_.load(std::memory_order_acquire) - r);
    }

private:
    std::unique_ptr<float[]> data_;
    size_t mask_ = 0;
    alignas(64) std::atomic<uint64_t> written_{0};
    alignas(64) std::atomic<uint64_t> read_{0};
    alignas(64) std::atomic<uint64_t> flushTo_{0};
};

} // namespace tarvik::speech
