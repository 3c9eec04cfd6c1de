#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Time-Domain Convolver": splits each block into halves and writes the full
// linear convolution of the signal's first half (input 0) with the kernel's
// first half (input 1) to output 0, and that of the second halves to output
// 1, by direct multiply and add. Nothing carries from block to block; a block
// of one sample leaves the outputs alone.
//
// Threads: process on the processing thread.
class TimeDomainConvolver : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.TimeDomainConvolver";
    enum Pin { Signal, Kernel };
    enum OutPin { FirstHalves, SecondHalves };

    TimeDomainConvolver();

    void process() override;
};

} // namespace tarvik
