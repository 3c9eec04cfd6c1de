#pragma once
#include "model/module/Nodlet.h"

#include <cstdint>

namespace tarvik {

// Stereo bit and rate reducer: takes one sample pair in every hold count + 1
// and repeats it for the following hold count samples ("Sample Rate" 1
// takes every sample, 0 holds each for 101), and rounds every taken sample
// to a grid of 1/Q with Q = 2^trunc(10 x "Bit Depth") (1024 at 1, 1 at 0).
// Block processing only.
//
// Threads: parameterChanged writes the hold count and grid on the thread
// that sets a parameter (no lock); process on the processing thread.
class Deconcrisseur : public Nodlet {
public:
    Deconcrisseur();

    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;

    int32_t getHoldCount() const { return holdCount_; }
    int32_t getLevels() const { return levels_; }
    float getGridStep() const { return gridStep_; }

private:
    int32_t holdCount_ = 1;
    int32_t holdCounter_ = 0;
    Sample heldLeft_ = 0;
    Sample heldRight_ = 0;
    int32_t levels_ = 0;
    float gridStep_ = 0.0f;
};

} // namespace tarvik
