#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// Stereo bit and rate reducer: takes one sample pair in every hold count + 1
// and repeats it for the following hold count samples ("Sample Rate" 1
// takes every sample, 0 holds each for 101), and rounds every taken sample
// to a grid of 1/Q with Q = 2^trunc(10 x "Bit Depth") (1024 at 1, 1 at 0).
// Block processing only.
//
// Threads: parameterChanged (any thread) only marks the settings changed;
// process takes the marks at its block start and reads the parameters; the
// getters read the parameters (any thread).
class Deconcrisseur : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Deconcrisseur";
    enum Pin { Left, Right };
    enum Param { SampleRate, BitDepth };

    Deconcrisseur();

    void process() override;

    int32_t getHoldCount() const { return holdCountOf(param(SampleRate).value()); }
    int32_t getLevels() const { return levelsOf(param(BitDepth).value()); }
    float getGridStep() const { return 1.0f / static_cast<float>(getLevels()); }

private:
    static int32_t holdCountOf(double sampleRate);
    static int32_t levelsOf(double bitDepth);

    ChangeFlags changed_;
    // Owned by the processing thread.
    int32_t holdCount_ = 0;
    int32_t levels_ = 1024;
    float gridStep_ = 1.0f / 1024;
    int32_t holdCounter_ = 0;
    Sample heldLeft_ = 0;
    Sample heldRight_ = 0;
};

} // namespace tarvik
