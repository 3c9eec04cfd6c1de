#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/matrix/Matrix2.h"

#include <atomic>
#include <cstdint>

#ifdef NODLET_DISCRETE

namespace tarvik {

// "Discrete Matrix" of 8, 16, 32 or 64 ports: every output receives a copy
// of each event of every input whose crosspoint to it is on, input after
// input (listeners sort their inputs). Each output holds kOutputCapacity
// events a block; what does not fit is dropped and counted.
//
// Threads: the crosspoints are the matrix base's atomics, set from any
// thread; process on the processing thread; the rest on the GUI thread.
class DiscreteMatrix : public Matrix2 {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{8, "com.tarvik.DiscreteMatrix_8"},
                                                      {16, "com.tarvik.DiscreteMatrix_16"},
                                                      {32, "com.tarvik.DiscreteMatrix_32"},
                                                      {64, "com.tarvik.DiscreteMatrix_64"}};
    static constexpr size_t kOutputCapacity = 256;

    explicit DiscreteMatrix(int32_t n);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    // Events dropped for want of room since the module was made. Any thread.
    uint64_t droppedEvents() const { return dropped_.load(std::memory_order_relaxed); }

private:
    void reserveOutputs();

    std::atomic<uint64_t> dropped_{0};
};

} // namespace tarvik

#endif
