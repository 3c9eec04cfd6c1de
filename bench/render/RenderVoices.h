#pragma once
#include "model/module/Nodlet.h"
#include "model/module/Sample.h"
#include "model/context/Clock.h"

#include <cstdint>
#include <vector>

namespace tarvik::bench {

// One voice's oscillator: a 512-point cosine table read with linear
// interpolation at a 32-bit fixed-point phase.
class TableOscillator : public Nodlet {
public:
    explicit TableOscillator(double frequency);
    void dspInfoChanged() override;
    void initialize() override { dspInfoChanged(); }
    void process() override;

private:
    double frequency_;
    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
};

// One voice's low-pass: y = c x + (1 - c) y, c = min(1, 2 pi f / rate).
class OnePoleLowPass : public Nodlet {
public:
    explicit OnePoleLowPass(double cutoff);
    void dspInfoChanged() override;
    void initialize() override { dspInfoChanged(); }
    void process() override;

private:
    double cutoff_;
    double c_ = 1.0;
    double y_ = 0.0;
};

// Where the rendered sum goes: a post-clock terminal that pulls its input
// once per block and keeps it as interleaved stereo floats, up to a capacity
// reserved in advance.
class RenderSink : public Nodlet, public ClockListener {
public:
    explicit RenderSink(size_t frames);
    ~RenderSink() override;
    void process() override {}
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;
    const std::vector<float>& frames() const { return interleaved_; }

private:
    std::vector<float> interleaved_;
    bool attached_ = false;
};

} // namespace tarvik::bench
