#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterPath.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

// "Allpass Filter": a feedback delay of up to one second less one sample,
// its length in ms from input 1 (taken at the first sample of each group of
// 8, or every step); w[n] = x[n] + g w[n-D], y[n] = w[n-D] - x[n]. Delays
// under one sample, and delays that are not numbers, act as 2 samples.
//
// Threads: processing owns buffer position and length and reads g at each
// block or step start; the buffer is made in initialize/dspInfoChanged and
// zeroed in start, while no block runs.
class AllpassFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.AllpassFilter";
    enum Pin { Input, DelayTime };
    enum OutPin { Output };
    enum Param { Coefficient };

    AllpassFilter();

    void initialize() override;
    void dspInfoChanged() override;
    void start() override;
    void process() override;
    void processSample() override;

    int32_t delayLength() const { return delay_; }
    int32_t bufferLength() const { return static_cast<int32_t>(buffer_.size()); }

private:
    void makeBuffer();
    void lookAtDelay(Sample ms);
    Sample filter(Sample x, double g);

    std::vector<double> buffer_;
    double samplesPerMs_ = 44.1;
    double lastDelayInput_ = 0.0;
    bool delayRecorded_ = false;
    int32_t delay_ = 0;
    int32_t position_ = 0;
};

// "Allpass Filter 2": delays input 0 by any fractional number of samples
// (input 1, at least 1) read with a Catmull-Rom spline from a ring, then
// through a first-order allpass whose coefficient follows the fractional
// part of input 1. The ring starts at 131072 samples and grows up to
// kMaxLine: processing only asks for a longer one, the non-GUI idle pass
// makes it and the next block takes it (silent); until then, and past
// kMaxLine, the delay is held at the longest the ring can read.
//
// Threads: process and processSample on a processing thread, which takes
// the newest ring at its start and never allocates or waits; onNonGuiIdle
// on the GUI thread makes and frees rings (HandOver); initialize, start
// and stop while no block runs.
class AllpassFilter2 : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.AllpassFilter2";
    enum Pin { Input, DelayLength };
    enum OutPin { Output };
    static constexpr uint32_t kInitialSize = 131072;
    static constexpr uint32_t kMaxLine = 4194304;

    AllpassFilter2();
    ~AllpassFilter2() override;

    void initialize() override;
    void start() override;
    void stop() override;
    void process() override;
    void processSample() override;
    void onNonGuiIdle() override;

    // 0 while there is no ring (before initialise, after stop).
    uint32_t lineSize() const { return line_.current() ? line_.current()->size : 0; }
    uint32_t wantedSize() const { return wanted_.load(std::memory_order_relaxed); }

private:
    struct Line {
        explicit Line(uint32_t size);
        std::unique_ptr<double[]> samples;
        uint32_t writePosition;
        uint32_t mask;
        uint32_t size;
    };

    void ensureLine();
    Sample filter(Line& line, Sample x, Sample delay);

    HandOver<Line> line_;
    uint32_t offeredSize_ = 0;              // GUI thread
    std::atomic<uint32_t> wanted_{0};       // asked for by processing
    double previousOutput_ = 0.0;
    double previousInterpolated_ = 0.0;
    bool registeredIdle_ = false;
};

} // namespace tarvik
