#pragma once
#include <atomic>
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <memory>

namespace tarvik {

class FFTReal;

// The base of the spectral modules that keep time on the frame clock: the
// "Window Type" and (where offered) "Reset" parameters, the pre-clock registration on the
// clock of the module's DSP context (a DSP adapter's own, else the
// instance's), the transform object of that context and the clearing of a
// running module that missed a block. A subclass sizes its buffers in
// allocate() (GUI thread, buffers zeroed), clears its state in clear() and
// decides in frameTick() what an unmissed block stamp starts.
//
// Threads: clockTick and process on the thread that runs the DSP context;
// parameterChanged on the thread that sets the parameter (plain fields:
// windowType_ is read once per frame, resetRequested_ is a byte consumed by
// the next clockTick); settings changes on the GUI thread while audio stops.
class FrameClockedNodlet : public DeclaredNodlet, public ClockListener {
public:
    // The ids of the analyser and the resynthesiser.
    enum Param : int32_t { ParamWindowType = 0, ParamReset = 1 };

    ~FrameClockedNodlet() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void start() override { clear(); }
    // Leaves the clock too: a removed module is freed later, beside the
    // blocks, and a tick must not reach it while its subclass is torn down.
    void leaveRegistries() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Leaves its ticks while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }

protected:
    // windowId < 0: no "Window Type" parameter; resetId < 0: no "Reset" parameter.
    FrameClockedNodlet(const char* typeId, const char* name, int32_t windowId = ParamWindowType,
                       int32_t resetId = ParamReset);

    virtual void allocate() = 0;
    virtual void clear() = 0;
    // Called for a block stamp that follows a processed block.
    virtual void frameTick(uint64_t stamp) = 0;
    // Whether a missed block must clear the module.
    virtual bool isRunning() const = 0;

    // The DSP quantities, valid after initialize.
    uint32_t fftSize() const;
    uint32_t hopSize() const;
    uint32_t overlap() const;
    const FFTReal& transform() const { return *fft_; }
    const float* window() const;

    std::atomic<int32_t> windowType_{3};
    uint64_t lastStamp_ = 0;

private:
    void takeTransform();
    void joinClock(bool join);

    std::unique_ptr<FFTReal> ownFFT_;  // when the context offers none of the size
    const FFTReal* fft_ = nullptr;
    int32_t windowId_;
    int32_t resetId_;
    std::atomic<bool> resetRequested_{false};
    bool hadOwnClock_ = false;
};

} // namespace tarvik
