#pragma once
#include "model/module/Sample.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

class DSPInfo;

// One field of a level record: a value that one thread writes and another
// reads and clears, each access whole (a relaxed atomic), so the record can
// be shared without a lock and without a data race. Copies read and write
// the value; arithmetic goes through the plain value.
template <class T>
class MeterField {
public:
    MeterField(T value = T{}) : value_(value) {}
    MeterField(const MeterField& other) : value_(other.load()) {}
    MeterField& operator=(const MeterField& other)
    {
        store(other.load());
        return *this;
    }
    MeterField& operator=(T value)
    {
        store(value);
        return *this;
    }
    MeterField& operator+=(T delta)
    {
        store(load() + delta);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

// Level record of one sample connector, written by the engine while the
// module's monitor window is open (by the level meter module always) and read
// by that window, which clears clipped, maxLevel and updated. All zero when
// built. Threads: one writer (the thread that processes the block) and one
// reader (the GUI thread); each field is read and written whole.
struct PinMeter {
    MeterField<uint8_t> clipped = 0;     // a block's peak exceeded 1.0001; never cleared by the writer
    MeterField<float> level = 0.0f;      // decaying peak level
    MeterField<float> maxLevel = 0.0f;
    MeterField<float> holdLevel = 0.0f;  // held peak
    MeterField<double> holdTime = 0.0;   // seconds since holdLevel was raised
    MeterField<uint8_t> updated = 0;
    MeterField<float> extreme = 0.0f;    // signed sample of the greatest magnitude in the last block
};

// One block of x (bufferSize samples; null reads as silence) into the record:
// the peak and its signed sample, clip above 1.0001, the level falling by
// half every 0.1 s unless the peak is above it, the hold kept for a second.
// Peaks past the largest float are stored as that value. Processing thread.
void updatePinMeter(PinMeter& m, const Sample* x, const DSPInfo& dsp);

} // namespace tarvik
