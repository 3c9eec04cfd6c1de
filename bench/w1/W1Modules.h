#pragma once
#include "model/module/Nodlet.h"

#include <vector>

namespace tarvik::w1 {

// The workload's modules. Processing thread for process; the rest while
// the patch is built.

// A sine voice: no input, one output.
class SineVoice : public Nodlet {
public:
    explicit SineVoice(double frequency);
    void initialize() override;
    void process() override;

private:
    double frequency_;
    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
};

// The one-pole low-pass of the workload: one input, one output.
class OnePole : public Nodlet {
public:
    explicit OnePole(double corner);
    void initialize() override;
    void process() override;

private:
    double corner_;
    Sample c_ = 0;
    Sample state_ = 0;
};

// A constant block (the corner frequency fed to the project's own filter).
class ConstantSource : public Nodlet {
public:
    explicit ConstantSource(Sample value);
    void process() override;

private:
    Sample value_;
};

// The patch's end: one input whose blocks are kept for the output file.
class Capture : public Nodlet {
public:
    Capture();
    void process() override;
    // Keep room for this many samples (no allocation while processing).
    void reserve(size_t samples) { kept_.reserve(samples); }
    const std::vector<Sample>& kept() const { return kept_; }
    void clearKept() { kept_.clear(); }

private:
    std::vector<Sample> kept_;
};

} // namespace tarvik::w1
